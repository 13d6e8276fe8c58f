// goi check FILE.go...|DIR: type-checks a main package with the standard
// library's host packages and prints every error as file:line:col: message;
// exit status 1 when there is any, 0 otherwise. A directory is checked as
// its go.mod's module, so the module's own packages resolve.
//
// goi check -root ROOT IMPORTPATH...: checks packages from source under
// ROOT/src, host packages left out (the type-checking benchmark checks Go's
// own standard library this way).
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "interp/bind/importer.h"
#include "interp/stdlib/exec/bind.h"
#include "interp/symbols.h"
#include "interp/syntax/parser.h"
#include "interp/types/checker.h"

int check_command(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: goi check FILE.go...|DIR\n", stderr);
        return 2;
    }
    if (argc >= 4 && std::string(argv[2]) == "-root") {
        goi::types::TypeContext ctx;
        goi::types::CheckOptions opts;
        opts.package_root = argv[3];
        goi::types::Checker checker(ctx, opts);
        goi::syntax::Diagnostics diags;
        for (int i = 4; i < argc; ++i) checker.import_package(argv[i], diags);
        if (diags.empty()) return 0;
        std::fputs(diags.text().c_str(), stderr);
        return 1;
    }
    goi::types::TypeContext ctx;
    goi::bind::HostImporter importer(&goi::stdlib::with_exec_symbols(goi::builtin_symbols()));
    goi::types::CheckOptions opts;
    opts.importer = &importer;
    opts.require_function_bodies = true;
    goi::syntax::Diagnostics diags;
    goi::types::Info info;
    goi::syntax::Arena arena;

    struct stat st{};
    if (argc == 3 && ::stat(argv[2], &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string dir = argv[2];
        std::string path = goi::types::Checker::module_path(dir);
        if (path.empty()) path = "main";
        opts.modules = {{path, dir}};
        goi::types::Checker checker(ctx, opts);
        checker.check_dir(dir, path, &info, diags);
    } else {
        std::vector<const goi::syntax::File*> files;
        std::vector<std::string> sources;  // kept alive with the parsed files
        sources.reserve(static_cast<std::size_t>(argc));
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "open %s: no such file or directory\n", argv[i]);
                return 1;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            sources.push_back(ss.str());
            files.push_back(goi::syntax::parse_file(arena, argv[i], sources.back(), diags));
        }
        goi::types::Checker checker(ctx, opts);
        checker.check_files("main", files, &info, diags);
    }
    if (diags.empty()) return 0;
    std::fputs(diags.text().c_str(), stderr);
    return 1;
}
