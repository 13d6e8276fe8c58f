package fnv_test

import (
	"bytes"
	"encoding"
	realfnv "hash/fnv"
	"math/rand"
	"testing"

	"gosrctest/hash"
	"gosrctest/hash/fnv"
)

func TestAgainstReal(t *testing.T) {
	type realHash = interface {
		Write([]byte) (int, error)
		Sum([]byte) []byte
		Size() int
		BlockSize() int
		Reset()
	}
	vs := []struct {
		name string
		mine hash.Hash
		real realHash
	}{
		{"32", fnv.New32(), realfnv.New32()}, {"32a", fnv.New32a(), realfnv.New32a()},
		{"64", fnv.New64(), realfnv.New64()}, {"64a", fnv.New64a(), realfnv.New64a()},
		{"128", fnv.New128(), realfnv.New128()}, {"128a", fnv.New128a(), realfnv.New128a()},
	}
	rng := rand.New(rand.NewSource(15))
	for _, v := range vs {
		if v.mine.Size() != v.real.Size() || v.mine.BlockSize() != 1 || !bytes.Equal(v.mine.Sum(nil), v.real.Sum(nil)) {
			t.Fatalf("%s: size or initial sum", v.name)
		}
		for i := 0; i < 50; i++ {
			b := make([]byte, rng.Intn(70))
			rng.Read(b)
			v.mine.Write(b)
			v.real.Write(b)
			if got, want := v.mine.Sum([]byte("x")), v.real.Sum([]byte("x")); !bytes.Equal(got, want) {
				t.Fatalf("%s: Sum %x want %x", v.name, got, want)
			}
			if h, ok := v.mine.(hash.Hash32); ok && h.Sum32() != v.real.(interface{ Sum32() uint32 }).Sum32() {
				t.Fatalf("%s: Sum32", v.name)
			}
			if h, ok := v.mine.(hash.Hash64); ok && h.Sum64() != v.real.(interface{ Sum64() uint64 }).Sum64() {
				t.Fatalf("%s: Sum64", v.name)
			}
			// The saved state is the real package's, byte for byte.
			st, _ := v.mine.(encoding.BinaryMarshaler).MarshalBinary()
			rst, _ := v.real.(encoding.BinaryMarshaler).MarshalBinary()
			if !bytes.Equal(st, rst) {
				t.Fatalf("%s: state %x want %x", v.name, st, rst)
			}
			if i == 25 {
				v.mine.Reset()
				v.real.Reset()
			}
		}
		// Restore into a fresh hash and continue identically.
		st, _ := v.mine.(encoding.BinaryMarshaler).MarshalBinary()
		fresh := map[string]func() hash.Hash{"32": func() hash.Hash { return fnv.New32() }, "32a": func() hash.Hash { return fnv.New32a() },
			"64": func() hash.Hash { return fnv.New64() }, "64a": func() hash.Hash { return fnv.New64a() }, "128": fnv.New128, "128a": fnv.New128a}[v.name]()
		if err := fresh.(encoding.BinaryUnmarshaler).UnmarshalBinary(st); err != nil || !bytes.Equal(fresh.Sum(nil), v.mine.Sum(nil)) {
			t.Fatalf("%s: restore: %v", v.name, err)
		}
		bad := append([]byte{}, st...)
		bad[3] ^= 0x7f
		rerr := v.real.(encoding.BinaryUnmarshaler).UnmarshalBinary(bad)
		if err := fresh.(encoding.BinaryUnmarshaler).UnmarshalBinary(bad); err == nil || err.Error() != rerr.Error() {
			t.Errorf("%s: bad magic: %v, want %v", v.name, err, rerr)
		}
		rerr = v.real.(encoding.BinaryUnmarshaler).UnmarshalBinary(st[:len(st)-1])
		if err := fresh.(encoding.BinaryUnmarshaler).UnmarshalBinary(st[:len(st)-1]); err == nil || err.Error() != rerr.Error() {
			t.Errorf("%s: short state: %v, want %v", v.name, err, rerr)
		}
	}
}
