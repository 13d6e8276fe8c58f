package main

import (
	"fmt"
	"strings"
	"unicode"
)

func main() {
	s := "Hello, World! Hello, Go!"
	fmt.Println(strings.Contains(s, "World"), strings.ContainsAny(s, "xyz!"), strings.ContainsRune(s, 'G'))
	fmt.Println(strings.Count(s, "Hello"), strings.Count("five", ""), strings.Index(s, "Go"), strings.LastIndex(s, "Hello"))
	fmt.Println(strings.IndexByte(s, 'W'), strings.IndexRune(s, 'ö'), strings.IndexAny(s, ",!"), strings.LastIndexAny(s, ",!"))
	fmt.Println(strings.IndexFunc(s, unicode.IsPunct), strings.LastIndexFunc(s, unicode.IsUpper))
	fmt.Printf("%q\n", strings.Split("a,b,,c", ","))
	fmt.Printf("%q\n", strings.SplitN("a,b,c,d", ",", 2))
	fmt.Printf("%q\n", strings.SplitAfter("a,b,c", ","))
	fmt.Printf("%q\n", strings.SplitAfterN("a,b,c", ",", 2))
	fmt.Printf("%q\n", strings.Fields("  foo bar  baz   "))
	fmt.Printf("%q\n", strings.FieldsFunc("a1b2c3", unicode.IsDigit))
	fmt.Println(strings.Join([]string{"x", "y", "z"}, "-"), strings.Repeat("na", 4))
	fmt.Println(strings.Replace("oink oink oink", "k", "ky", 2), strings.ReplaceAll("oink oink", "oink", "moo"))
	fmt.Println(strings.ToUpper("gopher ß"), strings.ToLower("GOPHER"), strings.Title("her royal highness"), strings.ToTitle("loud"))
	fmt.Printf("[%s] [%s] [%s]\n", strings.TrimSpace("  \t x y \n"), strings.Trim("xxhixx", "x"), strings.TrimLeft("xxhixx", "x"))
	fmt.Printf("[%s] [%s] [%s]\n", strings.TrimRight("xxhixx", "x"), strings.TrimPrefix("prefix-body", "prefix-"), strings.TrimSuffix("body.go", ".go"))
	fmt.Println(strings.TrimFunc("123abc456", unicode.IsDigit), strings.TrimLeftFunc("123abc", unicode.IsDigit), strings.TrimRightFunc("abc123", unicode.IsDigit))
	before, after, found := strings.Cut("key=value", "=")
	fmt.Println(before, after, found)
	fmt.Println(strings.EqualFold("Go", "GO"), strings.HasPrefix(s, "Hello"), strings.HasSuffix(s, "Go!"), strings.Compare("a", "b"))
	fmt.Println(strings.Map(func(r rune) rune {
		if r == 'a' {
			return -1
		}
		return unicode.ToUpper(r)
	}, "banana"))
	fmt.Println(strings.ToValidUTF8("a\xffb", "?"), strings.ToUpperSpecial(unicode.TurkishCase, "istanbul"))

	var b strings.Builder
	for i := 0; i < 3; i++ {
		fmt.Fprintf(&b, "%d...", i)
	}
	b.WriteString("done")
	b.WriteRune('✓')
	b.WriteByte('!')
	fmt.Println(b.String(), b.Len())
	b.Reset()
	fmt.Println(b.Len(), b.String() == "")

	r := strings.NewReplacer("<", "&lt;", ">", "&gt;")
	fmt.Println(r.Replace("<b>bold</b>"))

	rd := strings.NewReader("héllo")
	fmt.Println(rd.Len(), rd.Size())
	c, size, err := rd.ReadRune()
	fmt.Println(string(c), size, err)
	c, size, err = rd.ReadRune()
	fmt.Println(string(c), size, err)
	buf := make([]byte, 10)
	n, err := rd.Read(buf)
	fmt.Println(n, err, string(buf[:n]))
	n, err = rd.Read(buf)
	fmt.Println(n, err)

	defer func() {
		fmt.Println("recovered:", recover())
	}()
	strings.Repeat("x", -1)
}
