// The toolbox's own descriptors of the records' map types, made as the
// checker would make them (sizes and layouts of linux/amd64).
#include "tools/docker/record_types.h"

#include <cstring>

#include "tools/docker/records.h"

namespace corvane::tools::docker {

namespace {

// Builds the map descriptors that the records use when they create maps, and lets a caller swap in
// its own set. Plain descriptors start from this helper, and the OwnTypes constructor then links
// keys, elements and fields. record_types hands out the current five map types, and map_type_for
// picks one by its Go spelling.
go::Type basic(go::Kind k, std::size_t size, std::uint32_t align, const char* name,
               std::uint8_t flags) {
    go::Type t;
    t.size = size;
    t.align = align;
    t.kind = k;
    t.name = name;
    t.flags = flags;
    return t;
}

// Every descriptor lives for the whole process.
struct OwnTypes {
    go::Type string_t = basic(go::Kind::String, 16, 8, "string", 0);
    // Same layout as string_t but a named type with its own descriptor, so maps keyed by port
    // differ from maps keyed by string.
    go::Type port_t = basic(go::Kind::String, 16, 8, "network.Port", go::kNamed);
    // Zero-sized element of the two set types, whose entries carry a key and no value.
    go::Type empty_t = basic(go::Kind::Struct, 0, 1, "struct {}", go::kPointerFree);
    go::Type u64_t = basic(go::Kind::Uint64, 8, 8, "uint64", go::kPointerFree);
    go::Type uptr_t = basic(go::Kind::UnsafePointer, 8, 8, "unsafe.Pointer", 0);
    go::FieldInfo addr_fields[3];
    go::StructInfo addr_info;
    go::Type addr_t = basic(go::Kind::Struct, sizeof(NetipAddr), 8, "netip.Addr", go::kNamed);
    go::FieldInfo binding_fields[2];
    go::StructInfo binding_info;
    go::Type binding_t =
        basic(go::Kind::Struct, sizeof(PortBinding), 8, "network.PortBinding", go::kNamed);
    // 24 bytes hold a slice's pointer, length and capacity at 8 bytes each.
    go::Type bindings_t = basic(go::Kind::Slice, 24, 8, "[]network.PortBinding", 0);
    go::Type endpoint_t = basic(go::Kind::Struct, sizeof(EndpointSettings), 8,
                                "network.EndpointSettings", go::kNamed);
    go::Type endpoint_ptr_t = basic(go::Kind::Pointer, 8, 8, "*network.EndpointSettings", 0);
    go::Type string_map_t = basic(go::Kind::Map, 8, 8, "map[string]string", 0);
    go::Type string_set_t = basic(go::Kind::Map, 8, 8, "map[string]struct {}", 0);
    go::Type port_set_t = basic(go::Kind::Map, 8, 8, "map[network.Port]struct {}", 0);
    go::Type port_map_t = basic(go::Kind::Map, 8, 8, "map[network.Port][]network.PortBinding", 0);
    go::Type endpoints_t = basic(go::Kind::Map, 8, 8, "map[string]*network.EndpointSettings", 0);

    // Descriptors point at sibling members, so an OwnTypes object must stay where it was built; a
    // copy would still point into the original.
    OwnTypes() {
        // Leaf types go first. Each struct below has its fields attached, with their types already
        // handled, before install_hash_equal is called on it; keep that order.
        for (go::Type* t : {&string_t, &port_t, &empty_t, &u64_t, &uptr_t})
            go::install_hash_equal(t);
        // The offsets 0, 8 and 16 are written by hand and must follow any change to NetipAddr's
        // layout.
        addr_fields[0] = {"addr_hi", &u64_t, 0, "", "net/netip", false};
        addr_fields[1] = {"addr_lo", &u64_t, 8, "", "net/netip", false};
        addr_fields[2] = {"z", &uptr_t, 16, "", "net/netip", false};
        addr_info = {addr_fields, 3};
        addr_t.extra = &addr_info;
        go::install_hash_equal(&addr_t);
        binding_fields[0] = {"HostIp",          &addr_t, offsetof(PortBinding, HostIp),
                             "json:\"HostIp\"", "",      false};
        binding_fields[1] = {"HostPort", &string_t, offsetof(PortBinding, HostPort), "", "", false};
        binding_info = {binding_fields, 2};
        binding_t.extra = &binding_info;
        go::install_hash_equal(&binding_t);
        bindings_t.elem = &binding_t;
        endpoint_ptr_t.elem = &endpoint_t;
        go::install_hash_equal(&endpoint_ptr_t);
        string_map_t.key = &string_t;
        string_map_t.elem = &string_t;
        string_set_t.key = &string_t;
        string_set_t.elem = &empty_t;
        port_set_t.key = &port_t;
        port_set_t.elem = &empty_t;
        port_map_t.key = &port_t;
        port_map_t.elem = &bindings_t;
        endpoints_t.key = &string_t;
        endpoints_t.elem = &endpoint_ptr_t;
    }
};

// own is built first because types points into it. Replacing types leaves own in place.
RecordTypes& current() {
    static OwnTypes own;
    static RecordTypes types{&own.string_map_t, &own.string_set_t, &own.port_set_t, &own.port_map_t,
                             &own.endpoints_t};
    return types;
}

}  // namespace

const RecordTypes& record_types() { return current(); }

// Overwrites the shared object, so references obtained earlier from record_types() see the new
// pointers too. The descriptors they point to must stay alive.
void set_record_types(const RecordTypes& types) { current() = types; }

// Matches the exact spelling: "map[string]struct{}" is found, while the descriptor's own name,
// with a space before the braces, gives null.
const go::Type* map_type_for(const char* go_type) {
    const RecordTypes& t = record_types();
    if (!std::strcmp(go_type, "map[string]string")) return t.string_map;
    if (!std::strcmp(go_type, "map[string]struct{}")) return t.string_set;
    if (!std::strcmp(go_type, "network.PortSet")) return t.port_set;
    if (!std::strcmp(go_type, "network.PortMap")) return t.port_map;
    if (!std::strcmp(go_type, "map[string]*network.EndpointSettings")) return t.endpoints;
    return nullptr;
}

}  // namespace corvane::tools::docker
