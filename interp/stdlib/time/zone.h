// time.Location: a named set of zones (abbreviation, offset east of UTC,
// daylight flag) and the instants at which the zone in effect changes,
// read from the system's zone database (/usr/share/zoneinfo, TZif files)
// with the trailing POSIX TZ rule for instants past the last transition.
//
// Locations are made once and never freed: a Time holds a plain pointer to
// one, and LoadLocation returns the same Location for the same name.
// Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace goi::stdlib::time {

struct Zone {
    std::string name;  // "CEST"
    int offset = 0;    // seconds east of UTC
    bool dst = false;
};

struct Transition {
    std::int64_t when = 0;  // Unix seconds at which zones[index] begins
    int index = 0;
};

struct Location {
    std::string name;
    std::vector<Zone> zones;
    std::vector<Transition> tx;
    std::string extend;  // the TZ rule after the last transition ("CET-1CEST,M3.5.0,M10.5.0/3")
};

// What is in effect at one instant.
struct ZoneAt {
    std::string_view name;
    int offset = 0;
    std::int64_t start = INT64_MIN;  // Unix seconds: [start, end) the same zone holds
    std::int64_t end = INT64_MAX;
    bool dst = false;
};

// time.UTC and time.Local. A Time's null location means UTC.
const Location* utc();
const Location* local();

// time.LoadLocation: "" and "UTC" are UTC, "Local" is Local; otherwise a
// file of the zone database (ZONEINFO overrides the folder, as in Go).
// Error texts are Go's: "unknown time zone Mars/Olympus", "time: invalid
// location name".
struct LoadedLocation {
    const Location* loc = nullptr;
    std::string error;
};
LoadedLocation load_location(std::string_view name);

// time.FixedZone: a location with one zone (one per name and offset).
const Location* fixed_zone(std::string_view name, int offset);

// The zone of loc (null: UTC) at Unix second sec.
ZoneAt lookup(const Location* loc, std::int64_t sec);

// The offset of the zone named name in loc in effect around sec (for
// parsing "MST" against a location); false when loc has no such zone.
bool lookup_name(const Location* loc, std::string_view name, std::int64_t sec, int* offset);

// A location from TZif data (the bytes of a zoneinfo file); false when the
// data are malformed.
bool parse_tzif(std::string_view data, Location* out);

// Location.String.
inline std::string_view location_name(const Location* loc) { return loc ? std::string_view(loc->name) : "UTC"; }

}  // namespace goi::stdlib::time
