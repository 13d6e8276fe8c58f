// Command gen_golden prints strings_golden.txt: calls of strings and bytes
// functions with Go 1.19's results, one per line, tab-separated escaped
// fields: function, arguments..., result. A []string result is its length
// and its elements after "#", separated by \x1f; a []byte result is "nil"
// or its bytes with "/cap=N" (inputs are made with cap == len).
//
//	/usr/lib/go-1.19/bin/go run gen_golden.go > strings_golden.txt
package main

import (
	"bytes"
	"fmt"
	"strings"
	"unicode"
)

func esc(s string) string {
	var b strings.Builder
	for i := 0; i < len(s); i++ {
		c := s[i]
		switch {
		case c == '\\':
			b.WriteString(`\\`)
		case c == '\t':
			b.WriteString(`\t`)
		case c == '\n':
			b.WriteString(`\n`)
		case c < 0x20 || c > 0x7e:
			fmt.Fprintf(&b, `\x%02x`, c)
		default:
			b.WriteByte(c)
		}
	}
	return b.String()
}

func line(fields ...string) {
	for i, f := range fields {
		if i > 0 {
			fmt.Print("\t")
		}
		fmt.Print(esc(f))
	}
	fmt.Println()
}

func list(a []string) string {
	if a == nil {
		return "nil"
	}
	return fmt.Sprintf("%d#%s", len(a), strings.Join(a, "\x1f"))
}

func bs(b []byte) string {
	if b == nil {
		return "nil"
	}
	return fmt.Sprintf("%s/cap=%d", b, cap(b))
}

func blist(a [][]byte) string {
	if a == nil {
		return "nil"
	}
	parts := make([]string, len(a))
	for i, b := range a {
		parts[i] = bs(b)
	}
	return fmt.Sprintf("%d#%s", len(a), strings.Join(parts, "\x1f"))
}

func mk(s string) []byte {
	b := make([]byte, len(s))
	copy(b, s)
	return b
}

var preds = map[string]func(rune) bool{
	"space": unicode.IsSpace, "letter": unicode.IsLetter, "digit": unicode.IsDigit,
	"error": func(r rune) bool { return r == unicode.ReplacementChar },
}

var maps = map[string]func(rune) rune{
	"upper": unicode.ToUpper,
	"dropvowels": func(r rune) rune {
		if strings.ContainsRune("aeiouAEIOU", r) {
			return -1
		}
		return r
	},
	"rot1": func(r rune) rune {
		if r >= 'a' && r < 'z' {
			return r + 1
		}
		return r
	},
	"id": func(r rune) rune { return r },
	"wide": func(r rune) rune {
		if r == 'a' {
			return 'α'
		}
		return r
	},
}

func main() {
	inputs := []string{"", "a", "abc", "a,b,c", ",a,,b,", "  hello  world  ", "\t\n x \v\f\r", "héllo wörld",
		"ΣΑΣ σας", "ǅungla ǈ", "a\xffb\xfe\xfdc", "\xff", "日本語日本", "aaaa", "abababab", "the quick brown fox",
		"\u00a0x\u2003y\u3000", "_a b-c d.e", "İstanbul", "ß straße", "k\u212a", "ﬁle", "ÿ", "a\u0300b"}
	seps := []string{"", ",", "a", "ab", "b", " ", "日", "\xff", "xyz", "aa"}
	for _, s := range inputs {
		line("ToUpper", s, strings.ToUpper(s))
		line("ToLower", s, strings.ToLower(s))
		line("ToTitle", s, strings.ToTitle(s))
		line("Title", s, strings.Title(s))
		line("TrimSpace", s, strings.TrimSpace(s))
		line("Fields", s, list(strings.Fields(s)))
		line("ToValidUTF8", s, strings.ToValidUTF8(s, "?"))
		line("ToValidUTF8", s, strings.ToValidUTF8(s, ""))
		for _, name := range []string{"digit", "error", "letter", "space"} {
			f := preds[name]
			line("FieldsFunc", s, name, list(strings.FieldsFunc(s, f)))
			line("TrimFunc", s, name, strings.TrimFunc(s, f))
			line("TrimLeftFunc", s, name, strings.TrimLeftFunc(s, f))
			line("TrimRightFunc", s, name, strings.TrimRightFunc(s, f))
			line("IndexFunc", s, name, fmt.Sprint(strings.IndexFunc(s, f)))
			line("LastIndexFunc", s, name, fmt.Sprint(strings.LastIndexFunc(s, f)))
		}
		for _, name := range []string{"dropvowels", "id", "rot1", "upper", "wide"} {
			m := maps[name]
			line("Map", s, name, strings.Map(m, s))
		}
		for _, sep := range seps {
			line("Index", s, sep, fmt.Sprint(strings.Index(s, sep)))
			line("LastIndex", s, sep, fmt.Sprint(strings.LastIndex(s, sep)))
			line("IndexAny", s, sep, fmt.Sprint(strings.IndexAny(s, sep)))
			line("LastIndexAny", s, sep, fmt.Sprint(strings.LastIndexAny(s, sep)))
			line("Count", s, sep, fmt.Sprint(strings.Count(s, sep)))
			line("Split", s, sep, list(strings.Split(s, sep)))
			line("SplitAfter", s, sep, list(strings.SplitAfter(s, sep)))
			for _, n := range []int{-1, 0, 1, 2, 3} {
				line("SplitN", s, sep, fmt.Sprint(n), list(strings.SplitN(s, sep, n)))
				line("SplitAfterN", s, sep, fmt.Sprint(n), list(strings.SplitAfterN(s, sep, n)))
				line("Replace", s, sep, "<>", fmt.Sprint(n), strings.Replace(s, sep, "<>", n))
			}
			line("Trim", s, sep, strings.Trim(s, sep))
			line("TrimLeft", s, sep, strings.TrimLeft(s, sep))
			line("TrimRight", s, sep, strings.TrimRight(s, sep))
			line("TrimPrefix", s, sep, strings.TrimPrefix(s, sep))
			line("TrimSuffix", s, sep, strings.TrimSuffix(s, sep))
			line("EqualFold", s, sep, fmt.Sprint(strings.EqualFold(s, sep)))
			line("Compare", s, sep, fmt.Sprint(strings.Compare(s, sep)))
			b, a, ok := strings.Cut(s, sep)
			line("Cut", s, sep, fmt.Sprintf("%s|%s|%v", b, a, ok))
			line("ContainsAny", s, sep, fmt.Sprint(strings.ContainsAny(s, sep)))

			bb := mk(s)
			line("bytes.Split", s, sep, blist(bytes.Split(bb, mk(sep))))
			line("bytes.SplitAfterN", s, sep, blist(bytes.SplitAfterN(bb, mk(sep), 2)))
			line("bytes.SplitN", s, sep, blist(bytes.SplitN(bb, mk(sep), 3)))
			line("bytes.Trim", s, sep, bs(bytes.Trim(bb, sep)))
			line("bytes.TrimLeft", s, sep, bs(bytes.TrimLeft(bb, sep)))
			line("bytes.TrimRight", s, sep, bs(bytes.TrimRight(bb, sep)))
			line("bytes.Replace", s, sep, bs(bytes.Replace(bb, mk(sep), mk("<>"), -1)))
			cb, ca, cok := bytes.Cut(bb, mk(sep))
			line("bytes.Cut", s, sep, bs(cb)+"|"+bs(ca)+"|"+fmt.Sprint(cok))
		}
		for _, r := range []rune{'a', 'b', 'é', '日', unicode.ReplacementChar, -1, 0x110000, 0xd800} {
			line("IndexRune", s, fmt.Sprint(r), fmt.Sprint(strings.IndexRune(s, r)))
		}
		bb := mk(s)
		line("bytes.Fields", s, blist(bytes.Fields(bb)))
		line("bytes.TrimSpace", s, bs(bytes.TrimSpace(bb)))
		line("bytes.ToUpper", s, bs(bytes.ToUpper(bb)))
		line("bytes.Title", s, bs(bytes.Title(bb)))
		line("bytes.FieldsFunc", s, blist(bytes.FieldsFunc(bb, unicode.IsLetter)))
		line("bytes.TrimFunc", s, bs(bytes.TrimFunc(bb, unicode.IsLetter)))
		line("bytes.Runes", s, fmt.Sprint(bytes.Runes(bb)))
	}
	for _, c := range []struct {
		s string
		n int
	}{{"ab", 0}, {"ab", 1}, {"ab", 3}, {"", 5}, {"日", 2}} {
		line("Repeat", c.s, fmt.Sprint(c.n), strings.Repeat(c.s, c.n))
	}
	for _, c := range [][]string{{}, {"a"}, {"a", "b"}, {"", ""}, {"x", "", "y"}} {
		line("Join", strings.Join(c, "\x1f"), fmt.Sprint(len(c)), strings.Join(c, ", "))
	}
	replacers := [][]string{{"a", "1"}, {"a", "1", "b", "2"}, {"ab", "X", "a", "Y"}, {"a", "Y", "ab", "X"},
		{"", "X"}, {"a", "1", "", "X"}, {"", "X", "a", "1"}, {"aaa", "3", "aa", "2", "a", "1"},
		{"a", "1", "a", "2"}, {"é", "e", "日本", "JP"}, {"abc", "Z"}, {"&", "&amp;", "<", "&lt;", ">", "&gt;"}, {"x", ""}}
	for _, rp := range replacers {
		r := strings.NewReplacer(rp...)
		for _, s := range []string{"", "a", "abc", "aaaa", "banana", "日本語 é", "<a&b>", "xax", "\xffa"} {
			line("Replacer", strings.Join(rp, "\x1f"), s, r.Replace(s))
		}
	}
}
