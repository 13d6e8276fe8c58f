// Command gen_golden prints fmt_golden.txt: Sprintf, Sprint and Sprintln
// results of Go 1.19 for basic values. Each line is: function, format,
// arguments, result, tab-separated and escaped; arguments are kind:value
// specs separated by \x1f (see argSpec).
//
//	/usr/lib/go-1.19/bin/go run gen_golden.go > fmt_golden.txt
package main

import (
	"fmt"
	"math"
	"strings"
)

type MyInt int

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

func argSpec(a any) string {
	switch v := a.(type) {
	case nil:
		return "nil"
	case bool:
		return fmt.Sprintf("bool:%v", v)
	case int:
		return fmt.Sprintf("int:%d", v)
	case int8:
		return fmt.Sprintf("int8:%d", v)
	case int16:
		return fmt.Sprintf("int16:%d", v)
	case int32:
		return fmt.Sprintf("int32:%d", v)
	case int64:
		return fmt.Sprintf("int64:%d", v)
	case uint:
		return fmt.Sprintf("uint:%d", v)
	case uint8:
		return fmt.Sprintf("uint8:%d", v)
	case uint16:
		return fmt.Sprintf("uint16:%d", v)
	case uint32:
		return fmt.Sprintf("uint32:%d", v)
	case uint64:
		return fmt.Sprintf("uint64:%d", v)
	case uintptr:
		return fmt.Sprintf("uintptr:%d", v)
	case float32:
		return fmt.Sprintf("float32:%08x", math.Float32bits(v))
	case float64:
		return fmt.Sprintf("float64:%016x", math.Float64bits(v))
	case complex64:
		return fmt.Sprintf("complex64:%08x,%08x", math.Float32bits(real(v)), math.Float32bits(imag(v)))
	case complex128:
		return fmt.Sprintf("complex128:%016x,%016x", math.Float64bits(real(v)), math.Float64bits(imag(v)))
	case string:
		return "string:" + v
	case []byte:
		if v == nil {
			return "bytesnil"
		}
		return "bytes:" + string(v)
	case *int:
		return "pnil"
	case MyInt:
		return fmt.Sprintf("myint:%d", v)
	}
	panic("unknown")
}

func line(fn, format string, args []any, out string) {
	specs := make([]string, len(args))
	for i, a := range args {
		specs[i] = argSpec(a)
	}
	fmt.Printf("%s\t%s\t%s\t%s\n", fn, esc(format), esc(strings.Join(specs, "\x1f")), esc(out))
}

func main() {
	values := []any{true, false, 0, 42, -42, int8(-128), int16(1234), int32(-5), int64(1 << 62), uint(7),
		uint8(255), uint16(65535), uint32(1 << 31), uint64(1<<64 - 1), uintptr(0x1234), 3.14159, math.Copysign(0, -1),
		1e21, 1e-7, 123456789.0, 100.0, 0.000012345, float32(0.1), float32(1e10), math.Inf(1), math.Inf(-1), math.NaN(),
		complex(1, -2), complex64(complex(1.5, 0.25)), "", "hello", "日本語", "a\tb\"c`", "\xff", []byte("hi"),
		[]byte(nil), []byte{}, nil, (*int)(nil), MyInt(5), 'x', rune(0x1F600), -1.5e-300}
	verbs := "vdboOxXcqUeEfFgGstpTw"
	prefixes := []string{"", "+", "-", "#", " ", "0", "8", "-8", "08", "+08", ".0", ".3", "8.3", "-8.3", "#8.3", "+.2", " x", "# "}
	for _, v := range values {
		for _, verb := range verbs {
			for _, p := range prefixes {
				if p == " x" {
					p = " "
				}
				f := "%" + p + string(verb)
				if b, ok := v.([]byte); ok && b != nil && verb == 'p' {
					continue // the address differs from run to run
				}
				line("Sprintf", f, []any{v}, fmt.Sprintf(f, v))
			}
		}
		line("Sprintf", "%+v|%#v|%v", []any{v, v, v}, fmt.Sprintf("%+v|%#v|%v", v, v, v))
	}
	multi := []struct {
		f    string
		args []any
	}{
		{"%d %d", []any{1}}, {"%d", []any{1, 2, "x"}}, {"%d", []any{1, nil}}, {"%!", nil}, {"%", nil}, {"abc%", nil},
		{"%5", []any{1}}, {"%.", []any{1}}, {"%-", []any{1}}, {"%[2]d %[1]d", []any{1, 2}}, {"%[3]d", []any{1, 2}},
		{"%[0]d", []any{1}}, {"%[x]d", []any{1}}, {"%[1]d %d", []any{1, 2}}, {"%[2]*[1]d", []any{12, 5}},
		{"%*d", []any{5, 42}}, {"%-*d|", []any{5, 42}}, {"%*d", []any{-5, 42}}, {"%*d", []any{"x", 42}},
		{"%.*f", []any{2, 3.14159}}, {"%.*f", []any{-1, 3.14159}}, {"%.*f", []any{"x", 3.14159}},
		{"%*.*f|", []any{10, 3, 3.14159}}, {"%[1]*d", []any{3}}, {"%[3]*d", []any{1, 2}}, {"%d%%", []any{50}},
		{"%5%", nil}, {"%-5%|", nil}, {"%[1]d %[1]x %[1]o", []any{64}}, {"%[2]d %d", []any{1, 2, 3}},
		{"%v %v", []any{nil, nil}}, {"%s", []any{nil}}, {"%d", []any{nil}}, {"%T %T", []any{nil, 1.5}},
		{"%ä", []any{1}}, {"%☺", []any{1}}, {"%100000000000d", []any{1}}, {"%.100000000000d", []any{1}},
		{"%[1]2d", []any{1}}, {"%[1].2d", []any{1}}, {"%.[1]2d", []any{1}}, {"%*[2]d", []any{3, 4}},
		{"%-010d|", []any{5}}, {"%0-10d|", []any{5}}, {"%+ d|% +d", []any{5, 5}}, {"%#08x", []any{255}},
		{"%08.3d", []any{7}}, {"%.0d|", []any{0}}, {"%5.0d|", []any{0}}, {"%x", []any{"hello world"}},
		{"% x", []any{"hello"}}, {"%# x", []any{"hello"}}, {"%#X", []any{[]byte("hi")}}, {"%10.2x|", []any{"hello"}},
		{"%-10x|", []any{"hi"}}, {"%010s", []any{"hi"}}, {"%-010s|", []any{"hi"}}, {"%.2s", []any{"日本語"}},
		{"%5.1s|", []any{"日本語"}}, {"%q", []any{"\u2028"}}, {"%+q", []any{"日本"}}, {"%#q", []any{"a`b"}},
		{"%#q", []any{"ab"}}, {"%#+q", []any{"日本"}}, {"%c|%c", []any{0x110000, -1}}, {"%U", []any{-1}},
		{"%#U", []any{0x1F600}}, {"%#.8U", []any{'x'}}, {"%#U", []any{'\n'}}, {"%x", []any{-255}},
		{"%#o %#O %O", []any{8, 8, -8}}, {"%#b", []any{5}}, {"%08b", []any{-5}}, {"%+.3e", []any{12345.678}},
		{"%#g", []any{1.0}}, {"%#g", []any{123456789.0}}, {"%#.3g", []any{1.0}}, {"%#e", []any{1.0}}, {"%#.0f", []any{3.0}},
		{"%#.0e", []any{3.0}}, {"%#x", []any{1.0}}, {"%#.3x", []any{1.0}}, {"%#b", []any{1.0}}, {"%010.3f", []any{-3.14159}},
		{"%-010.3f|", []any{-3.14159}}, {"%+010.3f", []any{3.14159}}, {"% 010.3f", []any{3.14159}}, {"%010f", []any{math.Inf(-1)}},
		{"%+010f", []any{math.NaN()}}, {"% f", []any{math.NaN()}}, {"%8.2f|", []any{complex(1, 2)}}, {"%+.1e", []any{complex(-1, 0)}},
		{"%.3v", []any{3.14159}}, {"%10v|", []any{"x"}}, {"%-10v|", []any{true}}, {"%#v", []any{[]byte(nil)}},
		{"%#v", []any{uint8(200)}}, {"%#v", []any{int8(-3)}}, {"%#v", []any{"a\"b"}}, {"%#v", []any{3.0}},
		{"%#v", []any{1e21}}, {"%#v", []any{float32(2.5)}}, {"%#v", []any{complex(1, 2)}}, {"%#v", []any{(*int)(nil)}},
		{"%p", []any{(*int)(nil)}}, {"%p", []any{1}}, {"%#p", []any{(*int)(nil)}}, {"%d", []any{(*int)(nil)}},
		{"%s", []any{(*int)(nil)}}, {"%o", []any{[]byte{8, 9}}}, {"%t", []any{[]byte{1}}}, {"%c", []any{[]byte("ab")}},
		{"%5t|%-7t|", []any{true, false}}, {"%w", []any{1}}, {"%!d", []any{1}}, {"%z", []any{"s"}}, {"%5z", []any{3}},
		{"%v%v", []any{"a", 1}}, {"%6.2f%%", []any{99.5}}, {"%x %X", []any{uint64(1<<64 - 1), int64(-1 << 63)}},
		{"%d", []any{uint64(1<<64 - 1)}}, {"%.2d", []any{-1}}, {"%+.2d", []any{1}}, {"%x", []any{"\xff\x00"}},
		{"%-8q|", []any{'x'}}, {"%08q", []any{'x'}}, {"%08s", []any{"x"}}, {"%08v", []any{true}}, {"%08c", []any{'x'}},
		{"%08U", []any{'x'}}, {"%-08d|", []any{3}}, {"%e", []any{0.0}}, {"%g", []any{1e-5}}, {"%g", []any{1e-4}},
		{"%.3g", []any{1234.5678}}, {"%.10g", []any{1.0 / 3}}, {"%G", []any{1e100}}, {"%.0g", []any{2.5}},
		{"%x", []any{3.5}}, {"%X", []any{-0.1}}, {"%.2x", []any{1.0 / 3}}, {"%b", []any{float32(1)}},
		{"%6.2v|", []any{float32(3.14159)}}, {"%v", []any{float32(1) / 3}}, {"%v", []any{complex64(complex(1.0/3, 0))}},
	}
	for _, m := range multi {
		line("Sprintf", m.f, m.args, fmt.Sprintf(m.f, m.args...))
	}
	prints := [][]any{{}, {1, 2}, {"a", "b"}, {"a", 1, "b"}, {1, "a", 2}, {1.5, true, nil}, {nil, nil}, {"", ""},
		{[]byte("x"), 3}, {MyInt(1), MyInt(2)}, {"x", nil, "y"}, {3, 4, "5", 6, 7}}
	for _, a := range prints {
		line("Sprint", "", a, fmt.Sprint(a...))
		line("Sprintln", "", a, fmt.Sprintln(a...))
	}
}
