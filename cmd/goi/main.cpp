// goi: the Go interpreter on the command line.
//
//   goi run FILE|DIR [args...]
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3 || std::strcmp(argv[1], "run") != 0) {
        std::fputs("usage: goi run FILE|DIR [args...]\n", stderr);
        return 2;
    }
    std::fprintf(stderr, "goi: %s: the interpreter cannot run programs yet\n", argv[2]);
    return 2;
}
