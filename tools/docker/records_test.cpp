// The records' JSON as Go's encoding/json writes it, decoding, and the
// field table for the bindings.
#include "tools/docker/records_json.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "tools/docker/netip.h"
#include "tools/docker/ports.h"
#include "tools/docker/record_types.h"

namespace corvane::tools::docker {
namespace {

// Compares the records with Go-style output in both directions and checks the field table against
// the C++ layout. Zero records are compared as whole strings, which fixes member order as well as
// null and omitted members. Populated records go through create_body and are parsed back, so
// single members can be checked. Maps are made from the descriptors in record_types(), and the
// decoding tests expect from_json to use those same descriptors. The last test walks the field
// tables and compares offsets and sizes.
TEST(RecordsJson, ZeroRecordsMatchGo) {
    EXPECT_EQ(
        dump(to_json(Config{})),
        R"({"Hostname":"","Domainname":"","User":"","AttachStdin":false,"AttachStdout":false,"AttachStderr":false,"Tty":false,"OpenStdin":false,"StdinOnce":false,"Env":null,"Cmd":null,"Image":"","Volumes":null,"WorkingDir":"","Entrypoint":null,"Labels":null})");
    // Nil PidsLimit is printed as null, while Mounts and Init, which the next test sets, do not
    // appear at all when unset. ConsoleSize is a fixed array, so its zero form is [0,0] and not
    // null.
    EXPECT_EQ(
        dump(to_json(HostConfig{})),
        R"({"Binds":null,"ContainerIDFile":"","LogConfig":{"Type":"","Config":null},"NetworkMode":"","PortBindings":null,"RestartPolicy":{"Name":"","MaximumRetryCount":0},"AutoRemove":false,"VolumeDriver":"","VolumesFrom":null,"ConsoleSize":[0,0],"CapAdd":null,"CapDrop":null,"CgroupnsMode":"","Dns":null,"DnsOptions":null,"DnsSearch":null,"ExtraHosts":null,"GroupAdd":null,"IpcMode":"","Cgroup":"","Links":null,"OomScoreAdj":0,"PidMode":"","Privileged":false,"PublishAllPorts":false,"ReadonlyRootfs":false,"SecurityOpt":null,"UTSMode":"","UsernsMode":"","ShmSize":0,"Isolation":"","CpuShares":0,"Memory":0,"NanoCpus":0,"CgroupParent":"","BlkioWeight":0,"BlkioWeightDevice":null,"BlkioDeviceReadBps":null,"BlkioDeviceWriteBps":null,"BlkioDeviceReadIOps":null,"BlkioDeviceWriteIOps":null,"CpuPeriod":0,"CpuQuota":0,"CpuRealtimePeriod":0,"CpuRealtimeRuntime":0,"CpusetCpus":"","CpusetMems":"","Devices":null,"DeviceCgroupRules":null,"DeviceRequests":null,"MemoryReservation":0,"MemorySwap":0,"MemorySwappiness":null,"OomKillDisable":null,"PidsLimit":null,"Ulimits":null,"CpuCount":0,"CpuPercent":0,"IOMaximumIOps":0,"IOMaximumBandwidth":0,"MaskedPaths":null,"ReadonlyPaths":null})");
    EXPECT_EQ(dump(to_json(NetworkingConfig{})), R"({"EndpointsConfig":null})");
}

TEST(RecordsJson, PopulatedMembersAndCreateBody) {
    Config c;
    c.Image = go::String::from("alpine:3");
    // The map has to be made with its descriptor before set is called; a fresh Config holds a nil
    // map, which prints as null or is omitted.
    c.ExposedPorts = Map<Empty>::make(record_types().port_set);
    c.ExposedPorts.set(go::String::from("80/tcp"), Empty{});
    // StopTimeout is a pointer, so it needs a zeroed value to point at before 10 can be stored;
    // left null, the member is omitted.
    c.StopTimeout = make_zero<go::Int>();
    *c.StopTimeout = 10;
    c.Healthcheck = make_zero<HealthConfig>();
    append(c.Healthcheck->Test, go::String::from("CMD"));
    // Five seconds as a nanosecond count, a value too large for 32 bits, so a narrowing conversion
    // would show up in the Healthcheck text below.
    c.Healthcheck->Interval = 5'000'000'000;
    c.Healthcheck->Retries = 3;
    HostConfig h;
    // The port is given without a protocol, and the binding is expected under the key "80/tcp".
    ASSERT_TRUE(add_port(h, "80", "127.0.0.1", "8080").ok());
    append(h.DNS, parse_addr("1.1.1.1").value());
    h.Resources.Memory = 268435456;
    h.Resources.PidsLimit = make_zero<go::Int>();
    *h.Resources.PidsLimit = 100;
    Mount m;
    m.Type = go::String::from("tmpfs");
    m.Target = go::String::from("/t");
    m.TmpfsOptions = make_zero<TmpfsOptions>();
    // Octal 01777 is 512 + 448 + 56 + 7 = 1023, the decimal number expected in the Mounts text.
    m.TmpfsOptions->Mode = 01777;
    append(h.Mounts, m);
    h.Init = make_zero<bool>();
    *h.Init = true;
    NetworkingConfig n;
    n.EndpointsConfig = Map<EndpointSettings*>::make(record_types().endpoints);
    auto* ep = make_zero<EndpointSettings>();
    ep->IPAMConfig = make_zero<EndpointIPAMConfig>();
    ep->IPAMConfig->IPv4Address = parse_addr("172.20.0.5").value();
    n.EndpointsConfig.set(go::String::from("mynet"), ep);

    // Json is an ordered type, so parsing keeps the members in the order they were written; the
    // check on the first key depends on that.
    Json body = Json::parse(create_body(c, &h, &n));
    EXPECT_EQ(body["ExposedPorts"].dump(), R"({"80/tcp":{}})");
    EXPECT_EQ(body["Healthcheck"].dump(), R"({"Test":["CMD"],"Interval":5000000000,"Retries":3})");
    EXPECT_EQ(body["StopTimeout"], 10);
    EXPECT_EQ(body["HostConfig"]["PortBindings"].dump(),
              R"({"80/tcp":[{"HostIp":"127.0.0.1","HostPort":"8080"}]})");
    EXPECT_EQ(body["HostConfig"]["Dns"].dump(), R"(["1.1.1.1"])");
    EXPECT_EQ(body["HostConfig"]["Memory"], 268435456);
    EXPECT_EQ(body["HostConfig"]["PidsLimit"], 100);
    EXPECT_EQ(body["HostConfig"]["Mounts"].dump(),
              R"([{"Type":"tmpfs","Target":"/t","TmpfsOptions":{"Mode":1023}}])");
    EXPECT_EQ(body["HostConfig"]["Init"], true);
    EXPECT_EQ(body["NetworkingConfig"]["EndpointsConfig"]["mynet"]["IPAMConfig"].dump(),
              R"({"IPv4Address":"172.20.0.5"})");
    // Endpoint members that were never set are still written, as empty strings.
    EXPECT_EQ(body["NetworkingConfig"]["EndpointsConfig"]["mynet"]["Gateway"], "");
    EXPECT_EQ(body["NetworkingConfig"]["EndpointsConfig"]["mynet"]["MacAddress"], "");
    EXPECT_FALSE(body.contains("Shell"));       // omitempty
    EXPECT_EQ(body.begin().key(), "Hostname");  // configuration members first, at top level
}

TEST(RecordsJson, MapsAreRealGoMapsWrittenInKeyOrder) {
    Config c;
    c.Labels = Map<go::String>::make(record_types().string_map);
    for (const char* k : {"zeta", "alpha", "mid"})
        c.Labels.set(go::String::from(k), go::String::from(k));
    // Setting an existing key replaces its value, so the length stays 3 and "alpha" prints as
    // "first".
    c.Labels.set(go::String::from("alpha"), go::String::from("first"));
    EXPECT_EQ(go::map_type(c.Labels.map), record_types().string_map);
    EXPECT_EQ(c.Labels.len(), 3);
    EXPECT_EQ(to_json(c)["Labels"].dump(), R"({"alpha":"first","mid":"mid","zeta":"zeta"})");

    // Decoding makes maps of the installed descriptors.
    Config d;
    // Both members are JSON objects with empty values but need different map descriptors,
    // string_set for Volumes and port_set for ExposedPorts; the checks below would catch a mix-up.
    ASSERT_TRUE(
        from_json(Json::parse(R"({"Volumes":{"/data":{}},"ExposedPorts":{"53/udp":{}}})"), d).ok());
    EXPECT_EQ(go::map_type(d.Volumes.map), record_types().string_set);
    EXPECT_EQ(go::map_type(d.ExposedPorts.map), record_types().port_set);
    EXPECT_NE(d.Volumes.find("/data"), nullptr);
    // Looking up an absent key gives null, not a default entry.
    EXPECT_EQ(d.ExposedPorts.find("80/tcp"), nullptr);
}

TEST(RecordsJson, DecodesInspectAnswers) {
    // The input mixes an explicit null, an unknown key holding an array, and nested objects; the
    // unknown key must not make the decode fail.
    Json cfg =
        Json::parse(R"({"Image":"bb:1","Cmd":["sh","-c","x"],"Env":null,"Labels":{"a":"1","b":"2"},
        "ExposedPorts":{"80/tcp":{}},"StopTimeout":5,"Unknown":[1,2],"Healthcheck":{"Test":["NONE"]}})");
    Config c;
    ASSERT_TRUE(from_json(cfg, c).ok());
    EXPECT_EQ(c.Image.str(), "bb:1");
    ASSERT_EQ(c.Cmd.len, 3);
    EXPECT_EQ(c.Cmd[2].str(), "x");
    // A JSON null leaves the slice nil, so it would be written as null again and not as [].
    EXPECT_EQ(c.Env.ptr, nullptr);
    EXPECT_EQ(c.Labels.find("b")->str(), "2");
    EXPECT_NE(c.ExposedPorts.find("80/tcp"), nullptr);
    EXPECT_EQ(*c.StopTimeout, 5);
    EXPECT_EQ(c.Healthcheck->Test[0].str(), "NONE");

    Json hc =
        Json::parse(R"({"PortBindings":{"53/udp":[{"HostIp":"","HostPort":"5353"}]},"Dns":["::1"],
        "CpuShares":512,"ConsoleSize":[24,80],"RestartPolicy":{"Name":"on-failure","MaximumRetryCount":3}})");
    HostConfig h;
    ASSERT_TRUE(from_json(hc, h).ok());
    auto* b = h.PortBindings.find("53/udp");
    ASSERT_NE(b, nullptr);
    // An empty HostIp decodes without error into the zero address, which is_valid() reports as not
    // valid.
    EXPECT_FALSE((*b)[0].HostIp.is_valid());
    EXPECT_EQ((*b)[0].HostPort.str(), "5353");
    EXPECT_EQ(addr_string(h.DNS[0]), "::1");
    EXPECT_EQ(h.Resources.CPUShares, 512);
    EXPECT_EQ(h.ConsoleSize[1], 80u);
    EXPECT_EQ(h.RestartPolicy.Name.str(), "on-failure");

    Config bad;
    // The message must name the JSON kind found, the Go field path and the Go type wanted.
    auto st = from_json(Json::parse(R"({"Tty":"yes"})"), bad);
    ASSERT_FALSE(st.ok());
    EXPECT_EQ(
        st.error().message(),
        "json: cannot unmarshal string into Go struct field container.Config.Tty of type bool");
    HostConfig bad2;
    // -1 is a number but does not fit an unsigned 16-bit field. The path says container.Resources
    // although the key sits directly in HostConfig, because the field belongs to the embedded
    // struct.
    EXPECT_EQ(from_json(Json::parse(R"({"BlkioWeight":-1})"), bad2).error().message(),
              "json: cannot unmarshal number -1 into Go struct field "
              "container.Resources.BlkioWeight of type uint16");
}

TEST(RecordFields, TableMatchesTheLayout) {
    auto cf = config_fields();
    // A zero Config prints only 16 members, so the table also has to cover fields that are omitted
    // when empty.
    ASSERT_EQ(cf.size(), 24u);
    EXPECT_STREQ(cf[0].go_name, "Hostname");
    bool found = false;
    for (auto& f : cf) {
        if (std::string(f.go_name) == "Image") {
            found = true;
            EXPECT_EQ(f.offset, offsetof(Config, Image));
            EXPECT_STREQ(f.go_type, "string");
        }
        if (std::string(f.go_name) == "ExposedPorts") {
            EXPECT_STREQ(f.go_type, "network.PortSet");
        }
    }
    EXPECT_TRUE(found);
    auto hf = host_config_fields();
    for (auto& f : hf) {
        // The Go name and the JSON key differ in case here, so the table carries both.
        if (std::string(f.go_name) == "DNS") {
            EXPECT_STREQ(f.json, "Dns");
            EXPECT_STREQ(f.go_type, "[]netip.Addr");
        }
        // Resources is compared as one field at its own offset, although its members are written
        // inline in the JSON.
        if (std::string(f.go_name) == "Resources") {
            EXPECT_EQ(f.offset, offsetof(HostConfig, Resources));
        }
    }
    for (auto& [name, fields] : all_record_fields()) {
        std::size_t last = 0;
        for (auto& f : fields) {
            // Starting from 0 and allowing equality lets the first field sit at offset 0; a field
            // listed before one that precedes it in memory fails.
            EXPECT_GE(f.offset, last) << name << "." << f.go_name;  // Go order is memory order
            last = f.offset;
        }
    }
    // Go sizes on linux/amd64 for records whose every member is pinned.
    EXPECT_EQ(sizeof(PortBinding), 40u);
    // A 16-byte string header followed by an 8-byte int.
    EXPECT_EQ(sizeof(RestartPolicy), 24u);
    // Sixteen address bytes and an 8-byte zone handle; adding the 16-byte HostPort string gives
    // the 40 bytes of PortBinding.
    EXPECT_EQ(sizeof(NetipAddr), 24u);
}

}  // namespace
}  // namespace corvane::tools::docker
