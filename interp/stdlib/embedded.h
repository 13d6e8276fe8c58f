// Standard-library packages written in Go and embedded in the binary.
//
// Generic packages (cmp, slices, maps, iter) and packages that are plain Go
// over other packages (sort, container/*, encoding/hex, net/url, ...) live
// as Go source in interp/stdlib/gosrc/<import path>/*.go. gen_embedded.sh
// copies them into a table compiled into the binary, which the
// interpreter's source importer reads on the first import of such a path:
//
//   if (goi::stdlib::has_embedded_package(path))
//       for (auto& [name, text] : goi::stdlib::embedded_package_files(path))
//           parse_file(arena, name, text, diags);   // then check and compile
//
// The table is built once and never changes, so any thread may read it.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace goi::stdlib {

// Every embedded file, keyed by its path below gosrc ("sort/sort.go",
// "container/list/list.go"), in byte order of the keys. The texts are the
// binary's own constant data: nothing is copied at start-up.
const std::map<std::string_view, std::string_view, std::less<>>& embedded_sources();

// Whether import_path ("sort", "container/list") names an embedded package,
// i.e. some embedded file lies directly in that folder.
bool has_embedded_package(std::string_view import_path);

// The files of one embedded package as {file path, source text}, the path as
// in embedded_sources() ("container/list/list.go"); empty when there is no
// such package. The views point into the table and stay valid for good.
std::vector<std::pair<std::string_view, std::string_view>> embedded_package_files(
    std::string_view import_path);

}  // namespace goi::stdlib
