// Strict reading of a job's go.mod file, the way the go command reads the
// go.mod of a main module: every directive the go command writes (module,
// go, toolchain, godebug, require, exclude, replace, retract, tool, ignore)
// in line and block form, // comments, and paths in Go string quotes
// ("..." or `...`). An unknown directive or a malformed line is an error
// that names the file and the line:
//
//   go.mod:3: unknown directive: modul
//   go.mod:5:2: require example.com/x: version "1.2" invalid: must be of the form v1.2.3
//
// Several faulty lines give one error whose message has one line per fault.
//
//   goi::Result<std::string> module = read_module_path("../myjob");
//   // the module path, checked by check_module_path, or the error to record
//
// All functions are pure or read only the named file; call them from any
// thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "interp/base/result.h"

namespace corvane::job {

// A parsed go.mod file. Paths are unquoted; versions are canonical.
struct GoMod {
    struct Version {
        std::string path;
        std::string version;  // empty for a replacement directory
    };
    struct Replace {
        Version old_module;  // old_module.version empty: every version
        Version new_module;  // new_module.version empty: a directory path
    };
    struct Interval {
        std::string low;
        std::string high;
    };
    struct Godebug {
        std::string key;
        std::string value;
    };

    bool has_module = false;
    std::string module;  // the module directive's path
    int module_line = 0;
    std::string go;         // "" when there is no go directive
    std::string toolchain;  // "" when there is no toolchain directive
    std::vector<Godebug> godebug;
    std::vector<Version> require;
    std::vector<Version> exclude;
    std::vector<Replace> replace;
    std::vector<Interval> retract;
    std::vector<std::string> tool;
    std::vector<std::string> ignore;
};

// Parses data as the go.mod of a main module; file_name ("go.mod") heads
// every message. A file without a module directive parses (has_module is
// false).
goi::Result<GoMod> parse_go_mod(std::string_view file_name, std::string_view data);

// Refuses a module path that would stage the source outside the workspace or
// nowhere: empty or "." once cleaned, absolute, with a ".." element, or
// holding a NUL or a backslash. The message names the path in Go quotes:
//   invalid module path "../x": it has a ".." element
goi::Status check_module_path(std::string_view path);

// Reads source_dir/go.mod and returns its module path. Errors, in the order
// checked: the read error as Go's os package words it ("open
// ../myjob/go.mod: no such file or directory"), the parse error, "go.mod:
// missing module directive", and check_module_path's refusal prefixed with
// the file and line ("go.mod:1: invalid module path ...").
goi::Result<std::string> read_module_path(const std::string& source_dir);

// s in Go's double-quoted string syntax (fmt's %q).
std::string go_quote(std::string_view s);

}  // namespace corvane::job
