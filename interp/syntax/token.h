// Go tokens, generated from the one table in tokens.def, with their spellings
// and binary-operator precedences.
#pragma once

#include <cstdint>
#include <string_view>

namespace goi::syntax {

enum class Token : uint8_t {
#define GOI_TOKEN(name, text, prec) name,
#include "interp/syntax/tokens.def"
#undef GOI_TOKEN
    Count,
};

// The spelling of a token: "+", "func", "name", "literal", "EOF".
std::string_view token_text(Token t);

// Binary-operator precedence: 5 (* / % << >> & &^) down to 1 (||); 0 when t
// is not a binary operator.
int token_precedence(Token t);

// True for the keywords break ... var.
inline bool is_keyword(Token t) { return t >= Token::Break && t <= Token::Var; }

// The keyword spelled s, or Token::Name when s is not a keyword.
Token keyword_token(std::string_view s);

// For an assignment operator (+= ... &^=) the binary operator it applies;
// Token::Eof for = and := and every other token.
Token assign_op_binary(Token t);

}  // namespace goi::syntax
