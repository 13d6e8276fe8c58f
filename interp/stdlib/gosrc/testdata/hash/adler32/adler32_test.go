package adler32_test

import (
	"bytes"
	"encoding"
	realadler "hash/adler32"
	"math/rand"
	"testing"

	"gosrctest/hash/adler32"
)

func TestAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(24))
	h, rh := adler32.New(), realadler.New()
	for _, n := range []int{0, 1, 5551, 5552, 5553, 20000} {
		b := make([]byte, n)
		rng.Read(b)
		if n == 20000 {
			for i := range b {
				b[i] = 0xff // the largest sums
			}
		}
		if adler32.Checksum(b) != realadler.Checksum(b) {
			t.Fatalf("Checksum n=%d", n)
		}
		h.Write(b)
		rh.Write(b)
		st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
		rst, _ := rh.(encoding.BinaryMarshaler).MarshalBinary()
		if h.Sum32() != rh.Sum32() || !bytes.Equal(h.Sum(nil), rh.Sum(nil)) || !bytes.Equal(st, rst) {
			t.Fatalf("digest n=%d", n)
		}
	}
	st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
	fresh, rfresh := adler32.New(), realadler.New()
	for _, in := range [][]byte{st[:5], []byte("adl\x02...."), nil} {
		err := fresh.(encoding.BinaryUnmarshaler).UnmarshalBinary(in)
		rerr := rfresh.(encoding.BinaryUnmarshaler).UnmarshalBinary(in)
		if err == nil || err.Error() != rerr.Error() {
			t.Errorf("unmarshal %q: %v, want %v", in, err, rerr)
		}
	}
	if err := fresh.(encoding.BinaryUnmarshaler).UnmarshalBinary(st); err != nil || fresh.Sum32() != h.Sum32() {
		t.Errorf("restore: %v", err)
	}
	h.Reset()
	if h.Sum32() != 1 || h.Size() != 4 || h.BlockSize() != rh.BlockSize() {
		t.Error("reset / sizes")
	}
}
