// Command gen_golden prints strconv_golden.txt: one case per line, fields
// separated by tabs, each field escaped (\\, \t, \n and bytes outside
// printable ASCII as \xHH). The first field names the function; the last
// two are the result and the error text ("" for nil), as Go 1.19 gives them.
//
//	/usr/lib/go-1.19/bin/go run gen_golden.go > strconv_golden.txt
package main

import (
	"fmt"
	"math"
	"math/rand"
	"strconv"
	"strings"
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

func errText(err error) string {
	if err == nil {
		return ""
	}
	return err.Error()
}

func itoa(i int) string { return strconv.Itoa(i) }

func bits(f float64) string { return fmt.Sprintf("%016x", math.Float64bits(f)) }

var intInputs = []string{
	"", "0", "1", "-1", "+1", "+", "-", "12345", "-12345", "012", "0x1f", "0X1F", "0b101", "0B101",
	"0o17", "0O17", "0x", "0b", "0o", "08", "1_000", "1__000", "_1000", "1000_", "0x_1f", "0_7",
	"0b_1", "-0x_1", "+0_1", "1_0", "127", "128", "-128", "-129", "255", "256", "32767", "32768",
	"65535", "65536", "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295",
	"4294967296", "9223372036854775807", "9223372036854775808", "-9223372036854775808",
	"-9223372036854775809", "18446744073709551615", "18446744073709551616",
	"99999999999999999999999", "99999999999999999999x", "zz", "ZZ", "z", "1a", "abc", "7fffffffffffffff",
	"8000000000000000", "ffffffffffffffff", " 1", "1 ", "1.0", "\xff", "١", "--1", "-+1",
}

var floatInputs = []string{
	"", "0", "-0", "+0", "1", "-1", "1.5", ".5", "5.", ".", "-.", "1e5", "1E5", "1e+5", "1e-5", "1e",
	"1e+", "e5", "1.5e308", "1.8e308", "-1.8e308", "1e309", "1e-320", "1e-400", "-1e-400", "4e-324",
	"2e-324", "2.4703282292062327e-324", "2.4703282292062328e-324", "1.7976931348623157e308",
	"1.7976931348623158e308", "1.7976931348623159e308", "0.1", "0.2", "0.3", "3.4028235e38",
	"3.4028236e38", "3.4028237e38", "1e39", "1.4e-45", "7e-46", "1e-46", "16777217", "9007199254740993",
	"inf", "+inf", "-inf", "Inf", "INF", "infinity", "+Infinity", "-INFINITY", "infin", "infx", "nan",
	"NaN", "NAN", "+nan", "-nan", "nanx", "1_000.5", "1_000_000e1_0", "1__0", "_1", "1_", "1_.5",
	"1._5", "1e_5", "0x1p0", "0x1p-2", "0X1P+2", "0x1.8p1", "0x.8p1", "0x1", "0x1.8", "0xp1", "0x_1p0",
	"0x1_0p0", "0x1p-1074", "0x1p-1075", "0x1.0000000000001p-1075", "0x1p-1076", "0x1p1023",
	"0x1p1024", "0x1.fffffffffffff8p1023", "0x1.fffffffffffff7ffp1023", "0x1.000000000000080p0",
	"0x1.000000000000081p0", "0x1.000000000000180p0", "0x1.fffffep127", "0x1.ffffffp127",
	"0x1p-149", "0x1p-150", "0x1.000001p-150", "1e1000000000000000000000", "1e-1000000000000000000000",
	"0e1000000000000000000000", "00000000000000000000000000001", "0.000000000000000000000000000001e30",
	"123456789012345678901234567890", "2.2250738585072011e-308", "2.2250738585072012e-308",
	"4.9406564584124654e-324", "1.00000000000000011102230246251565404236316680908203125",
	"1.00000000000000011102230246251565404236316680908203124",
	"1.00000000000000011102230246251565404236316680908203126", " 1", "1 ", "1,5", "0x1p", "0x1p+",
	"1e+1_0", "+-1", "++1", "0.", "-.5e-3", "1.5E+00",
}

var floatValues = []float64{
	0, math.Copysign(0, -1), 1, -1, 0.1, -0.1, 0.5, 2.5, 0.125, 1.0 / 3, 2.0 / 3, 100, 1e6, 1e-7,
	123456789, 1e20, 1e21, 1e23, 12345.678, 5e-324, math.MaxFloat64, 2.2250738585072014e-308,
	math.MaxFloat32, math.SmallestNonzeroFloat32, 1.1754943508222875e-38, 16777216, 3.0000001,
	0.3, 9.5, 0.95, 1e100, math.Pi, -math.E, math.NaN(), math.Inf(1), math.Inf(-1),
	0.000123456, 999999.5, 1e-5, 1e-4, 1e15, 123456, 1234567,
}

func main() {
	for _, s := range intInputs {
		for _, bs := range [][2]int{{0, 0}, {10, 0}, {0, 8}, {10, 8}, {16, 16}, {0, 32}, {2, 64}, {8, 64}, {16, 64}, {36, 64}, {1, 0}, {37, 0}, {10, 65}, {10, -1}, {0, 1}} {
			v, err := strconv.ParseInt(s, bs[0], bs[1])
			line("ParseInt", s, itoa(bs[0]), itoa(bs[1]), strconv.FormatInt(v, 10), errText(err))
			u, err := strconv.ParseUint(s, bs[0], bs[1])
			line("ParseUint", s, itoa(bs[0]), itoa(bs[1]), strconv.FormatUint(u, 10), errText(err))
		}
		v, err := strconv.Atoi(s)
		line("Atoi", s, itoa(v), errText(err))
	}
	for _, s := range []string{"1", "t", "T", "true", "TRUE", "True", "0", "f", "F", "false", "FALSE", "False", "tRUE", "yes", "", " true"} {
		v, err := strconv.ParseBool(s)
		line("ParseBool", s, strconv.FormatBool(v), errText(err))
	}
	for _, v := range []int64{0, 1, -1, 7, 10, 35, 36, 99, 100, -100, 255, math.MaxInt64, math.MinInt64, 1 << 40} {
		for _, b := range []int{2, 8, 10, 16, 36} {
			line("FormatInt", strconv.FormatInt(v, 10), itoa(b), strconv.FormatInt(v, b), "")
		}
		line("FormatUint", strconv.FormatUint(uint64(v), 10), "16", strconv.FormatUint(uint64(v), 16), "")
	}
	for _, s := range floatInputs {
		for _, bs := range []int{64, 32} {
			v, err := strconv.ParseFloat(s, bs)
			line("ParseFloat", s, itoa(bs), bits(v), errText(err))
		}
	}
	r := rand.New(rand.NewSource(1))
	for i := 0; i < 700; i++ {
		// Random decimals near and between doubles, long and short.
		var s string
		switch i % 3 {
		case 0:
			s = fmt.Sprintf("%d.%de%d", r.Intn(10), r.Int63(), r.Intn(640)-330)
		case 1:
			f := math.Float64frombits(r.Uint64() &^ (1 << 63))
			if math.IsNaN(f) || math.IsInf(f, 0) {
				f = 1
			}
			s = strconv.FormatFloat(f, 'e', 16+r.Intn(8), 64) + fmt.Sprint(r.Intn(10))
		default:
			s = fmt.Sprintf("%d%de%d", r.Int63(), r.Int63(), r.Intn(90)-60)
		}
		for _, bs := range []int{64, 32} {
			v, err := strconv.ParseFloat(s, bs)
			line("ParseFloat", s, itoa(bs), bits(v), errText(err))
		}
	}
	for i := 0; i < 300; i++ {
		// Long hex mantissas, rounding at every position, near both ends of the range.
		var b strings.Builder
		b.WriteString("0x1.")
		for k := 0; k < 13+r.Intn(20); k++ {
			b.WriteByte("0123456789abcdef"[r.Intn(16)])
		}
		fmt.Fprintf(&b, "p%d", r.Intn(2300)-1150)
		s := b.String()
		for _, bs := range []int{64, 32} {
			v, err := strconv.ParseFloat(s, bs)
			line("ParseFloat", s, itoa(bs), bits(v), errText(err))
		}
	}
	for _, f := range floatValues {
		for _, fm := range []byte{'b', 'e', 'E', 'f', 'g', 'G', 'x', 'X', 'z'} {
			for _, p := range []int{-1, 0, 1, 2, 3, 5, 6, 10, 17, 20, 40} {
				for _, bs := range []int{64, 32} {
					line("FormatFloat", bits(f), string(fm), itoa(p), itoa(bs), strconv.FormatFloat(f, fm, p, bs), "")
				}
			}
		}
	}
	for i := 0; i < 700; i++ {
		f := math.Float64frombits(r.Uint64())
		if i%2 == 0 {
			f = float64(r.Int63n(1e9)) / float64(r.Int63n(1e6)+1) * math.Pow10(r.Intn(40)-20)
		}
		for _, c := range []struct {
			fm byte
			p  int
		}{{'g', -1}, {'e', -1}, {'f', -1}, {'e', 3}, {'g', 17}, {'f', 2}, {'x', -1}, {'x', 3}} {
			line("FormatFloat", bits(f), string(c.fm), itoa(c.p), "64", strconv.FormatFloat(f, c.fm, c.p, 64), "")
		}
		line("FormatFloat", bits(f), "g", "-1", "32", strconv.FormatFloat(f, 'g', -1, 32), "")
	}
	quoteInputs := []string{"", "abc", "a\"b", "a'b", "a\\b", "\a\b\f\n\r\t\v", "\x00\x01\x1f\x7f", "é", "€",
		"😀", "\u00a0", "\u2028", "\ufeff", "\xff", "\xc3", "a\xe2\x82", "\u0300", "\U000e0001", "日本語",
		"\U0010ffff", "\u200b", "`", "\x80\x81", "\ufffd", "\xef\xbf\xbd", "tab\there"}
	for _, s := range quoteInputs {
		line("Quote", s, strconv.Quote(s), "")
		line("QuoteToASCII", s, strconv.QuoteToASCII(s), "")
		line("QuoteToGraphic", s, strconv.QuoteToGraphic(s), "")
		line("CanBackquote", s, strconv.FormatBool(strconv.CanBackquote(s)), "")
	}
	for _, r := range []rune{'a', '\'', '"', '\\', '\n', 0, 0x7f, 'é', 0xa0, 0x2028, 0x1f600, 0xd800, -1, 0x110000, 0xfffd, 0x300, 0xe0001} {
		line("QuoteRune", itoa(int(r)), strconv.QuoteRune(r), "")
		line("QuoteRuneToASCII", itoa(int(r)), strconv.QuoteRuneToASCII(r), "")
		line("QuoteRuneToGraphic", itoa(int(r)), strconv.QuoteRuneToGraphic(r), "")
	}
	unquoteInputs := []string{"", "\"", "\"\"", "''", "``", "\"abc\"", "'a'", "'ab'", "'\\''", "'\"'", "\"'\"",
		"\"\\\"\"", "\"\\'\"", "'\\\"'", "`a\\nb`", "`a\r\nb`", "`a`b`", "\"a\nb\"", "\"\\n\\t\\a\\b\\f\\r\\v\\\\\"",
		"\"\\x41\\x4\"", "\"\\x41\"", "\"\\xff\"", "\"\\u00e9\"", "\"\\U0001F600\"", "\"\\ud800\"",
		"\"\\U00110000\"", "\"\\101\"", "\"\\400\"", "\"\\18\"", "\"\\q\"", "'\\xff'", "'\\u00e9'", "'é'",
		"'\xff'", "\"\xff\"", "\"é\"", "abc", "\"abc", "abc\"", "'", "\"a\"b\"", "`abc", "'\\377'", "\"\\0\"",
		"'\\u12'", "\"a\\\nb\"", "\"\\\"", "\"\x00\"", "'\u2028'"}
	for _, s := range unquoteInputs {
		v, err := strconv.Unquote(s)
		line("Unquote", s, v, errText(err))
		p, err := strconv.QuotedPrefix(s + "rest")
		line("QuotedPrefix", s+"rest", p, errText(err))
	}
	for _, s := range []string{"", "a", "\\n", "\\x41z", "\\u00e9z", "\\U0001F600", "\\'", "\\\"", "'", "\"", "é", "\xff", "\\", "\\9", "\\101", "\\xzz"} {
		for _, q := range []byte{'"', '\'', '`'} {
			v, mb, tail, err := strconv.UnquoteChar(s, q)
			line("UnquoteChar", s, string(q), fmt.Sprintf("%d %v %s", v, mb, tail), errText(err))
		}
	}
	for _, s := range []string{"1", "1+2i", "(1+2i)", "2i", "-2i", "i", "1-2i", "+1+2i", "1++2i", "1+-2i", "NaN+Infi", "+NaNi",
		"inf", "-infi", "1e400+1i", "1+1e400i", "(1+2i", "1+2", "1+2j", "1e39+1i", "0x1p1+0x1p2i", "1_0+2_0i", "", "()", "(i)"} {
		for _, bs := range []int{128, 64} {
			c, err := strconv.ParseComplex(s, bs)
			line("ParseComplex", s, itoa(bs), bits(real(c))+" "+bits(imag(c)), errText(err))
		}
	}
	for _, c := range []complex128{0, 1 + 2i, -1 - 2i, complex(math.NaN(), math.Inf(1)), complex(0.1, math.Copysign(0, -1))} {
		for _, bs := range []int{128, 64} {
			line("FormatComplex", bits(real(c))+" "+bits(imag(c)), itoa(bs), strconv.FormatComplex(c, 'g', -1, bs), "")
			line("FormatComplex", bits(real(c))+" "+bits(imag(c)), itoa(bs)+"e3", strconv.FormatComplex(c, 'e', 3, bs), "")
		}
	}
}
