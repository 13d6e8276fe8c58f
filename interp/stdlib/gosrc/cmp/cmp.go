// Package cmp provides the Ordered constraint and comparisons of ordered
// values. NaNs order before every other floating-point value and equal to
// each other, so Compare and Less give a total order.
package cmp

// Ordered is satisfied by every type whose values < compares.
type Ordered interface {
	~int | ~int8 | ~int16 | ~int32 | ~int64 |
		~uint | ~uint8 | ~uint16 | ~uint32 | ~uint64 | ~uintptr |
		~float32 | ~float64 |
		~string
}

// Less reports whether x orders before y, a NaN before any non-NaN.
func Less[T Ordered](x, y T) bool {
	return (isNaN(x) && !isNaN(y)) || x < y
}

// Compare returns -1, 0 or +1 as x is less than, equal to or greater than y.
// A NaN is less than any non-NaN, and two NaNs are equal; -0.0 equals 0.0.
func Compare[T Ordered](x, y T) int {
	xNaN, yNaN := isNaN(x), isNaN(y)
	if xNaN {
		if yNaN {
			return 0
		}
		return -1
	}
	if yNaN {
		return +1
	}
	if x < y {
		return -1
	}
	if x > y {
		return +1
	}
	return 0
}

// Or returns the first of its arguments that is not the zero value, or the
// zero value when all are.
func Or[T comparable](vals ...T) T {
	var zero T
	for _, v := range vals {
		if v != zero {
			return v
		}
	}
	return zero
}

// isNaN reports whether x is a NaN without requiring a float type: only a
// NaN is unequal to itself.
func isNaN[T Ordered](x T) bool {
	return x != x
}
