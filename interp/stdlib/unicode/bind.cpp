// Packages unicode, unicode/utf8 and unicode/utf16 as scripts see them. The
// range tables are handed out in place (Go layout, static data); each table
// variable and the Categories/Scripts/Properties maps live in cells of
// their own, so scripts may assign them as Go allows.
#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/map.h"
#include "interp/stdlib/register.h"
#include "interp/stdlib/unicode/unicode.h"
#include "interp/stdlib/unicode/utf16.h"
#include "interp/stdlib/unicode/utf8.h"

namespace goi::stdlib {

namespace {

namespace u = unicode;

// unicode.SpecialCase: []CaseRange with its own methods.
struct SpecialCase {
    // The sole member, because the type is registered below with the layout of a slice of
    // CaseRange; another field would break that match.
    u::SpecialCase ranges;
};

// Builds a Go map from table name to table. map_desc must describe string keys and RangeTable
// pointer values, since the slots are written as such without a check.
go::Map table_map(const bind::TypeDesc* map_desc, const u::NamedTable* tables, std::size_t n) {
    // n is passed as the size hint, as all n entries are added at once.
    go::Map m = go::make_map(bind::runtime_type(map_desc), static_cast<std::int64_t>(n));
    // map_assign_str returns the address of the value slot for the key, and the pointer is stored
    // through it. Tables are shared, not copied.
    for (std::size_t i = 0; i < n; ++i)
        *static_cast<u::RangeTable**>(go::map_assign_str(m, go::String::from(tables[i].name))) = tables[i].table;
    return m;
}

void bind_unicode_package(bind::SymbolTable& t) {
    bind::Package p(t, "unicode/unicode");
    p.type<u::Range16>("Range16").field("Lo", &u::Range16::lo).field("Hi", &u::Range16::hi).field("Stride", &u::Range16::stride);
    p.type<u::Range32>("Range32").field("Lo", &u::Range32::lo).field("Hi", &u::Range32::hi).field("Stride", &u::Range32::stride);
    p.type<u::RangeTable>("RangeTable")
        .field("R16", &u::RangeTable::r16)
        .field("R32", &u::RangeTable::r32)
        .field("LatinOffset", &u::RangeTable::latin_offset);
    p.type<u::CaseRange>("CaseRange")
        .field("Lo", &u::CaseRange::lo)
        .field("Hi", &u::CaseRange::hi)
        .field("Delta", &u::CaseRange::delta);
    // The second argument gives scripts a slice type, so they can index it or build their own. The
    // methods take a pointer receiver, the form TypeBuilder offers, and pass the wrapped ranges
    // on.
    p.type<SpecialCase>("SpecialCase", bind::slice_of(bind::type_desc<u::CaseRange>()))
        .method("ToUpper", [](SpecialCase* s, std::int32_t r) { return u::special_to_upper(s->ranges, r); })
        .method("ToLower", [](SpecialCase* s, std::int32_t r) { return u::special_to_lower(s->ranges, r); })
        .method("ToTitle", [](SpecialCase* s, std::int32_t r) { return u::special_to_title(s->ranges, r); });

    // In Go these four are rune constants, whose default type is rune; the case indexes below are
    // plain integers.
    p.rune_constant("MaxRune", u::kMaxRune);
    p.rune_constant("ReplacementChar", u::kReplacementChar);
    p.rune_constant("MaxASCII", u::kMaxAscii);
    p.rune_constant("MaxLatin1", u::kMaxLatin1);
    p.constant("UpperCase", constant::Value::make_int64(u::kUpperCase));
    p.constant("LowerCase", constant::Value::make_int64(u::kLowerCase));
    p.constant("TitleCase", constant::Value::make_int64(u::kTitleCase));
    p.constant("MaxCase", constant::Value::make_int64(u::kMaxCase));
    p.constant("UpperLower", constant::Value::make_int64(u::kUpperLower));
    p.constant("Version", constant::Value::make_string(u::kUnicodeVersion));

    p.func("Is", &u::is);
    // In takes the rune first and its tables as variadic arguments, while is_one_of wants pointer,
    // count and rune, so the lambda reorders them. A call without tables passes a count of 0.
    p.variadic("In", [](std::int32_t r, go::Slice<u::RangeTable*> ranges) {
        return u::is_one_of(ranges.ptr, static_cast<std::size_t>(ranges.len), r);
    });
    // The same test with the tables as an ordinary slice in first place, so IsOneOf and In cannot
    // disagree.
    p.func("IsOneOf", [](go::Slice<u::RangeTable*> ranges, std::int32_t r) {
        return u::is_one_of(ranges.ptr, static_cast<std::size_t>(ranges.len), r);
    });
    p.func("IsLetter", &u::is_letter);
    p.func("IsDigit", &u::is_digit);
    p.func("IsNumber", &u::is_number);
    p.func("IsUpper", &u::is_upper);
    p.func("IsLower", &u::is_lower);
    p.func("IsTitle", &u::is_title);
    p.func("IsMark", &u::is_mark);
    p.func("IsPunct", &u::is_punct);
    p.func("IsSymbol", &u::is_symbol);
    p.func("IsControl", &u::is_control);
    p.func("IsSpace", &u::is_space);
    p.func("IsPrint", &u::is_print);
    p.func("IsGraphic", &u::is_graphic);
    p.func("To", &u::to);
    p.func("ToUpper", &u::to_upper);
    p.func("ToLower", &u::to_lower);
    p.func("ToTitle", &u::to_title);
    p.func("SimpleFold", &u::simple_fold);

    // Both variables start from this one value but have separate cells, so assigning to
    // TurkishCase leaves AzeriCase as it was.
    SpecialCase turkish{u::turkish_case()};
    p.var_cell("TurkishCase", turkish);
    p.var_cell("AzeriCase", turkish);
    // Capacity equals length, so a script that appends gets a new array instead of writing past
    // the end of the static table.
    p.var_cell("CaseRanges", go::Slice<u::CaseRange>{u::kCaseRanges, static_cast<go::Int>(u::kCaseRangeCount),
                                                     static_cast<go::Int>(u::kCaseRangeCount)});
    const bind::TypeDesc* table_ptr = bind::pointer_to(bind::type_desc<u::RangeTable>());
    // One descriptor serves all three maps, giving them the same Go type, map[string]*RangeTable.
    const bind::TypeDesc* map_desc = bind::map_of(bind::basic(go::Kind::String), table_ptr);
    auto map_var = [&](const char* name, const u::NamedTable* tables, std::size_t n) {
        // The variable outlives this call and var_as is given its address, so the map header can't
        // be a local. It gets an uncollectable cell of its own.
        auto* cell = static_cast<go::Map*>(go::alloc_uncollectable(sizeof(go::Map)));
        *cell = table_map(map_desc, tables, n);
        // The type is passed explicitly because go::Map does not carry its key and value types in
        // C++.
        p.var_as(name, map_desc, cell);
        // Each table is also a package variable under its map key. Both start with the same
        // pointer, but assigning the variable does not change the map entry.
        for (std::size_t i = 0; i < n; ++i) p.var_cell(tables[i].name, tables[i].table);
    };
    map_var("Categories", u::kCategories, u::kCategoriesCount);
    map_var("Scripts", u::kScripts, u::kScriptsCount);
    map_var("Properties", u::kProperties, u::kPropertiesCount);
    // Aliases are the long names, such as Letter for category L. They become variables without map
    // entries of their own.
    for (std::size_t i = 0; i < u::kCategoryAliasCount; ++i)
        p.var_cell(u::kCategoryAliases[i].var_name, u::category(u::kCategoryAliases[i].category));
}

// Functions are bound by address, so their C++ signatures decide what scripts see; changing one
// changes the script API.
void bind_utf8_package(bind::SymbolTable& t) {
    namespace x = utf8;
    bind::Package p(t, "unicode/utf8/utf8");
    p.rune_constant("RuneError", x::kRuneError);
    // Bytes below RuneSelf are whole characters by themselves. It is an integer constant, unlike
    // RuneError and MaxRune, which are runes.
    p.constant("RuneSelf", constant::Value::make_int64(x::kRuneSelf));
    p.rune_constant("MaxRune", x::kMaxRune);
    p.constant("UTFMax", constant::Value::make_int64(x::kUtfMax));
    p.func("RuneLen", &x::rune_len);
    p.func("ValidRune", &x::valid_rune);
    p.func("RuneStart", &x::rune_start);
    p.func("FullRune", &x::full_rune);
    p.func("FullRuneInString", &x::full_rune_in_string);
    p.func("DecodeRune", &x::decode_rune);
    p.func("DecodeRuneInString", &x::decode_rune_in_string);
    p.func("DecodeLastRune", &x::decode_last_rune);
    p.func("DecodeLastRuneInString", &x::decode_last_rune_in_string);
    p.func("EncodeRune", &x::encode_rune);
    p.func("AppendRune", &x::append_rune);
    p.func("RuneCount", &x::rune_count);
    p.func("RuneCountInString", &x::rune_count_in_string);
    // Valid takes a byte slice and ValidString a string; the C++ names differ from the Go ones
    // here.
    p.func("Valid", &x::valid_bytes);
    p.func("ValidString", &x::valid_string);
}

// Works on UTF-16 code units, with DecodeRune and EncodeRune for a single surrogate pair and
// Encode and Decode for whole slices.
void bind_utf16_package(bind::SymbolTable& t) {
    bind::Package p(t, "unicode/utf16/utf16");
    p.func("IsSurrogate", &utf16::is_surrogate);
    p.func("DecodeRune", &utf16::decode_rune);
    p.func("EncodeRune", &utf16::encode_rune);
    p.func("Encode", &utf16::encode);
    p.func("Decode", &utf16::decode);
}

}  // namespace

// Adds the three packages to one symbol table. Each helper opens its own Package, which ends with
// the helper.
void bind_unicode(bind::SymbolTable& t) {
    bind_unicode_package(t);
    bind_utf8_package(t);
    bind_utf16_package(t);
}

}  // namespace goi::stdlib
