// Token spellings, precedences and keyword lookup, all from tokens.def.
#include "interp/syntax/token.h"

#include <cstring>

namespace goi::syntax {

namespace {

// Includes tokens.def once per array with a macro that keeps a different column, so a Token's
// numeric value indexes both its spelling and its precedence. The spellings from Break to Var also
// fill a hash table during static initialization. keyword_token probes that table, while the other
// lookups are a plain array index or a switch.
constexpr std::string_view kTexts[] = {
#define GOI_TOKEN(name, text, prec) text,
#include "interp/syntax/tokens.def"
#undef GOI_TOKEN
};

constexpr uint8_t kPrecs[] = {
#define GOI_TOKEN(name, text, prec) prec,
#include "interp/syntax/tokens.def"
#undef GOI_TOKEN
};

static_assert(sizeof(kTexts) / sizeof(kTexts[0]) == size_t(Token::Count));

// A perfect-enough hash for the 25 keywords: length and first two bytes
// select a slot in a small open-addressed table built once.
struct KeywordTable {
    static constexpr int kSize = 64;
    Token slots[kSize];

    // Reads s[0] and s[1], so s needs at least two bytes. The mask keeps the slot in 0 to 63: "if"
    // gives 105*7 + 102*3 + 2*31 = 1103, and 1103 & 63 is 15.
    static unsigned hash(std::string_view s) {
        return (unsigned(s[0]) * 7 + unsigned(s[1]) * 3 + unsigned(s.size()) * 31) & (kSize - 1);
    }

    KeywordTable() {
        for (auto& s : slots) s = Token::Name;
        for (int t = int(Token::Break); t <= int(Token::Var); t++) {
            unsigned h = hash(kTexts[t]);
            while (slots[h] != Token::Name) h = (h + 1) & (kSize - 1);
            slots[h] = Token(t);
        }
    }

    Token find(std::string_view s) const {
        // One-byte names must leave before hash reads a second byte; "fallthrough", at 11 bytes,
        // is the longest keyword.
        if (s.size() < 2 || s.size() > 11) return Token::Name;
        unsigned h = hash(s);
        // Name marks an empty slot, and 25 keywords in 64 slots leave plenty of them, so the probe
        // ends.
        while (slots[h] != Token::Name) {
            if (kTexts[int(slots[h])] == s) return slots[h];
            h = (h + 1) & (kSize - 1);
        }
        return Token::Name;
    }
};

const KeywordTable kKeywords;

}  // namespace

std::string_view token_text(Token t) { return kTexts[int(t)]; }

int token_precedence(Token t) { return kPrecs[int(t)]; }

Token keyword_token(std::string_view s) { return kKeywords.find(s); }

Token assign_op_binary(Token t) {
    switch (t) {
    case Token::AddAssign: return Token::Add;
    case Token::SubAssign: return Token::Sub;
    case Token::MulAssign: return Token::Mul;
    case Token::QuoAssign: return Token::Quo;
    case Token::RemAssign: return Token::Rem;
    case Token::AndAssign: return Token::And;
    case Token::OrAssign: return Token::Or;
    case Token::XorAssign: return Token::Xor;
    case Token::ShlAssign: return Token::Shl;
    case Token::ShrAssign: return Token::Shr;
    case Token::AndNotAssign: return Token::AndNot;
    default: return Token::Eof;
    }
}

}  // namespace goi::syntax
