// The field tables of the Docker records for the script bindings, made from
// the same member lists as the JSON codec.
#include "tools/docker/records.h"

#include "tools/docker/records_fields.h"

namespace corvane::tools::docker {

namespace {

// Builds the field table by visiting a zero T and taking each member's address minus the start of
// the object as its offset. The visitor gets each member by reference, so the subtraction measures
// real storage. An embedded struct yields a single row with kEmbedded, and its own rows, made
// separately, have offsets from its own start.
template <typename T>
std::vector<FieldInfo> fields_of() {
    std::vector<FieldInfo> out;
    T zero{};
    const char* base = reinterpret_cast<const char*>(&zero);
    Fields<T>::visit(zero, [&](const char* name, const char* json, const char* type, const auto& m,
                               unsigned flags) {
        // The three text pointers are stored uncopied, which works because the visit functions
        // pass string literals.
        out.push_back(FieldInfo{name, json, type,
                                static_cast<std::size_t>(reinterpret_cast<const char*>(&m) - base),
                                flags});
    });
    return out;
}

template <typename T>
std::pair<std::string, std::vector<FieldInfo>> entry() {
    return {Fields<T>::go_name, fields_of<T>()};
}

}  // namespace

std::vector<FieldInfo> config_fields() { return fields_of<Config>(); }
std::vector<FieldInfo> host_config_fields() { return fields_of<HostConfig>(); }
std::vector<FieldInfo> networking_config_fields() { return fields_of<NetworkingConfig>(); }

// This list is kept by hand: a new Fields specialisation reaches callers of this function only
// once it gets an entry here.
std::vector<std::pair<std::string, std::vector<FieldInfo>>> all_record_fields() {
    return {entry<Config>(),           entry<HealthConfig>(),
            entry<HostConfig>(),       entry<Resources>(),
            entry<LogConfig>(),        entry<RestartPolicy>(),
            entry<WeightDevice>(),     entry<ThrottleDevice>(),
            entry<DeviceMapping>(),    entry<DeviceRequest>(),
            entry<Ulimit>(),           entry<Mount>(),
            entry<BindOptions>(),      entry<VolumeOptions>(),
            entry<MountDriver>(),      entry<ImageOptions>(),
            entry<TmpfsOptions>(),     entry<ClusterOptions>(),
            entry<PortBinding>(),      entry<NetworkingConfig>(),
            entry<EndpointSettings>(), entry<EndpointIPAMConfig>()};
}

}  // namespace corvane::tools::docker
