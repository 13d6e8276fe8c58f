// Package md5 implements the MD5 hash function of RFC 1321. MD5 is broken
// for collision resistance: use it for compatibility, not security. The
// digest's state can be saved and restored with MarshalBinary and
// UnmarshalBinary, in the same layout as Go's.
package md5

import (
	"crypto"
	"crypto/internal/blocks"
	"errors"
	"hash"
)

func init() {
	crypto.RegisterHash(crypto.MD5, New)
}

const (
	Size      = 16 // bytes in an MD5 checksum
	BlockSize = 64 // the block size, in bytes
)

var initial = [4]uint32{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476}

// digest is the running state of one hash.
type digest struct {
	s    [4]uint32
	buf  [BlockSize]byte // input not yet hashed
	nbuf int             // bytes used in buf
	len  uint64          // input bytes written in all
}

// New returns a hash.Hash computing MD5.
func New() hash.Hash {
	d := &digest{}
	d.Reset()
	return d
}

func (d *digest) Reset() {
	d.s = initial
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

// finish pads the input, a 1 bit, zeros, and the little-endian bit length,
// to whole blocks, and returns the state as little-endian bytes.
func (d *digest) finish() [Size]byte {
	bitLen := d.len << 3
	var pad [BlockSize + 8]byte
	pad[0] = 0x80
	n := 56 - d.nbuf
	if n <= 0 {
		n += BlockSize
	}
	for i := 0; i < 8; i++ {
		pad[n+i] = byte(bitLen >> (8 * i))
	}
	d.Write(pad[:n+8])
	var out [Size]byte
	for i, w := range d.s {
		out[4*i], out[4*i+1], out[4*i+2], out[4*i+3] = byte(w), byte(w>>8), byte(w>>16), byte(w>>24)
	}
	return out
}

// blocks hashes whole 64-byte blocks of p into d.s (crypto/internal/blocks).
func (d *digest) blocks(p []byte) { blocks.MD5Blocks(&d.s, p) }

// Sum returns the MD5 checksum of data.
func Sum(data []byte) [Size]byte {
	d := digest{}
	d.Reset()
	d.Write(data)
	return d.finish()
}

// The saved state: magic, the four state words and the total length
// big-endian, with the pending block (zero-padded) between them.
const (
	magic     = "md5\x01"
	stateSize = len(magic) + 4*4 + BlockSize + 8
)

func (d *digest) MarshalBinary() ([]byte, error) {
	b := make([]byte, 0, stateSize)
	b = append(b, magic...)
	for _, w := range d.s {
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
		return errors.New("crypto/md5: invalid hash state identifier")
	}
	if len(b) != stateSize {
		return errors.New("crypto/md5: invalid hash state size")
	}
	b = b[len(magic):]
	for i := range d.s {
		d.s[i] = uint32(b[0])<<24 | uint32(b[1])<<16 | uint32(b[2])<<8 | uint32(b[3])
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
