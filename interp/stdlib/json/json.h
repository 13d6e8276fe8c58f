// Go's encoding/json over Go-layout values driven by run-time type
// descriptors: the encoder (Marshal, MarshalIndent, Encoder), the decoder
// (Unmarshal, Decoder with Token), and the byte-level functions (Valid,
// Compact, Indent, HTMLEscape), with Go 1.19's output and error texts.
//
//   json::Env env{&hooks, types};                 // made once by the binding
//   std::string out;
//   json::Error err = json::marshal(env, v, out); // v: a go::Interface
//   err = json::unmarshal(env, data, target);     // target: a go::Interface holding a pointer
//   if (!err.ok()) ... err.text() ...             // "json: cannot unmarshal ..."
//
// Script methods (MarshalJSON, MarshalText, UnmarshalJSON, UnmarshalText)
// are reached through the Methods interface, which the binding implements
// with the type's method table and the VM; without one, no type has methods.
// json.Number and json.RawMessage are recognised by their descriptors in
// Env and handled here.
//
// Errors are json::Error records (kind plus Go's fields), which the binding
// turns into *json.SyntaxError, *json.UnmarshalTypeError and the others.
//
// Thread safety: the functions are reentrant; the struct-field cache is
// shared and locked. Values are read and written without locks, as Go does.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "interp/runtime/type.h"
#include "interp/runtime/value.h"

namespace goi::stdlib::json {

// The four method interfaces of the package and of encoding.
enum class Method : std::uint8_t { kMarshalJSON, kMarshalText, kUnmarshalJSON, kUnmarshalText };

// What a method call returned: the bytes of MarshalJSON/MarshalText, and the
// error value (nil: none).
struct MethodResult {
    std::string out;
    go::Error err;
};

// The binding's door to script methods. t is never an interface type.
class Methods {
  public:
    virtual ~Methods() = default;
    // Whether the method set of t has m (for a pointer type: the pointer's set).
    virtual bool has(const go::Type* t, Method m) = 0;
    // Whether the method set of *t has m (t not a pointer): methods of
    // addressable values.
    virtual bool has_on_pointer(const go::Type* t, Method m) = 0;
    // Calls m. recv points to a value of type t; with on_pointer the method
    // is *t's and its receiver is the pointer recv itself. Unmarshal methods
    // get arg; marshal methods return their bytes in out.
    virtual MethodResult call(Method m, const go::Type* t, void* recv, bool on_pointer,
                              std::string_view arg) = 0;
    // The text of err.Error() for an error value a method returned.
    virtual std::string error_text(go::Error err) = 0;
};

// Whether values of type t (with_pointer: of *t) can have methods at all:
// only defined types, structs (promoted methods) and pointers to them do.
// The codecs ask Methods only about such types.
inline bool may_have_methods(const go::Type* t, bool with_pointer) {
    auto base = [](const go::Type* b) {
        return b->kind != go::Kind::Interface && b->kind != go::Kind::Pointer &&
               (b->named() || b->kind == go::Kind::Struct);
    };
    if (with_pointer) return base(t);
    if (t->kind == go::Kind::Pointer) return t->named() || base(t->elem);
    return t->kind != go::Kind::Interface && (t->named() || t->kind == go::Kind::Struct);
}

// The interpreter's descriptors the package needs: what decoding into
// interface{} makes, and the package's own named types.
struct Types {
    const go::Type* any = nullptr;          // interface {}
    const go::Type* map_any = nullptr;      // map[string]interface {}
    const go::Type* slice_any = nullptr;    // []interface {}
    const go::Type* float64 = nullptr;
    const go::Type* string = nullptr;
    const go::Type* boolean = nullptr;      // bool
    const go::Type* number = nullptr;       // json.Number (string kind)
    const go::Type* raw_message = nullptr;  // json.RawMessage ([]byte kind)
};

struct Env {
    Methods* methods = nullptr;  // nullptr: no type has methods
    Types types;
};

// A failure, with the fields of the Go error type it stands for.
struct Error {
    enum class Kind : std::uint8_t {
        kNil,               // no error
        kSyntax,            // *json.SyntaxError{msg, Offset}
        kUnmarshalType,     // *json.UnmarshalTypeError{Value, Type, Offset, Struct, Field}
        kInvalidUnmarshal,  // *json.InvalidUnmarshalError{Type}
        kUnsupportedType,   // *json.UnsupportedTypeError{Type}
        kUnsupportedValue,  // *json.UnsupportedValueError{Str}
        kMarshaler,         // *json.MarshalerError{Type, Err, sourceFunc}
        kMethod,            // an error returned by a script method, passed on as it is (cause)
        kText,              // an errors.New/fmt.Errorf error of the package: msg is its text
        kBase64,            // base64.CorruptInputError: offset
        kEOF,               // io.EOF
        kUnexpectedEOF,     // io.ErrUnexpectedEOF
        kReader,            // an error from the Decoder's reader, passed on (cause)
    };
    Kind kind = Kind::kNil;
    std::string msg;                  // kSyntax: msg; kUnsupportedValue: Str; kText: the text
    std::int64_t offset = 0;          // kSyntax, kUnmarshalType: Offset; kBase64: the byte
    std::string value;                // kUnmarshalType: Value ("string", "number 1e999")
    const go::Type* type = nullptr;   // kUnmarshalType, kInvalidUnmarshal, kUnsupportedType, kMarshaler
    std::string struct_name, field;   // kUnmarshalType: Struct, Field
    go::Error cause;                  // kMethod, kReader, kMarshaler (when the method's error)
    std::string cause_text;           // the text of cause
    std::shared_ptr<const Error> inner;  // kMarshaler: the Err when it is the package's own
    std::string source_func;          // kMarshaler: "MarshalJSON" or "MarshalText"

    bool ok() const { return kind == Kind::kNil; }
    // Error(): Go's text.
    std::string text() const;

    static Error syntax(std::string msg, std::int64_t offset);
    static Error text_error(std::string msg);
};

// Options of encoding: Encoder.SetEscapeHTML and SetIndent.
struct EncodeOptions {
    bool escape_html = true;
    std::string prefix, indent;  // MarshalIndent / SetIndent; both empty: compact
};

// Marshal of the value of type t at p (addressable: whether p is the target
// of a pointer, so that pointer-receiver methods apply, as for Marshal(&v)
// elements), appended to out. On failure out holds a partial text.
Error marshal(Env& env, const go::Type* t, const void* p, std::string& out,
              const EncodeOptions& opt = {});
// Marshal(v) and MarshalIndent(v, prefix, indent).
Error marshal(Env& env, go::Interface v, std::string& out, const EncodeOptions& opt = {});

// Options of decoding: Decoder.UseNumber and DisallowUnknownFields.
struct DecodeOptions {
    bool use_number = false;
    bool disallow_unknown_fields = false;
};

// Unmarshal(data, v): v must hold a non-nil pointer.
Error unmarshal(Env& env, std::string_view data, go::Interface v, const DecodeOptions& opt = {});
// Decoding of valid JSON data into the value of type t at p (the core of
// Unmarshal after the checks; data must have passed valid()).
Error decode_into(Env& env, std::string_view data, const go::Type* t, void* p,
                  const DecodeOptions& opt = {});

// The byte-level functions.
bool valid(std::string_view data);
Error compact(std::string& dst, std::string_view src, bool escape_html = false);
Error indent(std::string& dst, std::string_view src, std::string_view prefix,
             std::string_view indent);
void html_escape(std::string& dst, std::string_view src);

// Whether s is a valid JSON number literal (json.Number's check).
bool is_valid_number(std::string_view s);

}  // namespace goi::stdlib::json
