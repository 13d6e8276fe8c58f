// Package sha512 implements the SHA-384, SHA-512, SHA-512/224 and
// SHA-512/256 hash functions of FIPS 180-4. The digests' state can be
// saved and restored with MarshalBinary and UnmarshalBinary, in the same
// layout as Go's.
package sha512

import (
	"crypto"
	"crypto/internal/blocks"
	"errors"
	"hash"
)

func init() {
	crypto.RegisterHash(crypto.SHA384, New384)
	crypto.RegisterHash(crypto.SHA512, New)
	crypto.RegisterHash(crypto.SHA512_224, New512_224)
	crypto.RegisterHash(crypto.SHA512_256, New512_256)
}

const (
	Size      = 64  // bytes in a SHA-512 checksum
	Size224   = 28  // bytes in a SHA-512/224 checksum
	Size256   = 32  // bytes in a SHA-512/256 checksum
	Size384   = 48  // bytes in a SHA-384 checksum
	BlockSize = 128 // the block size of all four, in bytes
)

// The truncated variants start from state words of their own, made by
// hashing their name ("SHA-512/224") with SHA-512 started from the
// SHA-512 words each XORed with 0xa5a5a5a5a5a5a5a5.
var sha512t224IV, sha512t256IV = truncatedIV("SHA-512/224"), truncatedIV("SHA-512/256")

func truncatedIV(name string) [8]uint64 {
	d := digest{fn: crypto.SHA512}
	for i, w := range sha512IV {
		d.h[i] = w ^ 0xa5a5a5a5a5a5a5a5
	}
	d.Write([]byte(name))
	d.finish()
	return d.h
}

// digest is the running state of one hash.
type digest struct {
	h    [8]uint64
	buf  [BlockSize]byte // input not yet hashed
	nbuf int             // bytes used in buf
	len  uint64          // input bytes written in all
	fn   crypto.Hash     // which of the four
}

func newDigest(fn crypto.Hash) *digest {
	d := &digest{fn: fn}
	d.Reset()
	return d
}

// New returns a hash.Hash computing SHA-512.
func New() hash.Hash { return newDigest(crypto.SHA512) }

// New384 returns a hash.Hash computing SHA-384.
func New384() hash.Hash { return newDigest(crypto.SHA384) }

// New512_224 returns a hash.Hash computing SHA-512/224.
func New512_224() hash.Hash { return newDigest(crypto.SHA512_224) }

// New512_256 returns a hash.Hash computing SHA-512/256.
func New512_256() hash.Hash { return newDigest(crypto.SHA512_256) }

func (d *digest) Reset() {
	switch d.fn {
	case crypto.SHA384:
		d.h = sha384IV
	case crypto.SHA512_224:
		d.h = sha512t224IV
	case crypto.SHA512_256:
		d.h = sha512t256IV
	default:
		d.h = sha512IV
	}
	d.nbuf = 0
	d.len = 0
}

func (d *digest) Size() int {
	switch d.fn {
	case crypto.SHA384:
		return Size384
	case crypto.SHA512_224:
		return Size224
	case crypto.SHA512_256:
		return Size256
	}
	return Size
}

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
	return append(b, sum[:c.Size()]...)
}

// finish pads the input, a 1 bit, zeros, and the 128-bit bit length, to
// whole blocks, and returns the resulting state as bytes.
func (d *digest) finish() [Size]byte {
	bitLen := d.len << 3
	var pad [BlockSize + 16]byte
	pad[0] = 0x80
	n := 112 - d.nbuf
	if n <= 0 {
		n += BlockSize
	}
	hi := d.len >> 61 // the bit length's upper 64 bits
	for i := 0; i < 8; i++ {
		pad[n+i] = byte(hi >> (56 - 8*i))
		pad[n+8+i] = byte(bitLen >> (56 - 8*i))
	}
	d.Write(pad[:n+16])
	var out [Size]byte
	for i, w := range d.h {
		for k := 0; k < 8; k++ {
			out[8*i+k] = byte(w >> (56 - 8*k))
		}
	}
	return out
}

// blocks hashes whole 128-byte blocks of p into d.h (crypto/internal/blocks).
func (d *digest) blocks(p []byte) { blocks.SHA512Blocks(&d.h, p) }

func sum(fn crypto.Hash, data []byte) [Size]byte {
	d := digest{fn: fn}
	d.Reset()
	d.Write(data)
	return d.finish()
}

// Sum512 returns the SHA-512 checksum of data.
func Sum512(data []byte) [Size]byte { return sum(crypto.SHA512, data) }

// Sum384 returns the SHA-384 checksum of data.
func Sum384(data []byte) [Size384]byte {
	var out [Size384]byte
	full := sum(crypto.SHA384, data)
	copy(out[:], full[:])
	return out
}

// Sum512_224 returns the SHA-512/224 checksum of data.
func Sum512_224(data []byte) [Size224]byte {
	var out [Size224]byte
	full := sum(crypto.SHA512_224, data)
	copy(out[:], full[:])
	return out
}

// Sum512_256 returns the SHA-512/256 checksum of data.
func Sum512_256(data []byte) [Size256]byte {
	var out [Size256]byte
	full := sum(crypto.SHA512_256, data)
	copy(out[:], full[:])
	return out
}

// The saved state: a magic string naming the function, the eight state
// words, the pending block (zero-padded) and the total length, all
// big-endian.
const (
	magic384    = "sha\x04"
	magic512224 = "sha\x05"
	magic512256 = "sha\x06"
	magic512    = "sha\x07"
	stateSize   = len(magic512) + 8*8 + BlockSize + 8
)

func (d *digest) magic() string {
	switch d.fn {
	case crypto.SHA384:
		return magic384
	case crypto.SHA512_224:
		return magic512224
	case crypto.SHA512_256:
		return magic512256
	}
	return magic512
}

func (d *digest) MarshalBinary() ([]byte, error) {
	b := make([]byte, 0, stateSize)
	b = append(b, d.magic()...)
	for _, w := range d.h {
		b = appendBE64(b, w)
	}
	b = append(b, d.buf[:d.nbuf]...)
	b = append(b, make([]byte, BlockSize-d.nbuf)...)
	return appendBE64(b, d.len), nil
}

func (d *digest) UnmarshalBinary(b []byte) error {
	m := d.magic()
	if len(b) < len(m) || string(b[:len(m)]) != m {
		return errors.New("crypto/sha512: invalid hash state identifier")
	}
	if len(b) != stateSize {
		return errors.New("crypto/sha512: invalid hash state size")
	}
	b = b[len(m):]
	for i := range d.h {
		d.h[i] = be64(b)
		b = b[8:]
	}
	b = b[copy(d.buf[:], b):]
	d.len = be64(b)
	d.nbuf = int(d.len % BlockSize)
	return nil
}

func appendBE64(b []byte, x uint64) []byte {
	return append(b, byte(x>>56), byte(x>>48), byte(x>>40), byte(x>>32), byte(x>>24), byte(x>>16), byte(x>>8), byte(x))
}

func be64(b []byte) uint64 {
	return uint64(b[0])<<56 | uint64(b[1])<<48 | uint64(b[2])<<40 | uint64(b[3])<<32 |
		uint64(b[4])<<24 | uint64(b[5])<<16 | uint64(b[6])<<8 | uint64(b[7])
}
