package main

import "fmt"

func main() {
	var a int8 = 127
	a++
	fmt.Println(a)
	var b uint8 = 0
	b--
	fmt.Println(b)
	var c int32 = -2147483648
	fmt.Println(c/-1, c%-1, -c)
	var d uint32 = 1 << 31
	fmt.Println(d*2, d<<1, d>>31)
	var e int64 = -9223372036854775808
	fmt.Println(e/-1, e-1)
	x := 7
	fmt.Println(x/2, x%3, -x/2, -x%3, x&3, x|8, x^5, x&^2)
	var s uint = 3
	fmt.Println(1<<s, x>>1, -x>>1, uint64(1)<<63>>s)
	for _, sh := range []uint{0, 1, 63, 64, 100} {
		fmt.Print(int64(-1)<<sh, " ", uint64(1)<<sh, " ", int64(-8)>>sh, "|")
	}
	fmt.Println()
	f := 3.75
	fmt.Println(int(f), int(-f), uint8(f), float32(f)/2, int64(1e18))
	var u8 uint8 = 200
	fmt.Println(int8(u8), uint16(int8(u8)), int(u8)+100)
	fmt.Println(string(rune(65)), string(rune(0x4e16)), []byte("hé"), []rune("hé"), string([]byte{104, 105}))
	fmt.Println(7.0/2, 1e100, 1e-7, 123456789.0, 0.1+0.2, float32(0.1))
	cx := complex(1, 2)
	fmt.Println(cx*cx, real(cx), imag(cx))
	var i8 int8 = -128
	fmt.Println(-i8, i8/-1)
	h := 0
	for i := 0; i < 100; i++ {
		h = h*31 + i
	}
	fmt.Println(h)
}
