package crc64_test

import (
	"bytes"
	"encoding"
	realcrc "hash/crc64"
	"math/rand"
	"testing"

	"gosrctest/hash/crc64"
)

func TestAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(23))
	for _, poly := range []uint64{crc64.ISO, crc64.ECMA, 0x42F0E1EBA9EA3693} {
		tab, rtab := crc64.MakeTable(poly), realcrc.MakeTable(poly)
		if [256]uint64(*tab) != [256]uint64(*rtab) {
			t.Fatalf("table %#x", poly)
		}
		h, rh := crc64.New(tab), realcrc.New(rtab)
		for _, n := range []int{0, 1, 8, 100, 3000} {
			b := make([]byte, n)
			rng.Read(b)
			if crc64.Checksum(b, tab) != realcrc.Checksum(b, rtab) || crc64.Update(7, tab, b) != realcrc.Update(7, rtab, b) {
				t.Fatalf("checksum %#x n=%d", poly, n)
			}
			h.Write(b)
			rh.Write(b)
			st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
			rst, _ := rh.(encoding.BinaryMarshaler).MarshalBinary()
			if !bytes.Equal(h.Sum([]byte{9}), rh.Sum([]byte{9})) || h.Sum64() != rh.Sum64() || !bytes.Equal(st, rst) {
				t.Fatalf("digest %#x n=%d", poly, n)
			}
		}
		st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
		other, rother := crc64.New(crc64.MakeTable(crc64.ISO^1)), realcrc.New(realcrc.MakeTable(realcrc.ISO^1))
		for _, in := range [][]byte{st, st[:9], []byte("nope"), nil} {
			err := other.(encoding.BinaryUnmarshaler).UnmarshalBinary(in)
			rerr := rother.(encoding.BinaryUnmarshaler).UnmarshalBinary(in)
			if err == nil || err.Error() != rerr.Error() {
				t.Errorf("unmarshal %x: %v, want %v", in, err, rerr)
			}
		}
		fresh := crc64.New(tab)
		if err := fresh.(encoding.BinaryUnmarshaler).UnmarshalBinary(st); err != nil || fresh.Sum64() != h.Sum64() {
			t.Errorf("restore: %v", err)
		}
	}
	if crc64.MakeTable(crc64.ECMA) != crc64.MakeTable(crc64.ECMA) || crc64.New(crc64.MakeTable(crc64.ISO)).Size() != 8 {
		t.Error("shared tables / size")
	}
}
