// reflect.Kind, reflect.ChanDir and reflect.StructTag: named basic types
// with value methods, and the Kind and ChanDir constants.
#include "interp/bind/package.h"
#include "interp/stdlib/reflect/bind_internal.h"
#include "interp/stdlib/strconv/strconv.h"

namespace goi::stdlib::reflect {

namespace {

// Go's struct tag convention: `key:"value" key2:"value2"`. The value of
// key, unquoted; found is false when the key is absent or the tag is
// malformed before it.
std::tuple<go::String, bool> lookup_tag(std::string_view tag, std::string_view key) {
    // Each round consumes one pair by shrinking the view from the front, so tag starts at the
    // unread rest. For the tag `json:"a" xml:"b"` and key xml, round one cuts off json with its
    // value, and round two skips the space and matches.
    while (!tag.empty()) {
        std::size_t i = 0;
        while (i < tag.size() && tag[i] == ' ') ++i;
        tag = tag.substr(i);
        if (tag.empty()) break;
        i = 0;
        while (i < tag.size() && static_cast<unsigned char>(tag[i]) > ' ' && tag[i] != ':' &&
               tag[i] != '"' && tag[i] != 0x7f)
            ++i;
        // Rejects an empty key, or a key not followed by a colon and an opening quote. The length
        // test comes before tag[i] and tag[i + 1] are read, which keeps both reads inside the
        // view.
        if (i == 0 || i + 1 >= tag.size() || tag[i] != ':' || tag[i + 1] != '"') break;
        std::string_view name = tag.substr(0, i);
        tag = tag.substr(i + 1);
        // The quoted value, escapes skipped.
        i = 1;
        // A backslash also skips the byte after it, so an escaped quote does not end the value. A
        // trailing backslash can leave i one past the size, hence the >= in the test below.
        while (i < tag.size() && tag[i] != '"') {
            if (tag[i] == '\\') ++i;
            ++i;
        }
        if (i >= tag.size()) break;
        std::string_view quoted = tag.substr(0, i + 1);
        tag = tag.substr(i + 1);
        // The first match wins when a key is repeated. Only its value is unquoted, so a bad escape
        // under another key goes unnoticed.
        if (name == key) {
            auto q = go::String::from(quoted);
            auto [value, err] = strconv::unquote(q);
            if (err != strconv::Err::kNil) break;
            return {value, true};
        }
    }
    return {go::String{}, false};
}

}  // namespace

void bind_kinds(bind::Package& p) {
    const bind::TypeDesc* kind_d =
        p.type<KindT>("Kind", bind::basic(go::Kind::Uint))
            .value_method("String",
                          [](KindT k) {
                              // Values beyond the last kind have no name and print with their
                              // number, such as kind27.
                              if (k.k <= static_cast<go::Uint>(Kind::UnsafePointer))
                                  return go::String::from(kind_name(static_cast<Kind>(k.k)));
                              return go::String::from("kind" + std::to_string(k.k));
                          })
            .desc();
    // Indexed by the numeric value of Kind, so the order must follow the enum and there must be an
    // entry for each value up to UnsafePointer.
    static const char* const kNames[] = {
        "Invalid", "Bool",      "Int",        "Int8",   "Int16",  "Int32",         "Int64",
        "Uint",    "Uint8",     "Uint16",     "Uint32", "Uint64", "Uintptr",       "Float32",
        "Float64", "Complex64", "Complex128", "Array",  "Chan",   "Func",          "Interface",
        "Map",     "Pointer",   "Slice",      "String", "Struct", "UnsafePointer",
    };
    for (int k = 0; k <= static_cast<int>(Kind::UnsafePointer); ++k)
        p.constant(kNames[k], constant::Value::make_int64(k), kind_d);
    // A second name for the same number as Pointer; String prints ptr for both.
    p.constant("Ptr", constant::Value::make_int64(static_cast<int>(Kind::Pointer)), kind_d);

    const bind::TypeDesc* dir_d =
        p.type<ChanDirT>("ChanDir", bind::basic(go::Kind::Int))
            .value_method("String",
                          [](ChanDirT d) {
                              // The direction is a bit mask: 1 receives, 2 sends, and 3 is both
                              // bits together.
                              switch (d.d) {
                                  case 1:
                                      return go::String::from("<-chan");
                                  case 2:
                                      return go::String::from("chan<-");
                                  case 3:
                                      return go::String::from("chan");
                                  default:
                                      return go::String::from("ChanDir" + std::to_string(d.d));
                              }
                          })
            .desc();
    p.constant("RecvDir", constant::Value::make_int64(1), dir_d);
    p.constant("SendDir", constant::Value::make_int64(2), dir_d);
    p.constant("BothDir", constant::Value::make_int64(3), dir_d);

    p.type<StructTag>("StructTag", bind::basic(go::Kind::String))
        .value_method("Get",
                      [](StructTag t, go::String key) {
                          // Drops the found flag, so an absent key looks the same as one with an
                          // empty value; Lookup tells them apart.
                          return std::get<0>(lookup_tag(t.s.view(), key.view()));
                      })
        .value_method("Lookup", [](StructTag t, go::String key) {
            return lookup_tag(t.s.view(), key.view());
        });
}

}  // namespace goi::stdlib::reflect
