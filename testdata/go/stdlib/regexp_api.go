// regexp: the rest of the API: compile errors with Go's texts (also as
// *syntax.Error and through MustCompile's panic), names of groups,
// LiteralPrefix, String/Copy/Longest, the package-level
// Match functions, and one Regexp shared by goroutines.
package main

import (
	"errors"
	"fmt"
	"regexp"
	"regexp/syntax"
	"strings"
	"sync"
)

func main() {
	for _, p := range []string{
		"(", ")", "a)", "(a))", "a**", "a*+", "a??*", "*", "+a", "a|*", "x{1001}", "x{2,1}", "[z-a]", "[a", "[]", `\8`,
		`\C`, `\Z`, `\`, `a\`, "(?P<>a)", "(?<n>a)", "(?i", "(?z)", "(?P=n)", `\pX`, `\p{Foo}`, "[[:foo:]]",
		`\x{110000}`, "((a{100}){100}){100}", "x{2}{3}", `[a-\d]`, "(?:", "a\xffb", `[\C]`, `\Cx\Z`, `\Zx\C`,
		"(?P<n>a)(?P<n>b)", "a{,5}", `\Q\C\E`, "x{2}{1001}", "[ab]{1001}??", "a{2}{3,1}", "a*{2}?", "x{2}*?*",
		`[^\n](`, `[^a]*)`, `a)\C`, "a{99999}", "a{1000,1001}", `\p{Vithkuqi}`, `[\p{Toto}]`, `(\p{Vithkuqi}`, `\p{Foo}(`,
	} {
		_, err := regexp.Compile(p)
		_, perr := regexp.CompilePOSIX(p)
		fmt.Printf("%-22q %v | %v\n", p, err, perr)
	}
	_, err := regexp.Compile("a(b")
	var se *syntax.Error
	if errors.As(err, &se) {
		fmt.Printf("code=%q expr=%q is-missing-paren=%v\n", string(se.Code), se.Expr, se.Code == syntax.ErrMissingParen)
		fmt.Println(se.Code.String(), "|", se.Error())
	}
	for _, p := range []string{"(", "a\"`b(", "\xff"} {
		func() {
			defer func() { fmt.Println("panic:", recover()) }()
			regexp.MustCompile(p)
		}()
	}
	func() {
		defer func() { fmt.Println("panic:", recover()) }()
		regexp.MustCompilePOSIX(`\d`)
	}()

	// Group names.
	re := regexp.MustCompile(`(?P<year>\d{4})-(\d{2})-(?P<day>\d{2})(?:T(?P<year>x))?`)
	fmt.Printf("%q %d %d %d %d %d\n", re.SubexpNames(), re.NumSubexp(), re.SubexpIndex("day"), re.SubexpIndex("year"), re.SubexpIndex(""), re.SubexpIndex("nope"))
	fmt.Println(re.ReplaceAllString("2024-02-29", "${day}.$2.${year}"))

	// LiteralPrefix.
	for _, p := range []string{"abc", "abc+", "abc*", "(abc)", "(?:abc)d", "a|b", "ab|ac", "^abc", "abc$", `a\.b`, "(?i)abc",
		"a[b]c", "", "a.b", "日本語x?", `\Qa.b\E`, "abc(d)", "ab{2}", "a?", "x(?i)y", `\x41B`, "a{2,3}b", "(?i)1a",
		"(?:)*", "a(?:){1,2}", "()*", "a(|)", "^abc$", `\A{,2}\z`, "^$", `^ab\$`, "abc|abd", "日{1,2}x|日{2}", "ab(?U){0,}c",
		`\x{FFFD}a`, `a\Q\E*b`, "(?i)k", "(?i:1)2"} {
		pre, comp := regexp.MustCompile(p).LiteralPrefix()
		fmt.Printf("LiteralPrefix(%q) = %q %v\n", p, pre, comp)
	}
	for _, p := range []string{"x{2}{2}", "K+?", "a+b*?", "ab{2}"} {
		pre, comp := regexp.MustCompilePOSIX(p).LiteralPrefix()
		fmt.Printf("POSIX LiteralPrefix(%q) = %q %v\n", p, pre, comp)
	}

	// String, Copy, Longest.
	a := regexp.MustCompile("a+?")
	b := a.Copy()
	b.Longest()
	fmt.Println(a.String(), b.String(), a.FindString("aaa"), b.FindString("aaa"), a == b)
	fmt.Println(regexp.MustCompilePOSIX("a+|a+b").FindString("aab"), regexp.MustCompile("a+|a+b").FindString("aab"))

	// Package-level functions.
	ok, err := regexp.MatchString(`^\d+$`, "12345")
	fmt.Println(ok, err)
	ok, err = regexp.Match(`[`, []byte("x"))
	fmt.Println(ok, err)
	ok, err = regexp.MatchReader(`b+c`, strings.NewReader("abbbc"))
	fmt.Println(ok, err)

	// Nesting: Go's limit on the height of the parse tree; plain groups and
	// nested alternations are flattened and do not count.
	deep := func(open, body, close string, n int) string {
		return strings.Repeat(open, n) + body + strings.Repeat(close, n)
	}
	for _, p := range []string{
		deep("(", "a", ")", 999), deep("(", "a", ")", 1000), deep("(?:", "a", ")*", 999), deep("(?:", "a", ")*", 1000),
		deep("(?:", "a", ")", 50000), deep("(?:a|", "b", ")", 5000), deep("(", "a", ")", 100000), deep("(?:a", "b", ")", 3000),
	} {
		re, err := regexp.Compile(p)
		if err != nil {
			fmt.Println(len(p), err.Error()[:50])
		} else {
			fmt.Println(len(p), re.MatchString("ab"), re.NumSubexp())
		}
	}

	// One Regexp in many goroutines.
	shared := regexp.MustCompile(`(\w+)-(\d+)`)
	var wg sync.WaitGroup
	results := make([]string, 8)
	for i := 0; i < 8; i++ {
		wg.Add(1)
		go func(i int) {
			defer wg.Done()
			s := ""
			for j := 0; j < 200; j++ {
				s = shared.ReplaceAllString(fmt.Sprintf("job-%d item-%d", i, j), "$2:$1")
			}
			results[i] = s
		}(i)
	}
	wg.Wait()
	fmt.Println(results)
}
