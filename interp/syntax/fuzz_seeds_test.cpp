// Runs the fuzz body over the fuzz seeds and deterministic damage of them
// (every prefix at a stride, and bytes replaced by Go delimiters), so each
// build, the sanitizer build included, exercises the recovery paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "interp/syntax/fuzz_entry.h"

namespace goi::syntax {
namespace {

namespace fs = std::filesystem;

void run(const std::string& s) {
    fuzz_parse_one(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

TEST(FuzzSeeds, SeedsAndTheirDamageParse) {
    fs::path dir = fs::path(CORVANE_SOURCE_DIR) / "interp/syntax/fuzz/seeds";
    size_t seeds = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        std::string s = ss.str();
        seeds++;
        run(s);
        size_t stride = s.size() / 97 + 1;
        for (size_t n = 0; n < s.size(); n += stride) run(s.substr(0, n));
        const char damage[] = {'{', '}', '(', ')', '[', ']', ';', ',', '"', '`', '\'', '\n', 0};
        for (size_t i = 0; i < s.size(); i += stride) {
            for (char c : damage) {
                std::string t = s;
                t[i] = c;
                run(t);
            }
        }
    }
    EXPECT_GE(seeds, 5u);
}

TEST(FuzzSeeds, DeepNestingAndLongInputs) {
    // Deep nesting ends in an error, not in a stack overflow.
    run("package p\nvar x = " + std::string(1000000, '('));
    run("package p\nvar x = " + std::string(1000000, '*'));
    run("package p\nvar x " + std::string(1000000, '['));
    run("package p\nvar x = T" + std::string(1000000, '{'));
    run("package p\nfunc f() " + std::string(1000000, '{'));
    run("package p\nvar x = " + std::string(300000, '-'));
    run("package p\ntype T " + std::string(300000, '*'));
    std::string sum = "package p\nvar x = a";
    for (int i = 0; i < 200000; i++) sum += "+a";
    run(sum);
    std::string sel = "package p\nvar x = a";
    for (int i = 0; i < 200000; i++) sel += ".b()";
    run(sel);
    std::string elif = "package p\nfunc f() {\nif a {}";
    for (int i = 0; i < 200000; i++) elif += " else if a {}";
    run(elif + "\n}\n");
    run("package p\nvar x = " + std::string(2000, '(') + "1" + std::string(2000, ')'));
    run("package p\nvar x = " + std::string(2000, '[') );
    run("package p\nfunc f() {" + std::string(3000, '{'));
    run(std::string(100000, '}'));
    run("package p\n" + std::string(50000, ';'));
}

}  // namespace
}  // namespace goi::syntax
