// goi parse FILE...: parses each file and prints its syntax errors in the Go
// compiler's form (file:line:col: syntax error: ...); exit status 1 when any
// file has one, 0 otherwise.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "interp/syntax/parser.h"

int parse_command(int argc, char** argv) {
    int status = 0;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "open %s: no such file or directory\n", argv[i]);
            status = 1;
            continue;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        std::string source = ss.str();
        goi::syntax::Arena arena;
        goi::syntax::Diagnostics diags;
        goi::syntax::parse_file(arena, argv[i], source, diags);
        if (!diags.empty()) {
            std::fputs(diags.text().c_str(), stderr);
            status = 1;
        }
    }
    return status;
}
