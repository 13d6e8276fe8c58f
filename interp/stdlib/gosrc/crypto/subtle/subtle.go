// Package subtle holds operations whose running time does not depend on
// the secret data they handle, for cryptographic code.
package subtle

// ConstantTimeCompare returns 1 if x and y have equal contents and 0
// otherwise; the time taken depends on the lengths only.
func ConstantTimeCompare(x, y []byte) int {
	if len(x) != len(y) {
		return 0
	}
	var diff byte
	for i := range x {
		diff |= x[i] ^ y[i]
	}
	return ConstantTimeByteEq(diff, 0)
}

// ConstantTimeSelect returns x if v == 1 and y if v == 0; other values of
// v give unspecified results.
func ConstantTimeSelect(v, x, y int) int { return ^(v-1)&x | (v-1)&y }

// ConstantTimeByteEq returns 1 if x == y and 0 otherwise.
func ConstantTimeByteEq(x, y uint8) int {
	// x^y-1 wraps around to set bit 31 only when x^y is 0.
	return int((uint32(x^y) - 1) >> 31)
}

// ConstantTimeEq returns 1 if x == y and 0 otherwise.
func ConstantTimeEq(x, y int32) int {
	return int((uint64(uint32(x^y)) - 1) >> 63)
}

// ConstantTimeCopy copies y into x (of the same length) if v == 1 and
// leaves x alone if v == 0; other values of v give unspecified results.
func ConstantTimeCopy(v int, x, y []byte) {
	if len(x) != len(y) {
		panic("subtle: slices have different lengths")
	}
	keep := byte(v - 1) // 0xff to keep x, 0x00 to take y
	take := ^keep
	for i := range x {
		x[i] = x[i]&keep | y[i]&take
	}
}

// ConstantTimeLessOrEq returns 1 if x <= y and 0 otherwise; x and y must
// lie in [0, 2**31-1].
func ConstantTimeLessOrEq(x, y int) int {
	// y-x is negative, setting bit 31, exactly when x > y.
	return int(((int32(y) - int32(x)) >> 31) + 1)
}
