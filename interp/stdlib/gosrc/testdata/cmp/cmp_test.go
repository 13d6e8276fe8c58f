package cmp_test

import (
	"math"
	"testing"

	"gosrctest/cmp"
)

func TestCompareAndLess(t *testing.T) {
	nan := math.NaN()
	cases := []struct {
		x, y float64
		c    int
	}{
		{1, 2, -1}, {2, 1, 1}, {1, 1, 0}, {nan, 1, -1}, {1, nan, 1},
		{nan, nan, 0}, {math.Inf(-1), nan, 1}, {math.Copysign(0, -1), 0, 0},
	}
	for _, c := range cases {
		if got := cmp.Compare(c.x, c.y); got != c.c {
			t.Errorf("Compare(%v, %v) = %d, want %d", c.x, c.y, got, c.c)
		}
		if got := cmp.Less(c.x, c.y); got != (c.c < 0) {
			t.Errorf("Less(%v, %v) = %v", c.x, c.y, got)
		}
	}
	if cmp.Compare("a", "b") != -1 || cmp.Compare(uint8(3), 3) != 0 || !cmp.Less(-1, 0) {
		t.Error("ints or strings")
	}
}

func TestOr(t *testing.T) {
	if got := cmp.Or("", "x", "y"); got != "x" {
		t.Errorf("Or = %q", got)
	}
	if got := cmp.Or(0, 0); got != 0 {
		t.Errorf("Or = %d", got)
	}
	if got := cmp.Or[int](); got != 0 {
		t.Errorf("Or() = %d", got)
	}
}
