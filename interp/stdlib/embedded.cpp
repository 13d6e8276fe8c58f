// Lookups over the table of embedded Go sources (embedded_sources.cpp).
#include "interp/stdlib/embedded.h"

namespace goi::stdlib {

namespace {

// Whether file (a key of the table) lies directly in folder import_path.
bool in_package(std::string_view file, std::string_view import_path) {
    if (file.size() <= import_path.size() + 1 || !file.starts_with(import_path) ||
        file[import_path.size()] != '/')
        return false;
    return file.substr(import_path.size() + 1).find('/') == std::string_view::npos;
}

}  // namespace

bool has_embedded_package(std::string_view import_path) {
    return !embedded_package_files(import_path).empty();
}

std::vector<std::pair<std::string_view, std::string_view>> embedded_package_files(
    std::string_view import_path) {
    std::vector<std::pair<std::string_view, std::string_view>> files;
    if (import_path.empty()) return files;
    const auto& table = embedded_sources();
    // Keys are sorted, so the package's files follow its folder prefix.
    std::string prefix(import_path);
    prefix += '/';
    for (auto it = table.lower_bound(prefix); it != table.end() && it->first.starts_with(prefix); ++it)
        if (in_package(it->first, import_path)) files.emplace_back(it->first, it->second);
    return files;
}

}  // namespace goi::stdlib
