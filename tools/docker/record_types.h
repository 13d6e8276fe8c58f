// The run-time type descriptors of the Go maps inside the Docker records.
// Built here for the toolbox's own use; the script bindings install the
// checker's descriptors for the same types with set_record_types, so that a
// map a script reads from a record has the type the script names.
#pragma once

#include "interp/runtime/type.h"

namespace corvane::tools::docker {

struct RecordTypes {
    const go::Type* string_map = nullptr;  // map[string]string
    const go::Type* string_set = nullptr;  // map[string]struct{}
    const go::Type* port_set = nullptr;    // network.PortSet = map[network.Port]struct{}
    const go::Type* port_map = nullptr;  // network.PortMap = map[network.Port][]network.PortBinding
    const go::Type* endpoints = nullptr;  // map[string]*network.EndpointSettings
};

// The descriptors in use (the toolbox's own until replaced).
const RecordTypes& record_types();

// Replaces the descriptors; call once at start-up, before any record is
// made. Each must be a Kind::Map type with a string-kind key and the value
// layout named above.
void set_record_types(const RecordTypes& types);

// The map descriptor for a record member's Go type text ("map[string]string",
// "network.PortSet", ...), or nullptr when the text names no map.
const go::Type* map_type_for(const char* go_type);

}  // namespace corvane::tools::docker
