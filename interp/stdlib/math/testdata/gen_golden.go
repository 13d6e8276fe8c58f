// Command gen_golden prints math_golden.txt: math and math/bits results of
// Go 1.19 as hex bits, one call per line: function, arguments..., result.
//
//	/usr/lib/go-1.19/bin/go run gen_golden.go > math_golden.txt
package main

import (
	"fmt"
	"math"
	"math/bits"
	"math/rand"
)

func b(f float64) string { return fmt.Sprintf("%016x", math.Float64bits(f)) }

func main() {
	specials := []float64{0, math.Copysign(0, -1), 1, -1, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, 2, 3, -3, 10,
		100, 1000, 1e-300, 1e300, 0.1, 1e15 + 0.5, 4503599627370497, math.MaxFloat64, 5e-324, math.Inf(1),
		math.Inf(-1), math.NaN(), math.Pi, -math.Pi / 2, 0.9999999999999999, 1e-8, 710, -745, 0.7, 64, 1024, 1e22}
	r := rand.New(rand.NewSource(7))
	vals := append([]float64{}, specials...)
	for i := 0; i < 60; i++ {
		vals = append(vals, (r.Float64()*2-1)*math.Pow(10, float64(r.Intn(12)-6)))
	}
	unary := map[string]func(float64) float64{
		"Abs": math.Abs, "Acos": math.Acos, "Acosh": math.Acosh, "Asin": math.Asin, "Asinh": math.Asinh,
		"Atan": math.Atan, "Atanh": math.Atanh, "Cbrt": math.Cbrt, "Ceil": math.Ceil, "Cos": math.Cos,
		"Cosh": math.Cosh, "Erf": math.Erf, "Erfc": math.Erfc, "Erfinv": math.Erfinv, "Erfcinv": math.Erfcinv,
		"Exp": math.Exp, "Exp2": math.Exp2, "Expm1": math.Expm1, "Floor": math.Floor, "Gamma": math.Gamma,
		"J0": math.J0, "J1": math.J1, "Log": math.Log, "Log10": math.Log10, "Log1p": math.Log1p,
		"Log2": math.Log2, "Logb": math.Logb, "Round": math.Round, "RoundToEven": math.RoundToEven,
		"Sin": math.Sin, "Sinh": math.Sinh, "Sqrt": math.Sqrt, "Tan": math.Tan, "Tanh": math.Tanh,
		"Trunc": math.Trunc, "Y0": math.Y0, "Y1": math.Y1,
	}
	names := []string{"Abs", "Acos", "Acosh", "Asin", "Asinh", "Atan", "Atanh", "Cbrt", "Ceil", "Cos", "Cosh",
		"Erf", "Erfc", "Erfinv", "Erfcinv", "Exp", "Exp2", "Expm1", "Floor", "Gamma", "J0", "J1", "Log",
		"Log10", "Log1p", "Log2", "Logb", "Round", "RoundToEven", "Sin", "Sinh", "Sqrt", "Tan", "Tanh",
		"Trunc", "Y0", "Y1"}
	for _, n := range names {
		for _, x := range vals {
			fmt.Println(n, b(x), b(unary[n](x)))
		}
	}
	for _, x := range []float64{-1, -0.999, -0.5, -0.1, 0, 0.1, 0.5, 0.9, 0.999999, 1, 1.5, 2} {
		fmt.Println("Erfinv", b(x), b(math.Erfinv(x)))
		fmt.Println("Erfcinv", b(x), b(math.Erfcinv(x)))
	}
	binary := map[string]func(float64, float64) float64{
		"Atan2": math.Atan2, "Copysign": math.Copysign, "Dim": math.Dim, "Hypot": math.Hypot,
		"Max": math.Max, "Min": math.Min, "Mod": math.Mod, "Nextafter": math.Nextafter, "Pow": math.Pow,
		"Remainder": math.Remainder,
	}
	for _, n := range []string{"Atan2", "Copysign", "Dim", "Hypot", "Max", "Min", "Mod", "Nextafter", "Pow", "Remainder"} {
		for _, x := range specials {
			for _, y := range specials {
				fmt.Println(n, b(x), b(y), b(binary[n](x, y)))
			}
		}
	}
	for _, x := range vals {
		fr, e := math.Frexp(x)
		fmt.Println("Frexp", b(x), b(fr), e)
		i, f := math.Modf(x)
		fmt.Println("Modf", b(x), b(i), b(f))
		lg, s := math.Lgamma(x)
		fmt.Println("Lgamma", b(x), b(lg), s)
		fmt.Println("Ilogb", b(x), math.Ilogb(x))
		fmt.Println("Signbit", b(x), math.Signbit(x))
		fmt.Println("IsInf", b(x), math.IsInf(x, 1), math.IsInf(x, -1), math.IsInf(x, 0))
		for _, k := range []int{-3, 0, 2, 5} {
			fmt.Println("Jn", k, b(x), b(math.Jn(k, x)))
			fmt.Println("Yn", k, b(x), b(math.Yn(k, x)))
			fmt.Println("Ldexp", b(x), k*300, b(math.Ldexp(x, k*300)))
		}
		fmt.Println("FMA", b(x), b(x+1), b(-x*x), b(math.FMA(x, x+1, -x*x)))
	}
	for n := -330; n <= 330; n++ {
		fmt.Println("Pow10", n, b(math.Pow10(n)))
	}
	fmt.Println("NaN", b(math.NaN()))
	words := []uint64{0, 1, 2, 3, 0x80, 0xff, 0x1234, 0x8000, 0xdeadbeef, 0x80000000, 1 << 63, ^uint64(0), 0x0123456789abcdef}
	for _, x := range words {
		fmt.Println("bits64", x, bits.LeadingZeros64(x), bits.TrailingZeros64(x), bits.OnesCount64(x),
			bits.RotateLeft64(x, 5), bits.RotateLeft64(x, -7), bits.Reverse64(x), bits.ReverseBytes64(x), bits.Len64(x))
		x32, x16, x8 := uint32(x), uint16(x), uint8(x)
		fmt.Println("bits32", x32, bits.LeadingZeros32(x32), bits.TrailingZeros32(x32), bits.OnesCount32(x32),
			bits.RotateLeft32(x32, 5), bits.RotateLeft32(x32, -7), bits.Reverse32(x32), bits.ReverseBytes32(x32), bits.Len32(x32))
		fmt.Println("bits16", x16, bits.LeadingZeros16(x16), bits.TrailingZeros16(x16), bits.OnesCount16(x16),
			bits.RotateLeft16(x16, 5), bits.RotateLeft16(x16, -7), bits.Reverse16(x16), bits.ReverseBytes16(x16), bits.Len16(x16))
		fmt.Println("bits8", x8, bits.LeadingZeros8(x8), bits.TrailingZeros8(x8), bits.OnesCount8(x8),
			bits.RotateLeft8(x8, 5), bits.RotateLeft8(x8, -7), bits.Reverse8(x8), bits.Len8(x8))
		for _, y := range words {
			s, c := bits.Add64(x, y, 1)
			d, bo := bits.Sub64(x, y, 1)
			hi, lo := bits.Mul64(x, y)
			s32, c32 := bits.Add32(uint32(x), uint32(y), 1)
			d32, b32 := bits.Sub32(uint32(x), uint32(y), 1)
			h32, l32 := bits.Mul32(uint32(x), uint32(y))
			fmt.Println("arith", x, y, s, c, d, bo, hi, lo, s32, c32, d32, b32, h32, l32)
			if y != 0 {
				fmt.Println("rem", x, y, bits.Rem64(x, 12345, y), bits.Rem32(uint32(x), 777, uint32(y)|1))
				if x < y {
					q, rm := bits.Div64(x, 98765, y)
					fmt.Println("div", x, y, q, rm)
				}
			}
		}
	}
}
