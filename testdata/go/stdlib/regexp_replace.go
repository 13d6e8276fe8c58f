// regexp: ReplaceAll with Go's template expansion ($1, ${name}, $1x, $$,
// malformed references), Expand, the Literal and Func variants (a panic in
// the callback reaches the caller), Split, and the iteration rule for
// replacements of empty matches.
package main

import (
	"fmt"
	"regexp"
	"strings"
)

func main() {
	re := regexp.MustCompile(`(?P<key>\w+)=(?P<val>\w*)`)
	src := "a=1, bb=22, c="
	for _, t := range []string{
		"$2:$1", "${val}<-${key}", "$1x", "${1}x", "$$1", "$", "$3", "${", "${key", "$!", "${}", "$key$val", "$01", "$0", "[$10]", "${2}${1}",
	} {
		fmt.Printf("%-16q %q\n", t, re.ReplaceAllString(src, t))
		fmt.Printf("%-16q %q\n", t, re.ReplaceAll([]byte(src), []byte(t)))
	}
	fmt.Println(re.ReplaceAllLiteralString(src, "$1"), string(re.ReplaceAllLiteral([]byte(src), []byte("${x}"))))

	// Empty matches: no replacement right after a match; one per rune.
	for _, p := range []string{"a*", "x*", "", "b*|c", "(?:)", `\b`} {
		r := regexp.MustCompile(p)
		fmt.Printf("%q: %q %q\n", p, r.ReplaceAllString("baaac日", "<$0>"), r.ReplaceAllString("", "-"))
	}
	fmt.Println(regexp.MustCompile("a*").ReplaceAll([]byte(""), []byte("")) == nil,
		regexp.MustCompile("a").ReplaceAll([]byte("a"), []byte("")) == nil,
		regexp.MustCompile("q").ReplaceAllLiteral([]byte("b"), []byte("")) == nil)

	// Func variants.
	up := regexp.MustCompile(`[aeiou]+`)
	fmt.Println(up.ReplaceAllStringFunc("education is fun", strings.ToUpper))
	fmt.Printf("%s\n", up.ReplaceAllFunc([]byte("queue"), func(b []byte) []byte { return []byte(fmt.Sprint(len(b))) }))
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		up.ReplaceAllStringFunc("xax", func(string) string { panic("boom in callback") })
	}()
	calls := 0
	fmt.Println(regexp.MustCompile("x*").ReplaceAllStringFunc("abc", func(s string) string { calls++; return "[" + s + "]" }), calls)

	// Expand.
	m := re.FindStringSubmatchIndex(src)
	fmt.Printf("%s\n", re.ExpandString([]byte("got: "), "$val/$key/${9}", src, m))
	fmt.Printf("%s\n", re.Expand(nil, []byte("$key!"), []byte(src), m))
	fmt.Println(re.Expand(nil, []byte(""), []byte(src), m) == nil)
	var dst []byte
	for _, sm := range re.FindAllStringSubmatchIndex(src, -1) {
		dst = re.ExpandString(dst, "$key;", src, sm)
	}
	fmt.Println(string(dst))

	// Split.
	for _, c := range []struct {
		pat, s string
		n      int
	}{
		{"a", "banana", -1}, {"a", "banana", 2}, {"a", "banana", 0}, {"", "abc", -1}, {"", "abc", 2},
		{"x*", "axbxxc", -1}, {",", "", -1}, {"", "", -1}, {"a*", "baaac", -1}, {"^", "abc", -1}, {"$", "abc", -1},
		{`\s+`, "  one two  three ", -1}, {"z", "abc", -1}, {"", "日本", -1},
	} {
		parts := regexp.MustCompile(c.pat).Split(c.s, c.n)
		fmt.Printf("Split(%q, %q, %d) = %q nil=%v\n", c.pat, c.s, c.n, parts, parts == nil)
	}

	// QuoteMeta.
	q := regexp.QuoteMeta(`1.5+[x](y){z}^$|?*\ é`)
	fmt.Println(q, regexp.MustCompile(q).MatchString(`1.5+[x](y){z}^$|?*\ é`))
}
