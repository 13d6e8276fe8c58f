// AddPort parsing, address literals and capability normalisation.
#include "tools/docker/ports.h"

#include <gtest/gtest.h>

#include "tools/docker/netip.h"

namespace corvane::tools::docker {
namespace {

// Checks the port and capability rules together with the address parser they rely on, mostly
// through tables of input and expected text. The binding tests go through add_port and read the
// map back by its normalised key, while the address and capability tests call their functions
// directly and compare printed forms.
TEST(AddPort, KeysBindingsAndReplacement) {
    HostConfig hc;
    ASSERT_TRUE(add_port(hc, "8080", "127.0.0.1", "18080").ok());
    ASSERT_TRUE(add_port(hc, "53/UDP", "::1", "").ok());
    ASSERT_TRUE(add_port(hc, "9000/", "0.0.0.0", "x").ok());
    ASSERT_EQ(hc.PortBindings.len(), 3);
    auto* b = hc.PortBindings.find("8080/tcp");
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->len, 1);
    EXPECT_EQ(addr_string((*b)[0].HostIp), "127.0.0.1");
    EXPECT_EQ((*b)[0].HostPort.str(), "18080");
    ASSERT_NE(hc.PortBindings.find("53/udp"), nullptr);
    EXPECT_EQ(addr_string((*hc.PortBindings.find("53/udp"))[0].HostIp), "::1");
    EXPECT_NE(hc.PortBindings.find("9000/tcp"), nullptr);

    // The second binding for a port replaces the first.
    ASSERT_TRUE(add_port(hc, "8080/tcp", "10.0.0.1", "80").ok());
    // Looked up again after the write, so the checks don't depend on the earlier pointer still
    // being valid.
    b = hc.PortBindings.find("8080/tcp");
    ASSERT_EQ(b->len, 1);
    EXPECT_EQ(addr_string((*b)[0].HostIp), "10.0.0.1");
    EXPECT_EQ((*b)[0].HostPort.str(), "80");
    // "8080" and "8080/tcp" give the same key, so the fourth call adds no entry.
    EXPECT_EQ(hc.PortBindings.len(), 3);
}

TEST(AddPort, ParseErrorsLeaveBindingsUnchanged) {
    struct Case {
        const char* port;
        const char* addr;
        const char* want;
    } cases[] = {
        {"", "127.0.0.1", "invalid port: value is empty"},
        {"/tcp", "127.0.0.1", "invalid port '': value is empty"},
        {"abc", "127.0.0.1", "invalid port 'abc': invalid syntax"},
        {"-1/tcp", "127.0.0.1", "invalid port '-1': invalid syntax"},
        {"70000", "127.0.0.1", "invalid port '70000': value out of range"},
        {"65536/udp", "127.0.0.1", "invalid port '65536': value out of range"},
        {"80", "localhost", "ParseAddr(\"localhost\"): unable to parse IP"},
        {"80", "", "ParseAddr(\"\"): unable to parse IP"},
        {"80", "1.2.3", "ParseAddr(\"1.2.3\"): IPv4 address too short"},
    };
    // One config serves every failing case; its map must still be nil after each, which would
    // break if add_port created the map before parsing both arguments.
    HostConfig hc;
    for (auto& c : cases) {
        auto st = add_port(hc, c.port, c.addr, "1");
        ASSERT_FALSE(st.ok()) << c.port;
        EXPECT_EQ(st.error().message(), c.want);
        EXPECT_TRUE(hc.PortBindings.is_nil());
    }
    // The two ends of the accepted range; 65536 in the table above is the first value refused.
    // They give separate keys, hence two entries.
    ASSERT_TRUE(add_port(hc, "0", "127.0.0.1", "").ok());
    ASSERT_TRUE(add_port(hc, "65535", "127.0.0.1", "").ok());
    EXPECT_EQ(hc.PortBindings.len(), 2);
}

TEST(NetipAddr, ParsesAndPrintsAsGo) {
    struct Case {
        const char* in;
        const char* out;  // the text form, or the error
    } cases[] = {
        {"127.0.0.1", "127.0.0.1"},
        {"::1", "::1"},
        {"fe80::1%eth0", "fe80::1%eth0"},
        {"::ffff:1.2.3.4", "::ffff:1.2.3.4"},
        {"0:0:0:0:0:0:0:1", "::1"},
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        {"2001:DB8::", "2001:db8::"},
        {"::", "::"},
        {"1.2.3.4.5", "ParseAddr(\"1.2.3.4.5\"): IPv4 address too long"},
        {"256.1.1.1", "ParseAddr(\"256.1.1.1\"): IPv4 field has value >255"},
        {"01.2.3.4", "ParseAddr(\"01.2.3.4\"): IPv4 field has octet with leading zero"},
        {"1::2::3", "ParseAddr(\"1::2::3\"): multiple :: in address (at \":3\")"},
        {"1.2.3.4%x", "ParseAddr(\"1.2.3.4%x\"): unexpected character (at \"%x\")"},
        {":::",
         "ParseAddr(\":::\"): each colon-separated field must have at least one digit (at \":\")"},
        {"1:2:3:4:5:6:7:8:9",
         "ParseAddr(\"1:2:3:4:5:6:7:8:9\"): trailing garbage after address (at \"9\")"},
        {"abcde::", "ParseAddr(\"abcde::\"): IPv6 field has value >=2^16 (at \"abcde::\")"},
        {"::1.2.3",
         "ParseAddr(\"::1.2.3\"): ParseAddr(\"1.2.3\"): IPv4 address too short (at \"1.2.3\")"},
    };
    for (auto& c : cases) {
        auto a = parse_addr(c.in);
        // The expected text is compared with the printed address on success and with the error
        // message on failure, so one table covers both.
        EXPECT_EQ(a.ok() ? addr_string(a.value()) : a.error().message(), c.out) << c.in;
    }
    EXPECT_TRUE(parse_addr("1.2.3.4").value().is4());
    // An IPv4 address mapped into IPv6 keeps its IPv6 form and must not be reported as IPv4.
    EXPECT_FALSE(parse_addr("::ffff:1.2.3.4").value().is4());
    // The zero address has two text forms: a readable marker from addr_string and an empty string
    // from addr_text.
    EXPECT_EQ(addr_string(NetipAddr{}), "invalid IP");
    EXPECT_EQ(addr_text(NetipAddr{}), "");
}

TEST(Capabilities, NormalisedSortedAndUnique) {
    auto caps = [](std::initializer_list<const char*> l) {
        go::Slice<go::String> s;
        for (auto* c : l) append(s, go::String::from(c));
        return s;
    };
    auto text = [](const go::Slice<go::String>& s) {
        std::string t;
        for (auto& c : s) t += c.str() + ",";
        return t;
    };
    // Five inputs give four results because "net_admin" and "NET_ADMIN" both become CAP_NET_ADMIN.
    // "all" gets no prefix and sorts first, since 'A' comes before 'C'.
    EXPECT_EQ(text(normalize_capabilities(
                  caps({"net_admin", "CAP_SYS_TIME", "NET_ADMIN", "all", "cap_chown"}))),
              "ALL,CAP_CHOWN,CAP_NET_ADMIN,CAP_SYS_TIME,");
    EXPECT_EQ(normalize_capabilities(go::Slice<go::String>{}).ptr, nullptr);
    // The name is not checked against known capabilities, so "x" simply gains the prefix.
    auto empty = normalize_capabilities(caps({"x"}));
    EXPECT_EQ(text(empty), "CAP_X,");
}

}  // namespace
}  // namespace corvane::tools::docker
