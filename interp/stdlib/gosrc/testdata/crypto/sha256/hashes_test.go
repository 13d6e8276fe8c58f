// The hash packages, HMAC and crypto.Hash against Go 1.19's, in one place.
package sha256_test

import (
	"bytes"
	realcrypto "crypto"
	realhmac "crypto/hmac"
	realmd5 "crypto/md5"
	realsha1 "crypto/sha1"
	realsha256 "crypto/sha256"
	realsha512 "crypto/sha512"
	"encoding"
	"hash"
	"math/rand"
	"testing"

	"gosrctest/crypto"
	"gosrctest/crypto/hmac"
	"gosrctest/crypto/md5"
	"gosrctest/crypto/sha1"
	"gosrctest/crypto/sha256"
	"gosrctest/crypto/sha512"
	ghash "gosrctest/hash"
)

type pair struct {
	name string
	mine func() ghash.Hash // the embedded hash package is a separate copy here
	real func() hash.Hash
}

var pairs = []pair{
	{"md5", md5.New, realmd5.New}, {"sha1", sha1.New, realsha1.New},
	{"sha224", sha256.New224, realsha256.New224}, {"sha256", sha256.New, realsha256.New},
	{"sha384", sha512.New384, realsha512.New384}, {"sha512", sha512.New, realsha512.New},
	{"sha512/224", sha512.New512_224, realsha512.New512_224}, {"sha512/256", sha512.New512_256, realsha512.New512_256},
}

// Inputs of every length around the block and padding boundaries, written
// in random pieces, give Go's digests, Sum appends, and the saved states
// are byte-for-byte Go's and restore into Go's digests.
func TestDigestsAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(5))
	for _, p := range pairs {
		for n := 0; n < 300; n++ {
			data := make([]byte, n)
			rng.Read(data)
			var h hash.Hash = p.mine()
			r := p.real()
			for rest := data; len(rest) > 0; {
				k := rng.Intn(len(rest) + 1)
				h.Write(rest[:k])
				r.Write(rest[:k])
				rest = rest[k:]
			}
			if got, want := h.Sum([]byte("pre")), r.Sum([]byte("pre")); !bytes.Equal(got, want) {
				t.Fatalf("%s len %d: %x want %x", p.name, n, got, want)
			}
			st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
			rst, _ := r.(encoding.BinaryMarshaler).MarshalBinary()
			if !bytes.Equal(st, rst) {
				t.Fatalf("%s len %d: state %x want %x", p.name, n, st, rst)
			}
			restored := p.mine()
			if err := restored.(encoding.BinaryUnmarshaler).UnmarshalBinary(rst); err != nil {
				t.Fatal(err)
			}
			restored.Write([]byte("more"))
			r.Write([]byte("more"))
			if !bytes.Equal(restored.Sum(nil), r.Sum(nil)) {
				t.Fatalf("%s len %d: restored state", p.name, n)
			}
			if h.Size() != r.Size() || h.BlockSize() != r.BlockSize() {
				t.Fatalf("%s sizes", p.name)
			}
			h.Reset()
			r.Reset()
			if !bytes.Equal(h.Sum(nil), r.Sum(nil)) {
				t.Fatalf("%s Reset", p.name)
			}
		}
		// Wrong states give Go's errors.
		for _, other := range pairs {
			st, _ := other.real().(encoding.BinaryMarshaler).MarshalBinary()
			for _, in := range [][]byte{st, st[:len(st)-1], nil, []byte("sh")} {
				err := p.mine().(encoding.BinaryUnmarshaler).UnmarshalBinary(in)
				rerr := p.real().(encoding.BinaryUnmarshaler).UnmarshalBinary(in)
				if (err == nil) != (rerr == nil) || (err != nil && err.Error() != rerr.Error()) {
					t.Errorf("%s restoring %s state (%d bytes): %v want %v", p.name, other.name, len(in), err, rerr)
				}
			}
		}
	}
	big := make([]byte, 100000)
	rng.Read(big)
	if md5.Sum(big) != realmd5.Sum(big) || sha1.Sum(big) != realsha1.Sum(big) || sha256.Sum256(big) != realsha256.Sum256(big) ||
		sha256.Sum224(big) != realsha256.Sum224(big) || sha512.Sum512(big) != realsha512.Sum512(big) ||
		sha512.Sum384(big) != realsha512.Sum384(big) || sha512.Sum512_224(big) != realsha512.Sum512_224(big) ||
		sha512.Sum512_256(big) != realsha512.Sum512_256(big) {
		t.Error("Sum functions")
	}
}

func TestHMACAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(6))
	for _, p := range pairs {
		for _, klen := range []int{0, 1, 20, 63, 64, 65, 127, 128, 129, 300} {
			key := make([]byte, klen)
			rng.Read(key)
			m, r := hmac.New(p.mine, key), realhmac.New(p.real, key)
			msg := make([]byte, rng.Intn(500))
			rng.Read(msg)
			m.Write(msg)
			r.Write(msg)
			a, b := m.Sum([]byte{9}), r.Sum([]byte{9})
			m.Write(msg[:len(msg)/2])
			r.Write(msg[:len(msg)/2])
			c, d := m.Sum(nil), r.Sum(nil)
			m.Reset()
			r.Reset()
			m.Write([]byte("x"))
			r.Write([]byte("x"))
			if !bytes.Equal(a, b) || !bytes.Equal(c, d) || !bytes.Equal(m.Sum(nil), r.Sum(nil)) || m.Size() != r.Size() || m.BlockSize() != r.BlockSize() {
				t.Fatalf("%s key %d", p.name, klen)
			}
			if !hmac.Equal(a, b) || hmac.Equal(a, c) || hmac.Equal(a, a[:len(a)-1]) {
				t.Fatal("Equal")
			}
		}
	}
	shared := sha256.New()
	func() {
		defer func() {
			if r := recover(); r != "crypto/hmac: hash generation function does not produce unique values" {
				t.Errorf("recovered %v", r)
			}
		}()
		hmac.New(func() ghash.Hash { return shared }, nil)
	}()
}

func TestHashNames(t *testing.T) {
	for h := crypto.Hash(0); h <= 20; h++ {
		if h.String() != realcrypto.Hash(h).String() {
			t.Errorf("%d: %s want %s", h, h, realcrypto.Hash(h))
		}
		if h > 0 && h < 20 && h.Size() != realcrypto.Hash(h).Size() {
			t.Errorf("%s size", h)
		}
	}
	if !crypto.SHA256.Available() || crypto.MD4.Available() || crypto.SHA512_256.New().Size() != 32 || crypto.SHA1.HashFunc() != crypto.SHA1 {
		t.Error("registry")
	}
	for _, f := range []func(){func() { crypto.Hash(99).Size() }, func() { crypto.MD4.New() }, func() { crypto.RegisterHash(50, nil) }} {
		var got, want any
		func() { defer func() { got = recover() }(); f() }()
		switch {
		case got == "crypto: Size of unknown hash function", got == "crypto: requested hash function #1 is unavailable",
			got == "crypto: RegisterHash of unknown hash function":
		default:
			t.Errorf("panic %v %v", got, want)
		}
	}
}
