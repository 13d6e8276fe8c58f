// AddPort parsing and capability normalisation.
#include "tools/docker/ports.h"

#include <algorithm>
#include <vector>

#include "tools/docker/netip.h"
#include "tools/docker/record_types.h"

namespace corvane::tools::docker {

// Turns a port text into a "number/proto" key, which add_port uses to index the bindings, so
// "53/UDP" and "53/udp" meet in one entry. The text is cut at the first slash; the protocol is
// lower-cased but not checked against a list.
goi::Result<std::string> parse_port_key(std::string_view cp) {
    if (cp.empty()) return goi::Error("invalid port: value is empty");
    auto slash = cp.find('/');
    std::string_view num = cp.substr(0, slash);
    std::string proto = slash == std::string_view::npos ? "" : std::string(cp.substr(slash + 1));
    auto bad = [&](const char* why) {
        return goi::Error("invalid port '" + std::string(num) + "': " + why);
    };
    if (num.empty()) return bad("value is empty");
    // strconv.ParseUint(num, 10, 16): the first fault found wins.
    unsigned long v = 0;
    for (char c : num) {
        if (c < '0' || c > '9') return bad("invalid syntax");
        v = v * 10 + static_cast<unsigned long>(c - '0');
        // Testing after each digit keeps v small enough never to overflow, and makes "70000x" fail
        // on range before the 'x' is seen.
        if (v > 65535) return bad("value out of range");
    }
    for (auto& c : proto) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (proto.empty()) proto = "tcp";
    return std::to_string(v) + "/" + proto;
}

goi::Status add_port(HostConfig& hc, std::string_view container_port, std::string_view address,
                     std::string_view host_port) {
    // Both parses come before the first write to hc, so a failure leaves even a nil map nil.
    std::string key = GOI_TRY(parse_port_key(container_port));
    NetipAddr ip = GOI_TRY(parse_addr(address));
    if (hc.PortBindings.is_nil())
        hc.PortBindings = Map<go::Slice<PortBinding>>::make(record_types().port_map);
    go::Slice<PortBinding> list;
    append(list, PortBinding{ip, go::String::from(host_port)});
    hc.PortBindings.set(go::String::from(key), list);
    return {};
}

go::Slice<go::String> normalize_capabilities(const go::Slice<go::String>& caps) {
    if (!caps.ptr) return caps;
    std::vector<std::string> norm;
    for (auto& c : caps) {
        std::string u = c.str();
        for (auto& ch : u) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (u != "ALL" && !u.starts_with("CAP_")) u = "CAP_" + u;
        norm.push_back(std::move(u));
    }
    // std::unique removes only adjacent equals, so the sort must come first.
    std::sort(norm.begin(), norm.end());
    norm.erase(std::unique(norm.begin(), norm.end()), norm.end());
    go::Slice<go::String> out;
    // A non-nil empty list still requests room for one element, avoiding a zero-byte allocation;
    // its length and capacity stay 0.
    out.ptr =
        static_cast<go::String*>(go::alloc(sizeof(go::String) * (norm.empty() ? 1 : norm.size())));
    out.cap = static_cast<go::Int>(norm.size());
    for (auto& s : norm) out.ptr[out.len++] = go::String::from(s);
    return out;
}

}  // namespace corvane::tools::docker
