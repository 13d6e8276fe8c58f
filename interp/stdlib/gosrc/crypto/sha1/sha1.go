// Package sha1 implements the SHA-1 hash function of RFC 3174. SHA-1 is
// broken for collision resistance: use it for compatibility, not security.
// The digest's state can be saved and restored with MarshalBinary and
// UnmarshalBinary, in the same layout as Go's.
package sha1

import (
	"crypto"
	"crypto/internal/blocks"
	"errors"
	"hash"
)

func init() {
	crypto.RegisterHash(crypto.SHA1, New)
}

const (
	Size      = 20 // bytes in a SHA-1 checksum
	BlockSize = 64 // the block size, in bytes
)

var initial = [5]uint32{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0}

// digest is the running state of one hash.
type digest struct {
	h    [5]uint32
	buf  [BlockSize]byte // input not yet hashed
	nbuf int             // bytes used in buf
	len  uint64          // input bytes written in all
}

// New returns a hash.Hash computing SHA-1.
func New() hash.Hash {
	d := &digest{}
	d.Reset()
	return d
}

func (d *digest) Reset() {
	d.h = initial
	d.nbuf = 0
	d.len = 0
}

func (d *digest) Size() int      { return Size }
func (d *digest) BlockSize() int { return BlockSize }

func (d *digest) Write(p []byte) (int, error) {
	n := len(p)
	d.len += uint64(n)
	if d.nbuf > 0 {
		c := copy(d.buf[d.nbuf:], p)
		d.nbuf += c
		p = p[c:]
		if d.nbuf < BlockSize {
			return n, nil
		}
		d.blocks(d.buf[:])
		d.nbuf = 0
	}
	if full := len(p) &^ (BlockSize - 1); full > 0 {
		d.blocks(p[:full])
		p = p[full:]
	}
	d.nbuf = copy(d.buf[:], p)
	return n, nil
}

// Sum appends the checksum of the input so far to b; the hash goes on.
func (d *digest) Sum(b []byte) []byte {
	c := *d
	sum := c.finish()
	return append(b, sum[:]...)
}

// finish pads the input, a 1 bit, zeros, and the bit length, to whole
// blocks, and returns the resulting state as bytes.
func (d *digest) finish() [Size]byte {
	bitLen := d.len << 3
	var pad [BlockSize + 8]byte
	pad[0] = 0x80
	n := 56 - d.nbuf
	if n <= 0 {
		n += BlockSize
	}
	for i := 0; i < 8; i++ {
		pad[n+i] = byte(bitLen >> (56 - 8*i))
	}
	d.Write(pad[:n+8])
	var out [Size]byte
	for i, w := range d.h {
		out[4*i], out[4*i+1], out[4*i+2], out[4*i+3] = byte(w>>24), byte(w>>16), byte(w>>8), byte(w)
	}
	return out
}

// blocks hashes whole 64-byte blocks of p into d.h (crypto/internal/blocks).
func (d *digest) blocks(p []byte) { blocks.SHA1Blocks(&d.h, p) }

// Sum returns the SHA-1 checksum of data.
func Sum(data []byte) [Size]byte {
	d := digest{}
	d.Reset()
	d.Write(data)
	return d.finish()
}

// The saved state: magic, the five state words, the pending block
// (zero-padded) and the total length, all big-endian.
const (
	magic     = "sha\x01"
	stateSize = len(magic) + 5*4 + BlockSize + 8
)

func (d *digest) MarshalBinary() ([]byte, error) {
	b := make([]byte, 0, stateSize)
	b = append(b, magic...)
	for _, w := range d.h {
		b = append(b, byte(w>>24), byte(w>>16), byte(w>>8), byte(w))
	}
	b = append(b, d.buf[:d.nbuf]...)
	b = append(b, make([]byte, BlockSize-d.nbuf)...)
	for i := 56; i >= 0; i -= 8 {
		b = append(b, byte(d.len>>uint(i)))
	}
	return b, nil
}

func (d *digest) UnmarshalBinary(b []byte) error {
	if len(b) < len(magic) || string(b[:len(magic)]) != magic {
		return errors.New("crypto/sha1: invalid hash state identifier")
	}
	if len(b) != stateSize {
		return errors.New("crypto/sha1: invalid hash state size")
	}
	b = b[len(magic):]
	for i := range d.h {
		d.h[i] = uint32(b[0])<<24 | uint32(b[1])<<16 | uint32(b[2])<<8 | uint32(b[3])
		b = b[4:]
	}
	b = b[copy(d.buf[:], b):]
	d.len = 0
	for _, c := range b[:8] {
		d.len = d.len<<8 | uint64(c)
	}
	d.nbuf = int(d.len % BlockSize)
	return nil
}
