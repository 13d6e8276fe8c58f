package crc32_test

import (
	"bytes"
	"encoding"
	realcrc "hash/crc32"
	"math/rand"
	"testing"

	"gosrctest/hash/crc32"
)

func TestAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(16))
	polys := []uint32{crc32.IEEE, crc32.Castagnoli, crc32.Koopman, 0x12345678}
	for _, poly := range polys {
		tab, rtab := crc32.MakeTable(poly), realcrc.MakeTable(poly)
		if [256]uint32(*tab) != [256]uint32(*rtab) {
			t.Fatalf("table %#x differs", poly)
		}
		h, rh := crc32.New(tab), realcrc.New(rtab)
		for _, n := range []int{0, 1, 7, 8, 15, 16, 17, 63, 64, 1000, 4099} {
			b := make([]byte, n)
			rng.Read(b)
			if got, want := crc32.Checksum(b, tab), realcrc.Checksum(b, rtab); got != want {
				t.Fatalf("poly %#x n=%d: %#x want %#x", poly, n, got, want)
			}
			if got, want := crc32.Update(0xdeadbeef, tab, b), realcrc.Update(0xdeadbeef, rtab, b); got != want {
				t.Fatalf("Update poly %#x n=%d", poly, n)
			}
			h.Write(b)
			rh.Write(b)
			if !bytes.Equal(h.Sum([]byte{1}), rh.Sum([]byte{1})) || h.Sum32() != rh.Sum32() {
				t.Fatalf("digest poly %#x n=%d", poly, n)
			}
			st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
			rst, _ := rh.(encoding.BinaryMarshaler).MarshalBinary()
			if !bytes.Equal(st, rst) {
				t.Fatalf("state %x want %x", st, rst)
			}
		}
	}
	if crc32.MakeTable(crc32.IEEE) != crc32.IEEETable || crc32.MakeTable(crc32.Castagnoli) != crc32.MakeTable(crc32.Castagnoli) {
		t.Error("shared tables")
	}
	if crc32.ChecksumIEEE([]byte("hello")) != realcrc.ChecksumIEEE([]byte("hello")) || crc32.NewIEEE().Size() != 4 {
		t.Error("IEEE")
	}
	// Restoring state: into the same table, another table, bad input.
	h := crc32.NewIEEE()
	h.Write([]byte("abc"))
	st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
	same := crc32.NewIEEE()
	if err := same.(encoding.BinaryUnmarshaler).UnmarshalBinary(st); err != nil || same.Sum32() != h.Sum32() {
		t.Errorf("restore: %v", err)
	}
	other := crc32.New(crc32.MakeTable(crc32.Koopman))
	rother := realcrc.New(realcrc.MakeTable(realcrc.Koopman))
	for _, in := range [][]byte{st, st[:5], []byte("xyz!"), nil} {
		err := other.(encoding.BinaryUnmarshaler).UnmarshalBinary(in)
		rerr := rother.(encoding.BinaryUnmarshaler).UnmarshalBinary(in)
		if err == nil || err.Error() != rerr.Error() {
			t.Errorf("unmarshal %x: %v, want %v", in, err, rerr)
		}
	}
}
