// The single list of each Docker record's members: Go name, JSON key, Go
// type and flags, in Go field order. Fields<T>::visit(r, v) calls
// v(go_name, json_key, go_type, member, flags) for each member; R is T or
// const T. Only the record code includes this header.
#pragma once

#include "tools/docker/records.h"

namespace corvane::tools::docker {

// F: JSON key equals the Go name; FJ: renamed key; FO: omitempty.
#define CV_F(name, type) v(#name, #name, type, r.name, 0u)
// For a member whose JSON key is spelled differently. CV_FJ(CPUShares, "CpuShares", "int64")
// becomes v("CPUShares", "CpuShares", "int64", r.CPUShares, 0u). The macros refer to r and v
// directly, so they work only where parameters of those names are in scope.
#define CV_FJ(name, json, type) v(#name, json, type, r.name, 0u)
// The flag matters to the encoder, which leaves out an empty member; the decoder treats flagged
// and unflagged members alike.
#define CV_FO(name, type) v(#name, #name, type, r.name, kOmitEmpty)

// With omitempty on each member, a zero record encodes as {}. The durations are plain integers in
// nanoseconds, as in Go, so 30 seconds is written as 30000000000.
template <>
struct Fields<HealthConfig> {
    // The JSON codec recognises a record by the presence of go_name, so each specialisation must
    // define it. It also names the record in decoding errors.
    static constexpr const char* go_name = "container.HealthConfig";
    // R is const when encoding and mutable when decoding, so one list serves both. V must accept a
    // different member type at each call, which is why the visitors are generic lambdas.
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_FO(Test, "[]string");
        CV_FO(Interval, "time.Duration");
        CV_FO(Timeout, "time.Duration");
        CV_FO(StartPeriod, "time.Duration");
        CV_FO(StartInterval, "time.Duration");
        CV_FO(Retries, "int");
    }
};

template <>
struct Fields<Config> {
    static constexpr const char* go_name = "container.Config";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(Hostname, "string");
        CV_F(Domainname, "string");
        CV_F(User, "string");
        CV_F(AttachStdin, "bool");
        CV_F(AttachStdout, "bool");
        CV_F(AttachStderr, "bool");
        // When decoding, this type text goes to map_type_for to find the map descriptor, so it
        // must be a spelling that function knows; otherwise decoding a non-null object fails with
        // "no map type for".
        CV_FO(ExposedPorts, "network.PortSet");
        CV_F(Tty, "bool");
        CV_F(OpenStdin, "bool");
        CV_F(StdinOnce, "bool");
        // Without omitempty a nil slice is written as null and an empty, non-nil one as [], so the
        // two stay distinct in the request.
        CV_F(Env, "[]string");
        CV_F(Cmd, "[]string");
        // Omission depends on the pointer alone: null leaves the key out, while a pointer to a
        // zero HealthConfig writes "Healthcheck":{}.
        CV_FO(Healthcheck, "*container.HealthConfig");
        CV_FO(ArgsEscaped, "bool");
        CV_F(Image, "string");
        // Has the same C++ type as ExposedPorts but a different type text, because the Go map
        // types differ. Only the text tells them apart.
        CV_F(Volumes, "map[string]struct{}");
        CV_F(WorkingDir, "string");
        CV_F(Entrypoint, "[]string");
        CV_FO(NetworkDisabled, "bool");
        CV_FO(OnBuild, "[]string");
        CV_F(Labels, "map[string]string");
        CV_FO(StopSignal, "string");
        // The pointer separates "not set" from zero: null is omitted, a pointer to 0 is written as
        // 0.
        CV_FO(StopTimeout, "*int");
        CV_FO(Shell, "[]string");
    }
};

template <>
struct Fields<LogConfig> {
    static constexpr const char* go_name = "container.LogConfig";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(Type, "string");
        CV_F(Config, "map[string]string");
    }
};

// HostConfig holds this by value, so it is always written there; the zero value gives
// {"Name":"","MaximumRetryCount":0}.
template <>
struct Fields<RestartPolicy> {
    static constexpr const char* go_name = "container.RestartPolicy";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(Name, "container.RestartPolicyMode");
        CV_F(MaximumRetryCount, "int");
    }
};

// Resources refers to these through a slice of pointers, so a null element encodes as null rather
// than as an empty object.
template <>
struct Fields<WeightDevice> {
    static constexpr const char* go_name = "blkiodev.WeightDevice";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(Path, "string");
        CV_F(Weight, "uint16");
    }
};

template <>
struct Fields<ThrottleDevice> {
    static constexpr const char* go_name = "blkiodev.ThrottleDevice";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(Path, "string");
        // The member is unsigned, so the decoder reports a negative number as a type mismatch.
        CV_F(Rate, "uint64");
    }
};

template <>
struct Fields<DeviceMapping> {
    static constexpr const char* go_name = "container.DeviceMapping";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(PathOnHost, "string");
        CV_F(PathInContainer, "string");
        CV_F(CgroupPermissions, "string");
    }
};

template <>
struct Fields<DeviceRequest> {
    static constexpr const char* go_name = "container.DeviceRequest";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(Driver, "string");
        CV_F(Count, "int");
        CV_F(DeviceIDs, "[]string");
        // The codec recurses through both slice levels, so [["gpu"]] is one inner list with one
        // string, and a nil inner list becomes null.
        CV_F(Capabilities, "[][]string");
        CV_F(Options, "map[string]string");
    }
};

template <>
struct Fields<Ulimit> {
    static constexpr const char* go_name = "container.Ulimit";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(Name, "string");
        CV_F(Hard, "int64");
        CV_F(Soft, "int64");
    }
};

// Embedded in HostConfig: the encoder copies these keys into the HostConfig object itself. A key
// added here must therefore differ from HostConfig's own keys, or one value would overwrite the
// other.
template <>
struct Fields<Resources> {
    static constexpr const char* go_name = "container.Resources";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        // The decoder looks up the exact JSON key, so input must say CpuShares, whereas a type
        // error names the Go field, container.Resources.CPUShares.
        CV_FJ(CPUShares, "CpuShares", "int64");
        CV_F(Memory, "int64");
        CV_FJ(NanoCPUs, "NanoCpus", "int64");
        CV_F(CgroupParent, "string");
        CV_F(BlkioWeight, "uint16");
        CV_F(BlkioWeightDevice, "[]*blkiodev.WeightDevice");
        CV_F(BlkioDeviceReadBps, "[]*blkiodev.ThrottleDevice");
        CV_F(BlkioDeviceWriteBps, "[]*blkiodev.ThrottleDevice");
        CV_F(BlkioDeviceReadIOps, "[]*blkiodev.ThrottleDevice");
        CV_F(BlkioDeviceWriteIOps, "[]*blkiodev.ThrottleDevice");
        CV_FJ(CPUPeriod, "CpuPeriod", "int64");
        CV_FJ(CPUQuota, "CpuQuota", "int64");
        CV_FJ(CPURealtimePeriod, "CpuRealtimePeriod", "int64");
        CV_FJ(CPURealtimeRuntime, "CpuRealtimeRuntime", "int64");
        CV_F(CpusetCpus, "string");
        CV_F(CpusetMems, "string");
        CV_F(Devices, "[]container.DeviceMapping");
        CV_F(DeviceCgroupRules, "[]string");
        CV_F(DeviceRequests, "[]container.DeviceRequest");
        CV_F(MemoryReservation, "int64");
        CV_F(MemorySwap, "int64");
        // A null pointer is written as null and a pointer to 0 as 0, so an explicit zero is not
        // confused with an unset value.
        CV_F(MemorySwappiness, "*int64");
        CV_F(OomKillDisable, "*bool");
        CV_F(PidsLimit, "*int64");
        CV_F(Ulimits, "[]*container.Ulimit");
        CV_FJ(CPUCount, "CpuCount", "int64");
        CV_FJ(CPUPercent, "CpuPercent", "int64");
        CV_F(IOMaximumIOps, "uint64");
        CV_F(IOMaximumBandwidth, "uint64");
    }
};

// A zero value encodes as {}, but a Mount whose BindOptions pointer is set still writes that empty
// object.
template <>
struct Fields<BindOptions> {
    static constexpr const char* go_name = "mount.BindOptions";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_FO(Propagation, "mount.Propagation");
        CV_FO(NonRecursive, "bool");
        CV_FO(CreateMountpoint, "bool");
        CV_FO(ReadOnlyNonRecursive, "bool");
        CV_FO(ReadOnlyForceRecursive, "bool");
    }
};

template <>
struct Fields<MountDriver> {
    // The Go name is mount.Driver although the C++ struct is MountDriver; the DriverConfig entry
    // of VolumeOptions uses the same Go spelling, and the two must agree.
    static constexpr const char* go_name = "mount.Driver";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_FO(Name, "string");
        CV_FO(Options, "map[string]string");
    }
};

template <>
struct Fields<VolumeOptions> {
    static constexpr const char* go_name = "mount.VolumeOptions";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_FO(NoCopy, "bool");
        CV_FO(Labels, "map[string]string");
        CV_FO(Subpath, "string");
        CV_FO(DriverConfig, "*mount.Driver");
    }
};

template <>
struct Fields<ImageOptions> {
    static constexpr const char* go_name = "mount.ImageOptions";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_FO(Subpath, "string");
    }
};

template <>
struct Fields<TmpfsOptions> {
    static constexpr const char* go_name = "mount.TmpfsOptions";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_FO(SizeBytes, "int64");
        // Written as an ordinary decimal number: octal 0755 appears as 493 in the JSON.
        CV_FO(Mode, "os.FileMode");
        CV_FO(Options, "[][]string");
    }
};

// The struct's single byte is a C++ necessity and not a Go field, so nothing is visited. The
// record encodes as {}, its field table is empty, and decoding still requires a JSON object or
// null.
template <>
struct Fields<ClusterOptions> {
    static constexpr const char* go_name = "mount.ClusterOptions";
    template <typename R, typename V>
    static void visit(R&, V&&) {}
};

// Several members share their name with their type, which is harmless here because the macros
// reach them through r. Each is omitempty, so a mount carries just the keys that were set, and an
// option block appears when its pointer is non-null.
template <>
struct Fields<Mount> {
    static constexpr const char* go_name = "mount.Mount";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_FO(Type, "mount.Type");
        CV_FO(Source, "string");
        CV_FO(Target, "string");
        CV_FO(ReadOnly, "bool");
        CV_FO(Consistency, "mount.Consistency");
        CV_FO(BindOptions, "*mount.BindOptions");
        CV_FO(VolumeOptions, "*mount.VolumeOptions");
        CV_FO(ImageOptions, "*mount.ImageOptions");
        CV_FO(TmpfsOptions, "*mount.TmpfsOptions");
        CV_FO(ClusterOptions, "*mount.ClusterOptions");
    }
};

template <>
struct Fields<PortBinding> {
    static constexpr const char* go_name = "network.PortBinding";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        // Has no omitzero flag, so the key is written even for an unset address. On input an empty
        // string gives the zero address.
        CV_F(HostIp, "netip.Addr");
        CV_F(HostPort, "string");
    }
};

template <>
struct Fields<HostConfig> {
    static constexpr const char* go_name = "container.HostConfig";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(Binds, "[]string");
        CV_F(ContainerIDFile, "string");
        CV_F(LogConfig, "container.LogConfig");
        CV_F(NetworkMode, "container.NetworkMode");
        // Each key such as "80/tcp" maps to a list of bindings; a nil list is written as null, an
        // empty one as [].
        CV_F(PortBindings, "network.PortMap");
        CV_F(RestartPolicy, "container.RestartPolicy");
        CV_F(AutoRemove, "bool");
        CV_F(VolumeDriver, "string");
        CV_F(VolumesFrom, "[]string");
        // The codec handles this fixed array by its exact C++ type; the zero value is written as
        // [0,0].
        CV_F(ConsoleSize, "[2]uint");
        CV_FO(Annotations, "map[string]string");
        CV_F(CapAdd, "[]string");
        CV_F(CapDrop, "[]string");
        CV_F(CgroupnsMode, "container.CgroupnsMode");
        // The Go names spell DNS in capitals while the JSON keys use Dns; the next two entries
        // follow the same pattern.
        CV_FJ(DNS, "Dns", "[]netip.Addr");
        CV_FJ(DNSOptions, "DnsOptions", "[]string");
        CV_FJ(DNSSearch, "DnsSearch", "[]string");
        CV_F(ExtraHosts, "[]string");
        CV_F(GroupAdd, "[]string");
        CV_F(IpcMode, "container.IpcMode");
        CV_F(Cgroup, "container.CgroupSpec");
        CV_F(Links, "[]string");
        CV_F(OomScoreAdj, "int");
        CV_F(PidMode, "container.PidMode");
        CV_F(Privileged, "bool");
        CV_F(PublishAllPorts, "bool");
        CV_F(ReadonlyRootfs, "bool");
        CV_F(SecurityOpt, "[]string");
        CV_FO(StorageOpt, "map[string]string");
        CV_FO(Tmpfs, "map[string]string");
        CV_F(UTSMode, "container.UTSMode");
        CV_F(UsernsMode, "container.UsernsMode");
        CV_F(ShmSize, "int64");
        CV_FO(Sysctls, "map[string]string");
        CV_FO(Runtime, "string");
        CV_F(Isolation, "container.Isolation");
        // Written out because the macros cannot pass kEmbedded. The codec never uses the key
        // "Resources": the encoder merges the inner keys and the decoder hands the whole
        // HostConfig object on to Resources.
        v("Resources", "Resources", "container.Resources", r.Resources, kEmbedded);
        CV_FO(Mounts, "[]mount.Mount");
        CV_F(MaskedPaths, "[]string");
        CV_F(ReadonlyPaths, "[]string");
        // Three states: null is omitted, while false and true are both written, since the omission
        // test looks at the pointer and not at the bool behind it.
        CV_FO(Init, "*bool");
    }
};

template <>
struct Fields<EndpointIPAMConfig> {
    static constexpr const char* go_name = "network.EndpointIPAMConfig";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        // Written out because the macros have no form for kOmitZero. The encoder drops the key
        // when is_valid() is false; kOmitEmpty would have no effect on an address.
        v("IPv4Address", "IPv4Address", "netip.Addr", r.IPv4Address, kOmitZero);
        v("IPv6Address", "IPv6Address", "netip.Addr", r.IPv6Address, kOmitZero);
        CV_FO(LinkLocalIPs, "[]netip.Addr");
    }
};

// No member has an omission flag, so each key is present even in a zero record: nil slices, a nil
// map and a null IPAMConfig appear as null, numbers as 0.
template <>
struct Fields<EndpointSettings> {
    static constexpr const char* go_name = "network.EndpointSettings";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        CV_F(IPAMConfig, "*network.EndpointIPAMConfig");
        CV_F(Links, "[]string");
        CV_F(Aliases, "[]string");
        CV_F(DriverOpts, "map[string]string");
        CV_F(GwPriority, "int");
        CV_F(NetworkID, "string");
        CV_F(EndpointID, "string");
        CV_F(Gateway, "netip.Addr");
        CV_F(IPAddress, "netip.Addr");
        // The codec writes this as colon-separated hex text, not as an array of byte values.
        CV_F(MacAddress, "network.HardwareAddr");
        CV_F(IPPrefixLen, "int");
        CV_F(IPv6Gateway, "netip.Addr");
        CV_F(GlobalIPv6Address, "netip.Addr");
        CV_F(GlobalIPv6PrefixLen, "int");
        CV_F(DNSNames, "[]string");
    }
};

template <>
struct Fields<NetworkingConfig> {
    static constexpr const char* go_name = "network.NetworkingConfig";
    template <typename R, typename V>
    static void visit(R& r, V&& v) {
        // The type text must match a name map_type_for knows. Values are pointers, so a network
        // name may map to null.
        CV_F(EndpointsConfig, "map[string]*network.EndpointSettings");
    }
};

#undef CV_F
#undef CV_FJ
#undef CV_FO

}  // namespace corvane::tools::docker
