package main

import (
	"fmt"
	"math"
	"math/bits"
	"unicode"
	"unicode/utf16"
	"unicode/utf8"
)

func main() {
	for _, r := range []rune{'a', 'Z', '5', ' ', '!', 'é', '世', '\u00ad'} {
		fmt.Println(string(r), unicode.IsLetter(r), unicode.IsDigit(r), unicode.IsSpace(r), unicode.IsPunct(r),
			unicode.IsUpper(r), unicode.IsPrint(r), unicode.Is(unicode.Han, r), unicode.In(r, unicode.Latin, unicode.Greek))
	}
	fmt.Println(string(unicode.ToUpper('ß')), string(unicode.ToLower('Σ')), string(unicode.ToTitle('ǆ')), string(unicode.SimpleFold('K')))
	fmt.Println(unicode.MaxRune, unicode.ReplacementChar, unicode.Version, len(unicode.Categories) > 30)
	fmt.Printf("%T %T\n", unicode.MaxRune, unicode.Upper)
	fmt.Println(unicode.TurkishCase.ToUpper('i') == 'İ', unicode.Is(unicode.Categories["Lu"], 'A'))
	s := "héllo, 世界"
	fmt.Println(len(s), utf8.RuneCountInString(s), utf8.ValidString(s), utf8.ValidString("\xff"))
	r, size := utf8.DecodeRuneInString(s[1:])
	fmt.Println(string(r), size, utf8.RuneLen('世'), utf8.RuneError, utf8.UTFMax)
	buf := make([]byte, 4)
	n := utf8.EncodeRune(buf, '界')
	fmt.Println(buf[:n], string(utf8.AppendRune(nil, 'x')))
	r, size = utf8.DecodeLastRuneInString(s)
	fmt.Println(string(r), size, utf8.FullRune([]byte{0xe4, 0xb8}))
	enc := utf16.Encode([]rune("a😀"))
	fmt.Println(enc, string(utf16.Decode(enc)), utf16.IsSurrogate(0xd800))
	r1, r2 := utf16.EncodeRune('😀')
	fmt.Printf("%x %x %c\n", r1, r2, utf16.DecodeRune(r1, r2))

	fmt.Println(math.Pi, math.E, math.MaxInt64, math.MinInt64, uint64(math.MaxUint64))
	fmt.Println(math.MaxFloat64, math.SmallestNonzeroFloat64, float32(math.MaxFloat32))
	fmt.Println(math.Sqrt(2), math.Floor(-1.5), math.Ceil(1.2), math.Trunc(-2.7), math.Round(2.5), math.RoundToEven(2.5))
	fmt.Println(math.Inf(1), math.Inf(-1), math.NaN(), math.IsNaN(math.NaN()), math.IsInf(math.Inf(-1), -1))
	fmt.Println(math.Abs(-3), math.Max(3, 7), math.Min(3, 7), math.Mod(7, 3), math.Pow(2, 10), math.Hypot(3, 4))
	frac, exp := math.Frexp(8)
	ip, fp := math.Modf(3.75)
	fmt.Println(frac, exp, ip, fp, math.Float64bits(1.0), math.Float32bits(1.0))
	const big = math.MaxUint64 / 3
	fmt.Println(big, math.Pi*1e10)
	fmt.Println(bits.OnesCount(255), bits.LeadingZeros64(1), bits.TrailingZeros32(8), bits.Len(1023), bits.Reverse8(1))
	hi, lo := bits.Mul64(1<<63, 4)
	sum, carry := bits.Add64(math.MaxUint64, 1, 0)
	fmt.Println(hi, lo, sum, carry, bits.RotateLeft32(1, -1), bits.UintSize)
	q, rem := bits.Div64(1, 0, 3)
	fmt.Println(q, rem)
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		bits.Div64(5, 0, 3)
	}()
}
