package subtle_test

import (
	realsubtle "crypto/subtle"
	"fmt"
	"testing"

	"gosrctest/crypto/subtle"
)

func TestAgainstReal(t *testing.T) {
	vals := []int{0, 1, 2, 7, 100, 1<<31 - 2, 1<<31 - 1}
	for _, x := range vals {
		for _, y := range vals {
			if subtle.ConstantTimeLessOrEq(x, y) != realsubtle.ConstantTimeLessOrEq(x, y) ||
				subtle.ConstantTimeEq(int32(x), int32(y)) != realsubtle.ConstantTimeEq(int32(x), int32(y)) ||
				subtle.ConstantTimeByteEq(uint8(x), uint8(y)) != realsubtle.ConstantTimeByteEq(uint8(x), uint8(y)) {
				t.Errorf("%d %d", x, y)
			}
			for v := 0; v <= 1; v++ {
				if subtle.ConstantTimeSelect(v, x, y) != realsubtle.ConstantTimeSelect(v, x, y) {
					t.Errorf("select %d %d %d", v, x, y)
				}
			}
		}
	}
	for _, c := range [][2]string{{"", ""}, {"a", "a"}, {"a", "b"}, {"ab", "a"}, {"abc", "abd"}} {
		if subtle.ConstantTimeCompare([]byte(c[0]), []byte(c[1])) != realsubtle.ConstantTimeCompare([]byte(c[0]), []byte(c[1])) {
			t.Errorf("compare %q", c)
		}
	}
	x, y := []byte("hello"), []byte("world")
	subtle.ConstantTimeCopy(0, x, y)
	a := string(x)
	subtle.ConstantTimeCopy(1, x, y)
	if a != "hello" || string(x) != "world" {
		t.Error("copy")
	}
	p := func(f func()) (s string) { defer func() { s = fmt.Sprint(recover()) }(); f(); return }
	if g, w := p(func() { subtle.ConstantTimeCopy(1, x, y[:2]) }), p(func() { realsubtle.ConstantTimeCopy(1, x, y[:2]) }); g != w {
		t.Errorf("panic %q want %q", g, w)
	}
}
