// The Docker Engine API records (version 1.53 schema) in Go memory layout:
// the container configuration, the host configuration (with its embedded
// resources), the networking configuration and what they hold. A script
// reads and writes their members directly through the bindings, so each
// struct has exactly the Go fields, in Go order, with Go types:
//
//   string -> go::String, []T -> go::Slice<T>, map[K]V -> Map<V>,
//   *T -> T* (on the Go heap), int/int64/time.Duration -> go::Int,
//   netip.Addr -> NetipAddr, net.HardwareAddr -> HardwareAddr.
//
// Named string types (container.NetworkMode, network.Port, ...) are
// go::String underneath. Every record is allocated with make_zero<T>(): the
// zero value is the Go zero value. Fields<T>::visit lists each record's
// members once (Go name, JSON key, Go type, flags); the JSON codec and the
// field table for the bindings (record_fields) are made from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/docker/go_values.h"

namespace corvane::tools::docker {

using go::Int;
using go::Slice;
using go::String;

struct HealthConfig {
    Slice<String> Test;
    Int Interval = 0;       // time.Duration
    Int Timeout = 0;        // time.Duration
    Int StartPeriod = 0;    // time.Duration
    Int StartInterval = 0;  // time.Duration
    Int Retries = 0;
};

struct Config {
    String Hostname;
    String Domainname;
    String User;
    bool AttachStdin = false;
    bool AttachStdout = false;
    bool AttachStderr = false;
    Map<Empty> ExposedPorts;  // network.PortSet: keys are "8080/tcp"
    bool Tty = false;
    bool OpenStdin = false;
    bool StdinOnce = false;
    Slice<String> Env;
    Slice<String> Cmd;
    HealthConfig* Healthcheck = nullptr;
    bool ArgsEscaped = false;
    String Image;
    Map<Empty> Volumes;
    String WorkingDir;
    Slice<String> Entrypoint;
    bool NetworkDisabled = false;
    Slice<String> OnBuild;
    Map<String> Labels;
    String StopSignal;
    Int* StopTimeout = nullptr;
    Slice<String> Shell;
};

struct LogConfig {
    String Type;
    Map<String> Config;
};

struct RestartPolicy {
    String Name;  // container.RestartPolicyMode
    Int MaximumRetryCount = 0;
};

struct WeightDevice {
    String Path;
    std::uint16_t Weight = 0;
};

struct ThrottleDevice {
    String Path;
    std::uint64_t Rate = 0;
};

struct DeviceMapping {
    String PathOnHost;
    String PathInContainer;
    String CgroupPermissions;
};

struct DeviceRequest {
    String Driver;
    Int Count = 0;
    Slice<String> DeviceIDs;
    Slice<Slice<String>> Capabilities;
    Map<String> Options;
};

struct Ulimit {
    String Name;
    Int Hard = 0;
    Int Soft = 0;
};

struct Resources {
    Int CPUShares = 0;
    Int Memory = 0;
    Int NanoCPUs = 0;
    String CgroupParent;
    std::uint16_t BlkioWeight = 0;
    Slice<WeightDevice*> BlkioWeightDevice;
    Slice<ThrottleDevice*> BlkioDeviceReadBps;
    Slice<ThrottleDevice*> BlkioDeviceWriteBps;
    Slice<ThrottleDevice*> BlkioDeviceReadIOps;
    Slice<ThrottleDevice*> BlkioDeviceWriteIOps;
    Int CPUPeriod = 0;
    Int CPUQuota = 0;
    Int CPURealtimePeriod = 0;
    Int CPURealtimeRuntime = 0;
    String CpusetCpus;
    String CpusetMems;
    Slice<DeviceMapping> Devices;
    Slice<String> DeviceCgroupRules;
    Slice<DeviceRequest> DeviceRequests;
    Int MemoryReservation = 0;
    Int MemorySwap = 0;
    Int* MemorySwappiness = nullptr;
    bool* OomKillDisable = nullptr;
    Int* PidsLimit = nullptr;
    Slice<Ulimit*> Ulimits;
    Int CPUCount = 0;
    Int CPUPercent = 0;
    std::uint64_t IOMaximumIOps = 0;
    std::uint64_t IOMaximumBandwidth = 0;
};

struct BindOptions {
    String Propagation;  // mount.Propagation
    bool NonRecursive = false;
    bool CreateMountpoint = false;
    bool ReadOnlyNonRecursive = false;
    bool ReadOnlyForceRecursive = false;
};

struct MountDriver {
    String Name;
    Map<String> Options;
};

struct VolumeOptions {
    bool NoCopy = false;
    Map<String> Labels;
    String Subpath;
    MountDriver* DriverConfig = nullptr;
};

struct ImageOptions {
    String Subpath;
};

struct TmpfsOptions {
    Int SizeBytes = 0;
    std::uint32_t Mode = 0;  // os.FileMode
    Slice<Slice<String>> Options;
};

struct ClusterOptions {
    char unused_ = 0;  // Go's empty struct; C++ needs a byte
};

struct Mount {
    String Type;  // mount.Type
    String Source;
    String Target;
    bool ReadOnly = false;
    String Consistency;  // mount.Consistency
    docker::BindOptions* BindOptions = nullptr;
    docker::VolumeOptions* VolumeOptions = nullptr;
    docker::ImageOptions* ImageOptions = nullptr;
    docker::TmpfsOptions* TmpfsOptions = nullptr;
    docker::ClusterOptions* ClusterOptions = nullptr;
};

// One host binding of a published port. The Go field is named HostIp as in
// the API's JSON.
struct PortBinding {
    NetipAddr HostIp;
    String HostPort;
};

struct HostConfig {
    Slice<String> Binds;
    String ContainerIDFile;
    docker::LogConfig LogConfig;
    String NetworkMode;                    // container.NetworkMode
    Map<Slice<PortBinding>> PortBindings;  // network.PortMap
    docker::RestartPolicy RestartPolicy;
    bool AutoRemove = false;
    String VolumeDriver;
    Slice<String> VolumesFrom;
    go::Uint ConsoleSize[2] = {0, 0};
    Map<String> Annotations;
    Slice<String> CapAdd;
    Slice<String> CapDrop;
    String CgroupnsMode;  // container.CgroupnsMode
    Slice<NetipAddr> DNS;
    Slice<String> DNSOptions;
    Slice<String> DNSSearch;
    Slice<String> ExtraHosts;
    Slice<String> GroupAdd;
    String IpcMode;  // container.IpcMode
    String Cgroup;   // container.CgroupSpec
    Slice<String> Links;
    Int OomScoreAdj = 0;
    String PidMode;  // container.PidMode
    bool Privileged = false;
    bool PublishAllPorts = false;
    bool ReadonlyRootfs = false;
    Slice<String> SecurityOpt;
    Map<String> StorageOpt;
    Map<String> Tmpfs;
    String UTSMode;     // container.UTSMode
    String UsernsMode;  // container.UsernsMode
    Int ShmSize = 0;
    Map<String> Sysctls;
    String Runtime;
    String Isolation;             // container.Isolation
    docker::Resources Resources;  // embedded: its fields are inline in JSON
    Slice<Mount> Mounts;
    Slice<String> MaskedPaths;
    Slice<String> ReadonlyPaths;
    bool* Init = nullptr;
};

struct EndpointIPAMConfig {
    NetipAddr IPv4Address;
    NetipAddr IPv6Address;
    Slice<NetipAddr> LinkLocalIPs;
};

struct EndpointSettings {
    EndpointIPAMConfig* IPAMConfig = nullptr;
    Slice<String> Links;
    Slice<String> Aliases;
    Map<String> DriverOpts;
    Int GwPriority = 0;
    String NetworkID;
    String EndpointID;
    NetipAddr Gateway;
    NetipAddr IPAddress;
    HardwareAddr MacAddress;
    Int IPPrefixLen = 0;
    NetipAddr IPv6Gateway;
    NetipAddr GlobalIPv6Address;
    Int GlobalIPv6PrefixLen = 0;
    Slice<String> DNSNames;
};

struct NetworkingConfig {
    Map<EndpointSettings*> EndpointsConfig;
};

// Field flags of Fields<T>::visit.
enum FieldFlag : unsigned {
    kOmitEmpty = 1,  // json:",omitempty"
    kEmbedded = 2,   // embedded struct: members inline in JSON
    kOmitZero = 4,   // json:",omitzero"
};

template <typename T>
struct Fields;  // specialised per record in records_fields.h

// One member of a record as the bindings register it.
struct FieldInfo {
    const char* go_name;  // the script-visible field name
    const char* json;     // the API's JSON key
    const char* go_type;  // the Go type scripts see
    std::size_t offset;   // byte offset in the Go layout
    unsigned flags;
};

// The members of each record, in Go order (for the script bindings).
std::vector<FieldInfo> config_fields();
std::vector<FieldInfo> host_config_fields();
std::vector<FieldInfo> networking_config_fields();
// Every record type by Go name ("container.Config", "network.PortBinding",
// ...) with its members.
std::vector<std::pair<std::string, std::vector<FieldInfo>>> all_record_fields();

}  // namespace corvane::tools::docker
