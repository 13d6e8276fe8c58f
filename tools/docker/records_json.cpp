// Encoding and decoding of the Docker records, driven by Fields<T>::visit so
// that each member is listed once (records_fields.h).
#include "tools/docker/records_json.h"

#include <cstdio>
#include <type_traits>

#include "tools/docker/netip.h"
#include "tools/docker/record_types.h"
#include "tools/docker/records_fields.h"

namespace corvane::tools::docker {

namespace {

// True for types with a complete Fields specialisation. For other types Fields<T> is only
// declared, so naming go_name fails substitution and this false case is chosen.
template <typename T, typename = void>
struct IsRecord : std::false_type {};
template <typename T>
struct IsRecord<T, std::void_t<decltype(Fields<T>::go_name)>> : std::true_type {};

// ---- encoding ----

template <typename T>
Json enc(const T& v);

Json enc_string(const String& s) { return Json(s.str()); }

// Bytes 0x02, 0x42, 0xac give "02:42:ac"; an empty address gives "".
std::string hw_string(const HardwareAddr& a) {
    std::string out;
    char buf[4];
    for (go::Int i = 0; i < a.len; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", a.ptr[i]);
        if (i) out += ':';
        out += buf;
    }
    return out;
}

// Chooses the JSON form from the C++ type at compile time. The order of the tests matters:
// HardwareAddr must be caught before the slice fallback, which would write an array, and whatever
// matches no earlier test is taken to be a slice.
template <typename T>
Json enc(const T& v) {
    if constexpr (std::is_same_v<T, String>) {
        return enc_string(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        return Json(v);
    } else if constexpr (std::is_integral_v<T>) {
        return Json(v);
    } else if constexpr (std::is_same_v<T, NetipAddr>) {
        return Json(addr_text(v));
    } else if constexpr (std::is_same_v<T, HardwareAddr>) {
        return Json(hw_string(v));
    } else if constexpr (std::is_same_v<T, go::Uint[2]>) {
        return Json::array({v[0], v[1]});
    } else if constexpr (std::is_pointer_v<T>) {
        if (!v) return Json(nullptr);
        return enc(*v);
    } else if constexpr (IsRecord<T>::value) {
        Json o = Json::object();
        Fields<T>::visit(
            v, [&](const char*, const char* key, const char*, const auto& m, unsigned flags) {
                using M = std::remove_cvref_t<decltype(m)>;
                // Merges the embedded record's keys into the outer object and returns before a key
                // of its own could be written.
                if (flags & kEmbedded) {
                    Json inner = enc(m);
                    for (auto& [k, val] : inner.items()) o[k] = val;
                    return;
                }
                if constexpr (std::is_same_v<M, NetipAddr>) {
                    if ((flags & kOmitZero) && !m.is_valid()) return;
                } else if (flags & kOmitEmpty) {
                    // Mirrors Go's omitempty: empty strings, false, zero, null pointers, and empty
                    // maps and slices are dropped. Maps are told from slices by len being a method
                    // rather than a field. A struct held by value matches no test and is written.
                    if constexpr (std::is_same_v<M, String>) {
                        if (m.len == 0) return;
                    } else if constexpr (std::is_same_v<M, bool> || std::is_integral_v<M>) {
                        if (!m) return;
                    } else if constexpr (std::is_pointer_v<M>) {
                        if (!m) return;
                    } else if constexpr (requires { m.len(); }) {
                        if (m.len() == 0) return;
                    } else if constexpr (requires { m.len; }) {
                        if (m.len == 0) return;
                    }
                }
                o[key] = enc(m);
            });
        return o;
    } else if constexpr (requires { v.map; }) {  // Map<V>: keys sorted, as Go writes them
        // A nil map becomes null, an empty one {}.
        if (v.is_nil()) return Json(nullptr);
        Json o = Json::object();
        for (auto& [key, value] : v.sorted()) {
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype(value)>, Empty>)
                o[key.str()] = Json::object();
            else
                o[key.str()] = enc(*value);
        }
        return o;
    } else {  // Slice<E>
        if (!v.ptr) return Json(nullptr);
        Json a = Json::array();
        for (auto& e : v) a.push_back(enc(e));
        return a;
    }
}

// ---- decoding ----

const char* json_kind(const Json& j) {
    // Null never gets here, since dec deals with it first, so the default case stands for the
    // numeric kinds.
    switch (j.type()) {
        case Json::value_t::string:
            return "string";
        case Json::value_t::boolean:
            return "bool";
        case Json::value_t::array:
            return "array";
        case Json::value_t::object:
            return "object";
        default:
            return "number";
    }
}

// Describes the member being decoded. It is passed unchanged to slice elements and map values, so
// an error inside them names the enclosing field. go_type also selects the map descriptor.
struct DecodeContext {
    const char* record;
    const char* field;
    const char* go_type;
};

// Follows the wording of Go's encoding/json. The number 1 given for Tty yields "json: cannot
// unmarshal number 1 into Go struct field container.Config.Tty of type bool".
goi::Error mistyped(const Json& j, const DecodeContext& c) {
    std::string m = "json: cannot unmarshal ";
    m += json_kind(j);
    if (j.is_number()) m += " " + j.dump();
    m += " into Go struct field ";
    m += c.record;
    m += ".";
    m += c.field;
    m += " of type ";
    m += c.go_type;
    return goi::Error(m);
}

template <typename T>
goi::Status dec(const Json& j, T& out, const DecodeContext& c);

// Reads two hex digits at a time with ':' or '-' between pairs: "02:42" gives the bytes 0x02 and
// 0x42, while "0242" fails at the third character. After a failure, out may hold the bytes read so
// far.
bool parse_hw(const std::string& s, HardwareAddr& out) {
    out = {};
    if (s.empty()) return true;
    std::size_t i = 0;
    while (i < s.size()) {
        if (i + 2 > s.size()) return false;
        unsigned v;
        if (std::sscanf(s.substr(i, 2).c_str(), "%2x", &v) != 1) return false;
        append(out, static_cast<std::uint8_t>(v));
        i += 2;
        if (i < s.size()) {
            if (s[i] != ':' && s[i] != '-') return false;
            ++i;
        }
    }
    return true;
}

template <typename T>
goi::Status dec(const Json& j, T& out, const DecodeContext& c) {
    // As in Go, null clears pointers, maps and slices and is no error for other types; numbers,
    // bools and records keep their value.
    if (j.is_null()) {
        if constexpr (std::is_pointer_v<T>)
            out = nullptr;
        else if constexpr (requires { out.map; })
            out = {};
        else if constexpr (requires { out.ptr; })
            out = {};
        return {};
    }
    if constexpr (std::is_same_v<T, String>) {
        if (!j.is_string()) return mistyped(j, c);
        out = String::from(j.get_ref<const std::string&>());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return mistyped(j, c);
        out = j.get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        if (j.is_number_integer() || j.is_number_unsigned()) {
            // is_number_integer is also true for unsigned values, so those are excluded before the
            // signed read; a large uint64 would not fit an int64.
            if (std::is_unsigned_v<T> && j.is_number_integer() && !j.is_number_unsigned() &&
                j.get<std::int64_t>() < 0)
                return mistyped(j, c);
            out = j.get<T>();
        } else {
            return mistyped(j, c);
        }
    } else if constexpr (std::is_same_v<T, NetipAddr>) {
        if (!j.is_string()) return mistyped(j, c);
        const auto& s = j.get_ref<const std::string&>();
        if (s.empty()) {
            out = {};
        } else {
            auto a = parse_addr(s);
            if (!a) return a.error();
            out = a.value();
        }
    } else if constexpr (std::is_same_v<T, HardwareAddr>) {
        if (!j.is_string() || !parse_hw(j.get<std::string>(), out)) return mistyped(j, c);
    } else if constexpr (std::is_same_v<T, go::Uint[2]>) {
        if (!j.is_array()) return mistyped(j, c);
        for (std::size_t i = 0; i < 2 && i < j.size(); ++i) GOI_TRY(dec(j[i], out[i], c));
    } else if constexpr (std::is_pointer_v<T>) {
        using E = std::remove_pointer_t<T>;
        // An existing target is decoded into, keeping members the JSON does not mention; a new one
        // is made only for a null pointer.
        if (!out) out = make_zero<E>();
        return dec(j, *out, c);
    } else if constexpr (IsRecord<T>::value) {
        if (!j.is_object()) return mistyped(j, c);
        goi::Status st;
        Fields<T>::visit(
            out, [&](const char* name, const char* key, const char* type, auto& m, unsigned flags) {
                // The visit cannot be stopped early, so after the first failure the remaining
                // members are skipped. Those already decoded keep their new values.
                if (!st) return;
                if (flags & kEmbedded) {
                    // The embedded record reads its keys from the same JSON object as its parent.
                    st = dec(j, m, c);
                    return;
                }
                auto it = j.find(key);
                // A missing key leaves the member as it was, and JSON keys that match no member
                // are ignored.
                if (it == j.end()) return;
                st = dec(*it, m, DecodeContext{Fields<T>::go_name, name, type});
            });
        return st;
    } else if constexpr (requires { out.map; }) {  // Map<V>
        if (!j.is_object()) return mistyped(j, c);
        using V = std::remove_pointer_t<decltype(out.find(""))>;
        const go::Type* type = map_type_for(c.go_type);
        if (!type) return goi::Error(std::string("no map type for ") + c.go_type);
        // A fresh map replaces the old one, so earlier entries are not merged. It is assigned
        // before the entries are read, so a failure leaves it partly filled.
        out = T::make(type);
        for (auto& [k, val] : j.items()) {
            V v{};
            if constexpr (!std::is_same_v<V, Empty>) GOI_TRY(dec(val, v, c));
            out.set(String::from(k), v);
        }
    } else {  // Slice<E>
        if (!j.is_array()) return mistyped(j, c);
        using E = std::decay_t<decltype(*out.ptr)>;
        T s{};
        // Room for at least one element is allocated even for [], so that ptr is non-null and the
        // slice encodes again as [] rather than null.
        s.ptr = static_cast<E*>(go::alloc(sizeof(E) * (j.empty() ? 1 : j.size())));
        s.cap = static_cast<go::Int>(j.size());
        for (auto& e : j) {
            E v{};
            GOI_TRY(dec(e, v, c));
            s.ptr[s.len++] = v;
        }
        // Assigned last, so a failing element leaves the previous slice in place.
        out = s;
    }
    return {};
}

template <typename T>
goi::Status decode_record(const Json& j, T& out) {
    return dec(j, out, DecodeContext{Fields<T>::go_name, "", Fields<T>::go_name});
}

}  // namespace

Json to_json(const Config& c) { return enc(c); }
Json to_json(const HostConfig& h) { return enc(h); }
Json to_json(const NetworkingConfig& n) { return enc(n); }

// The Config members sit at the top level of the body, with the other two records as extra keys
// beside them. A null pointer leaves its key out entirely.
std::string create_body(const Config& c, const HostConfig* h, const NetworkingConfig* n) {
    Json body = enc(c);
    if (h) body["HostConfig"] = enc(*h);
    if (n) body["NetworkingConfig"] = enc(*n);
    return dump(body);
}

// Updates c in place: members absent from j keep their values, and a null j succeeds without
// changing anything.
goi::Status from_json(const Json& j, Config& c) { return decode_record(j, c); }
goi::Status from_json(const Json& j, HostConfig& h) { return decode_record(j, h); }
goi::Status from_json(const Json& j, NetworkingConfig& n) { return decode_record(j, n); }

// Compact output with non-ASCII text left unescaped. Strings from scripts may hold invalid UTF-8,
// which the replace handler turns into U+FFFD where the default handler would throw.
std::string dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace corvane::tools::docker
