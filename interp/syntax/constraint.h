// Build constraints: the expression of a `//go:build` line, parsed and
// evaluated against a set of build tags.
//
//   auto c = goi::syntax::BuildConstraint::parse("//go:build linux && !cgo");
//   if (c.ok() && c.value().eval(goi::syntax::default_build_tag)) { /* file is built */ }
//
// Syntax: `||`, `&&`, `!` (not twice in a row), parentheses and tags made of
// letters, digits, '_' and '.'. Errors carry the wording of Go's
// go/build/constraint package ("unexpected token )", "missing close paren").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interp/base/result.h"

namespace goi::syntax {

class BuildConstraint {
public:
    // Parses a whole "//go:build expr" line (the prefix is required).
    static Result<BuildConstraint> parse(std::string_view line);

    // Whether the constraint holds when has_tag says which tags are set.
    template <typename F>
    bool eval(F&& has_tag) const {
        return eval_node(m_root, has_tag);
    }

    // The expression in canonical form: "linux && (amd64 || arm64)".
    std::string text() const;

private:
    enum class Op : uint8_t { Tag, Not, And, Or };
    struct Node {
        Op op;
        int32_t x = -1, y = -1;  // operand indices
        std::string tag;
    };
    friend class ConstraintParser;

    template <typename F>
    bool eval_node(int32_t i, F& has_tag) const {
        const Node& n = m_nodes[size_t(i)];
        switch (n.op) {
        case Op::Tag: return has_tag(std::string_view(n.tag));
        case Op::Not: return !eval_node(n.x, has_tag);
        case Op::And: return eval_node(n.x, has_tag) && eval_node(n.y, has_tag);
        case Op::Or: return eval_node(n.x, has_tag) || eval_node(n.y, has_tag);
        }
        return false;
    }
    void text_of(int32_t i, std::string& out, int prec) const;

    std::vector<Node> m_nodes;
    int32_t m_root = -1;
};

// The tags of this interpreter's platform: linux, amd64, unix, gc and the
// release tags go1.1 ... go1.23 hold; cgo and everything else do not.
bool default_build_tag(std::string_view tag);

}  // namespace goi::syntax
