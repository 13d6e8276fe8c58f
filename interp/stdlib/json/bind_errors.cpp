// encoding/json's error types as scripts see them, and json::Error records
// made into them. reflect is not bound, so the reflect.Type and
// reflect.Value fields are hidden words of the same size (the types' Error
// texts still name the type); the other fields are Go's.
#include "interp/bind/dynamic.h"
#include "interp/bind/rtype.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/io/io.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/json/bind_internal.h"
#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::json_bind {

namespace {

using bind::Error;
using bind::Int64;

// reflect.Type's two words: the descriptor and a blank word.
struct TypeWords {
    // Supplies the type name in the error texts below. It is not registered as a field, so scripts
    // cannot name it.
    const go::Type* type;
    void* unused;
};

// The text is the message alone; the position is available only through the Offset field.
struct SyntaxError {
    go::String msg;
    Int64 offset;
    go::String error() const { return msg; }
};

struct UnmarshalTypeError {
    go::String value;
    TypeWords type;
    Int64 offset;
    go::String struct_name;
    go::String field;
    go::String error() const {
        // Rebuilds the codec's record from the current fields so that the wording stays in one
        // place, json::Error::text. A script that changes Value or Field changes the text too. The
        // offset is left out of the record.
        json::Error e;
        e.kind = json::Error::Kind::kUnmarshalType;
        e.value = value.str();
        e.type = type.type;
        e.struct_name = struct_name.str();
        e.field = field.str();
        return go::String::from(e.text());
    }
};

// Uses the codec's wording in the same way. Its only content is the hidden type, so bind_errors
// registers no fields for it.
struct InvalidUnmarshalError {
    TypeWords type;
    go::String error() const {
        json::Error e;
        e.kind = json::Error::Kind::kInvalidUnmarshal;
        e.type = type.type;
        return go::String::from(e.text());
    }
};

struct UnsupportedTypeError {
    TypeWords type;
    go::String error() const { return go::String::from(std::string("json: unsupported type: ") + type.type->name); }
};

struct UnsupportedValueError {
    // Three words, the size of reflect.Value. to_go_error leaves them null, and the text uses str
    // instead.
    void* value[3];  // reflect.Value
    go::String str;
    go::String error() const { return go::String::from("json: unsupported value: " + str.str()); }
};

struct MarshalerError {
    TypeWords type;
    Error err;
    go::String source_func;
    go::String error() const {
        // An empty name falls back to MarshalJSON. With source_func "MarshalText", type name
        // "main.T" and cause "boom", the text is "json: error calling MarshalText for type main.T:
        // boom".
        std::string f = source_func.len ? source_func.str() : "MarshalJSON";
        return go::String::from("json: error calling " + f + " for type " + type.type->name + ": " +
                                std::string(bind::error_text(err).view()));
    }
    // Hands back the cause itself, so code that follows Unwrap can compare it with the error the
    // method returned.
    Error unwrap() const { return err; }
};

// Deprecated types Go keeps; nothing returns them.
struct InvalidUTF8Error {
    go::String s;
    go::String error() const {
        std::string t = "json: invalid UTF-8 in string: ";
        strconv::put_quoted(t, s.view(), '"', strconv::QuoteMode::kPrintable);
        return go::String::from(t);
    }
};

struct UnmarshalFieldError {
    go::String key;
    TypeWords type;
    // Thirteen words on a 64-bit platform: Name, PkgPath, Type and Tag take two each, Offset one,
    // Index three, and Anonymous one with its padding.
    void* field[13];  // reflect.StructField
    go::String error() const {
        std::string t = "json: cannot unmarshal object key ";
        strconv::put_quoted(t, key.view(), '"', strconv::QuoteMode::kPrintable);
        t += " into unexported field  of type ";  // Field.Name: reflect is not bound
        // A null type prints as "<nil>", so a zero record still has a text.
        t += type.type ? type.type->name : "<nil>";
        return go::String::from(t);
    }
};

// Nil until bind_errors runs; a kUnexpectedEOF failure converted before that would look like
// success.
Error g_unexpected_eof;

// Copies the record to the heap because the callers pass temporaries. Boxing the pointer makes the
// dynamic type *T, so scripts match *SyntaxError and not SyntaxError.
template <typename T>
Error boxed(const T& v) {
    auto* p = static_cast<T*>(go::alloc(sizeof(T)));
    *p = v;
    return bind::box(p);
}

go::String str(const std::string& s) { return go::String::from(s); }

}  // namespace

Error to_go_error(const json::Error& e) {
    using K = json::Error::Kind;
    switch (e.kind) {
        // Success maps to nil, which lets callers such as Unmarshal pass the codec's result
        // straight through.
        case K::kNil: return {};
        case K::kSyntax: return boxed(SyntaxError{str(e.msg), e.offset});
        case K::kUnmarshalType:
            return boxed(UnmarshalTypeError{str(e.value), {e.type, nullptr}, e.offset, str(e.struct_name), str(e.field)});
        case K::kInvalidUnmarshal: return boxed(InvalidUnmarshalError{{e.type, nullptr}});
        case K::kUnsupportedType: return boxed(UnsupportedTypeError{{e.type, nullptr}});
        case K::kUnsupportedValue: return boxed(UnsupportedValueError{{nullptr, nullptr, nullptr}, str(e.msg)});
        case K::kMarshaler: {
            // A failure of the codec's own is converted recursively, so an inner kSyntax record
            // ends up as a *SyntaxError in Err. Without one, Err is the cause as recorded.
            Error inner = e.inner ? to_go_error(*e.inner) : Error(e.cause);
            return boxed(MarshalerError{{e.type, nullptr}, inner, str(e.source_func)});
        }
        case K::kMethod:
        // Passed on unwrapped, so a script can still compare the result with the error its method
        // or reader returned.
        case K::kReader: return Error(e.cause);
        // Must be io's own value: both io::is and a script's == compare identity, not text.
        case K::kEOF: return io::eof();
        case K::kUnexpectedEOF: return g_unexpected_eof;
        case K::kText:
        case K::kBase64: return errors::make(e.text());
    }
    // Reached only for a kind that no case lists; it still gives an error with text and not nil.
    return errors::make(e.text());
}

// Only the fields named here are visible to scripts. The hidden type and reflect words still take
// up their space in each record.
void bind_errors(bind::Package& p) {
    p.type<SyntaxError>("SyntaxError")
        .field("msg", &SyntaxError::msg)
        .field("Offset", &SyntaxError::offset)
        .method("Error", &SyntaxError::error);
    p.type<UnmarshalTypeError>("UnmarshalTypeError")
        .field("Value", &UnmarshalTypeError::value)
        .field("Offset", &UnmarshalTypeError::offset)
        .field("Struct", &UnmarshalTypeError::struct_name)
        .field("Field", &UnmarshalTypeError::field)
        .method("Error", &UnmarshalTypeError::error);
    p.type<InvalidUnmarshalError>("InvalidUnmarshalError").method("Error", &InvalidUnmarshalError::error);
    p.type<UnsupportedTypeError>("UnsupportedTypeError").method("Error", &UnsupportedTypeError::error);
    p.type<UnsupportedValueError>("UnsupportedValueError")
        .field("Str", &UnsupportedValueError::str)
        .method("Error", &UnsupportedValueError::error);
    p.type<MarshalerError>("MarshalerError")
        .field("Err", &MarshalerError::err)
        .field("sourceFunc", &MarshalerError::source_func)
        .method("Error", &MarshalerError::error)
        .method("Unwrap", &MarshalerError::unwrap);
    p.type<InvalidUTF8Error>("InvalidUTF8Error").field("S", &InvalidUTF8Error::s).method("Error", &InvalidUTF8Error::error);
    p.type<UnmarshalFieldError>("UnmarshalFieldError")
        .field("Key", &UnmarshalFieldError::key)
        .method("Error", &UnmarshalFieldError::error);

    // A fallback with the same text, kept only when the io package has no such symbol.
    g_unexpected_eof = errors::make("unexpected EOF");
    if (const auto* io = standard_symbols().find("io")) {
        auto it = io->symbols.find("ErrUnexpectedEOF");
        // Copies the value held by io's variable, so that comparing with io.ErrUnexpectedEOF
        // succeeds. The copy is taken once, which is why io has to be registered before this runs.
        if (it != io->symbols.end() && it->second.addr) g_unexpected_eof = *static_cast<Error*>(it->second.addr);
    }
}

}  // namespace goi::stdlib::json_bind
