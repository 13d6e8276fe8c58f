// fmt.Sscanf: verbs (%v %d %b %o %x %X %c %U %s %q %t %f %e %g and
// widths), %% and literal text, spaces and newlines in the format against
// the input, and the errors: input does not match format, too many / too
// few operands, bad verbs, unexpected EOF in quoted strings.
package main

import "fmt"

func show(a any) string {
	switch v := a.(type) {
	case *int:
		return fmt.Sprint(*v)
	case *int32:
		return fmt.Sprint(*v)
	case *uint8:
		return fmt.Sprint(*v)
	case *uint:
		return fmt.Sprint(*v)
	case *float64:
		return fmt.Sprint(*v)
	case *float32:
		return fmt.Sprint(*v)
	case *bool:
		return fmt.Sprint(*v)
	case *string:
		return fmt.Sprintf("%q", *v)
	case *[]byte:
		return fmt.Sprintf("%q", *v)
	case *complex128:
		return fmt.Sprint(*v)
	}
	return fmt.Sprintf("%T", a)
}

func i() *int        { return new(int) }
func s() *string     { return new(string) }
func f() *float64    { return new(float64) }
func r() *int32      { return new(int32) }
func b() *bool       { return new(bool) }
func by() *[]byte    { return new([]byte) }
func u8() *uint8     { return new(uint8) }
func u() *uint       { return new(uint) }
func c() *complex128 { return new(complex128) }

func main() {
	cases := []struct {
		in, format string
		args       []any
	}{
		{"10 20", "%d %d", []any{i(), i()}},
		{"10,20", "%d,%d", []any{i(), i()}},
		{"10, 20", "%d,%d", []any{i(), i()}},
		{"10 ,20", "%d,%d", []any{i(), i()}},
		{"x=5", "x=%d", []any{i()}},
		{"y=5", "x=%d", []any{i()}},
		{"101 17 ff FF 0x1f", "%b %o %x %X %v", []any{i(), i(), i(), i(), i()}},
		{"12345", "%2d%3d", []any{i(), i()}},
		{"abcdef", "%3s%s", []any{s(), s()}},
		{"a b", "%c%c%c", []any{r(), r(), r()}},
		{"日x", "%c%c", []any{r(), r()}},
		{"U+1F600 U+0041", "%U %U", []any{r(), r()}},
		{"1F600", "%U", []any{r()}},
		{"300", "%c", []any{u8()}},
		{`"a\tb" ` + "`raw`", "%q %q", []any{s(), s()}},
		{`"abc`, "%q", []any{s()}},
		{`abc`, "%q", []any{s()}},
		{`"a\qb"`, "%q", []any{s()}},
		{"68656c6c6f 6869", "%x %X", []any{s(), by()}},
		{"6g", "%x", []any{s()}},
		{"zz", "%x", []any{s()}},
		{"true f", "%t %t", []any{b(), b()}},
		{"1", "%d", []any{b()}},
		{"1.5 2e3 .25", "%f %e %g", []any{f(), f(), f()}},
		{"3.14159", "%4f", []any{f()}},
		{"1.5", "%d", []any{f()}},
		{"1.5", "%s", []any{i()}},
		{"x", "%d", []any{s()}},
		{"(1+2i)", "%v", []any{c()}},
		{"50%", "%d%%", []any{i()}},
		{"50 %", "%d %%", []any{i()}},
		{"50x", "%d%%", []any{i()}},
		{"1 2", "%d", []any{i(), i()}},
		{"1 2", "%d %d %d", []any{i(), i()}},
		{"1", "%d %d", []any{i(), i()}},
		{"", "%d", []any{i()}},
		{"", "", []any{i()}},
		{"5", "%", []any{i()}},
		{"5", "%d%", []any{i()}},
		{"1\n2", "%d %d", []any{i(), i()}},
		{"1\n2", "%d\n%d", []any{i(), i()}},
		{"1 \n 2", "%d \n %d", []any{i(), i()}},
		{"1 2", "%d\n%d", []any{i(), i()}},
		{"1\n\n2", "%d\n%d", []any{i(), i()}},
		{"1\n", "%d\n", []any{i()}},
		{"1", "%d\n", []any{i()}},
		{"1   2", "%d %d", []any{i(), i()}},
		{"12", "%d %d", []any{i(), i()}},
		{"1\t2", "%d\t%d", []any{i(), i()}},
		{"ab", "a b", nil},
		{"a  b", "a b", nil},
		{"7 8", "%v %v", []any{u(), i()}},
		{"-7", "%d", []any{u()}},
		{"abc  def", "%5s %s", []any{s(), s()}},
		{"1 2", "%d %d", []any{i(), 5}},
	}
	for _, cs := range cases {
		n, err := fmt.Sscanf(cs.in, cs.format, cs.args...)
		fmt.Printf("%q %q: n=%d err=%v |", cs.in, cs.format, n, err)
		for _, a := range cs.args {
			fmt.Print(" ", show(a))
		}
		fmt.Println()
	}
}
