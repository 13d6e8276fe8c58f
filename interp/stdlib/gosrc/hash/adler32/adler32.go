// Package adler32 implements the Adler-32 checksum of RFC 1950: two sums
// modulo 65521, of the bytes (plus one) and of those running sums, packed
// as s2<<16 | s1. Sums are big-endian.
package adler32

import (
	"errors"
	"hash"
)

// Size is the number of bytes of an Adler-32 sum.
const Size = 4

const (
	mod = 65521
	// nmax is the most bytes whose sums fit in 32 bits before the modulo.
	nmax = 5552
)

// digest is s2<<16 | s1.
type digest uint32

// New returns a running Adler-32, starting at 1.
func New() hash.Hash32 {
	d := digest(1)
	return &d
}

func (d *digest) Reset()         { *d = 1 }
func (d *digest) Size() int      { return Size }
func (d *digest) BlockSize() int { return 4 }
func (d *digest) Sum32() uint32  { return uint32(*d) }

func update(d digest, p []byte) digest {
	s1, s2 := uint32(d&0xffff), uint32(d>>16)
	for len(p) > 0 {
		chunk := p
		if len(chunk) > nmax {
			chunk = chunk[:nmax]
		}
		p = p[len(chunk):]
		for _, c := range chunk {
			s1 += uint32(c)
			s2 += s1
		}
		s1 %= mod
		s2 %= mod
	}
	return digest(s2<<16 | s1)
}

func (d *digest) Write(p []byte) (nn int, err error) {
	*d = update(*d, p)
	return len(p), nil
}

func (d *digest) Sum(in []byte) []byte {
	s := uint32(*d)
	return append(in, byte(s>>24), byte(s>>16), byte(s>>8), byte(s))
}

// Checksum returns the Adler-32 of data.
func Checksum(data []byte) uint32 { return uint32(update(1, data)) }

const (
	magic         = "adl\x01"
	marshaledSize = len(magic) + 4
)

// MarshalBinary saves the digest's state.
func (d *digest) MarshalBinary() ([]byte, error) {
	s := uint32(*d)
	return append([]byte(magic), byte(s>>24), byte(s>>16), byte(s>>8), byte(s)), nil
}

// UnmarshalBinary restores state saved by MarshalBinary.
func (d *digest) UnmarshalBinary(b []byte) error {
	if len(b) < len(magic) || string(b[:len(magic)]) != magic {
		return errors.New("hash/adler32: invalid hash state identifier")
	}
	if len(b) != marshaledSize {
		return errors.New("hash/adler32: invalid hash state size")
	}
	*d = digest(uint32(b[4])<<24 | uint32(b[5])<<16 | uint32(b[6])<<8 | uint32(b[7]))
	return nil
}
