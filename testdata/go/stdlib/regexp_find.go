// regexp: the Find family over a table of patterns and inputs, with Go's
// iteration rule for empty matches, UTF-8 stepping, nil results and
// leftmost-first against leftmost-longest (POSIX, Longest) semantics.
package main

import (
	"fmt"
	"regexp"
	"strings"
)

type tcase struct {
	pat, in string
	posix   bool
}

var cases = []tcase{
	{"a*", "baaab", false},
	{"a*", "", false},
	{"", "abc", false},
	{"x*", "日本語", false},
	{"a|ab", "abab", false},
	{"a|ab", "abab", true},
	{"(a|ab)(c|bcd)(d*)", "abcd", false},
	{"(a|ab)(c|bcd)(d*)", "abcd", true},
	{"(a+)(b+)?", "aab ab a", false},
	{`(\w+)@(\w+)\.com`, "bob@example.com, amy@test.com", false},
	{`(?P<first>\w+) (?P<last>\w+)`, "Ada Lovelace", false},
	{"^", "a\nb", false},
	{"(?m)^", "a\nb\n", false},
	{"(?m)$", "a\nb\n", false},
	{"^b", "a\nb", true},
	{`\bfoo\b`, "foo foobar barfoo foo", false},
	{"(?i)straße", "STRASSE Straße", false},
	{".", "a日\n", false},
	{"(?s).", "a\n", false},
	{"[^a]", "abc\n", false},
	{"[^a]", "abc\n", true},
	{"a*?", "aaa", false},
	{"a+?", "aaa", false},
	{"(a*)*", "b", false},
	{"(a*)+", "b", false},
	{"(a|b)*", "abx", false},
	{"x{2,3}", "xxxxxxx", false},
	{`\d+`, "a1b22c333", false},
	{`[[:alpha:]]+`, "ab12cd", false},
	{`\pL+`, "héllo wörld", false},
	{`\p{Greek}+`, "abc αβγ", false},
	{`(?U)a+`, "aaa", false},
	{`\Qa.b\E+`, "a.bbb a.b", false},
	{`a\C`, "ab", false},
}

func show(c tcase) {
	var re *regexp.Regexp
	if c.posix {
		re = regexp.MustCompilePOSIX(c.pat)
	} else {
		re = regexp.MustCompile(c.pat)
	}
	fmt.Printf("%q posix=%v on %q\n", c.pat, c.posix, c.in)
	fmt.Printf("  FindString=%q FindStringIndex=%v Match=%v\n", re.FindString(c.in), re.FindStringIndex(c.in), re.MatchString(c.in))
	fmt.Printf("  FindAllString=%q\n", re.FindAllString(c.in, -1))
	fmt.Printf("  FindAllStringIndex=%v\n", re.FindAllStringIndex(c.in, -1))
	fmt.Printf("  FindStringSubmatch=%q\n", re.FindStringSubmatch(c.in))
	fmt.Printf("  FindAllStringSubmatchIndex=%v\n", re.FindAllStringSubmatchIndex(c.in, 2))
	b := []byte(c.in)
	fmt.Printf("  Find=%q FindAll=%q FindSubmatch=%q\n", re.Find(b), re.FindAll(b, -1), re.FindSubmatch(b))
	fmt.Printf("  FindIndex=%v FindAllIndex=%v FindSubmatchIndex=%v\n", re.FindIndex(b), re.FindAllIndex(b, -1), re.FindSubmatchIndex(b))
	fmt.Printf("  FindAllSubmatch=%q FindAllSubmatchIndex=%v\n", re.FindAllSubmatch(b, -1), re.FindAllSubmatchIndex(b, -1))
	fmt.Printf("  Reader: %v %v %v\n", re.MatchReader(strings.NewReader(c.in)), re.FindReaderIndex(strings.NewReader(c.in)), re.FindReaderSubmatchIndex(strings.NewReader(c.in)))
	re.Longest()
	fmt.Printf("  Longest: %q\n", re.FindAllString(c.in, -1))
}

func main() {
	for _, c := range cases {
		if c.pat == `a\C` {
			_, err := regexp.Compile(c.pat)
			fmt.Println(err)
			continue
		}
		show(c)
	}

	// nil results.
	re := regexp.MustCompile("z")
	fmt.Println(re.Find([]byte("abc")) == nil, re.FindAll([]byte("abc"), -1) == nil, re.FindIndex([]byte("a")) == nil)
	fmt.Println(re.FindAllString("abc", -1) == nil, re.FindStringSubmatch("a") == nil, re.FindAllStringSubmatch("a", -1) == nil)
	fmt.Println(re.FindSubmatch([]byte("a")) == nil, re.FindStringIndex("a") == nil, re.FindAllStringIndex("a", -1) == nil)
	fmt.Printf("%q %v\n", re.FindString("abc"), re.FindAllString("zzz", 0) == nil)
	opt := regexp.MustCompile("(a)|(b)")
	sm := opt.FindSubmatch([]byte("b"))
	fmt.Println(len(sm), sm[1] == nil, sm[2] != nil, opt.FindStringSubmatchIndex("b"))
	fmt.Println(regexp.MustCompile("").Find(nil) == nil, regexp.MustCompile("").Find([]byte{}) == nil)
	// A found []byte aliases the input with its capacity cut at the match.
	in := []byte("xxabcxx")
	f := regexp.MustCompile("abc").Find(in)
	fmt.Println(len(f), cap(f))
	f[0] = 'A'
	fmt.Println(string(in))
	// n limits.
	fmt.Println(regexp.MustCompile("a").FindAllString("aaaa", 2), regexp.MustCompile("a").FindAllString("aaaa", 0))
	// Invalid UTF-8 in the input: each bad byte is one U+FFFD, which '.',
	// negated classes and U+FFFD itself match.
	bad := "x\xffa\xe6\x97!\xe6"
	for _, p := range []string{"x*", ".", "[^a]", `\x{FFFD}+`, `\W`, "(.)(.)"} {
		r := regexp.MustCompile(p)
		fmt.Printf("%q: %v %q %q\n", p, r.FindAllStringIndex(bad, -1), r.ReplaceAllString(bad, "<$0>"), r.FindAllSubmatch([]byte(bad), -1))
	}
	fmt.Println(regexp.MustCompilePOSIX("[^a]+").FindAllStringIndex(bad, -1))
	fmt.Println(regexp.MustCompile("a(.)").FindReaderSubmatchIndex(strings.NewReader(bad)))
	// Unicode classes are Go's (Unicode 13: U+0870 is unassigned there).
	for _, p := range []string{`\pL+`, `\p{Arabic}`, `[^\PL]+`, `\P{^Lu}+`, `(?i)\p{Lu}+`, `[\p{Greek}\d]+`} {
		fmt.Printf("%q: %q\n", p, regexp.MustCompile(p).FindAllString("Zé9\u0870ΣσAz \u0627", -1))
	}
	// Case folding follows Go's orbits: runes Go does not fold match only themselves.
	fmt.Println(regexp.MustCompile("(?i)\u2c2f|(?i:\ua7c0)").FindAllString("\u2c5f\u2c2f\ua7c1\ua7c0", -1),
		regexp.MustCompile("(?i)k+").FindString("kK\u212a"), regexp.MustCompile("(?i)σ+").FindString("ΣσςX"))
	// Empty-width assertions hold only between runes.
	fmt.Println(regexp.MustCompile(`\B`).FindAllStringIndex("AkK\u212a 日本 a", -1))
	fmt.Println(regexp.MustCompile(`\B|x`).ReplaceAllString("é日x", "-"))
}
