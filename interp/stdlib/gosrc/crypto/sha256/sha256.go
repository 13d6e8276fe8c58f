// Package sha256 implements the SHA-224 and SHA-256 hash functions of
// FIPS 180-4. The digests' state can be saved and restored with
// MarshalBinary and UnmarshalBinary, in the same layout as Go's.
package sha256

import (
	"crypto"
	"crypto/internal/blocks"
	"errors"
	"hash"
)

func init() {
	crypto.RegisterHash(crypto.SHA224, New224)
	crypto.RegisterHash(crypto.SHA256, New)
}

const (
	Size      = 32 // bytes in a SHA-256 checksum
	Size224   = 28 // bytes in a SHA-224 checksum
	BlockSize = 64 // the block size of both, in bytes
)

// digest is the running state of one hash.
type digest struct {
	h     [8]uint32
	buf   [BlockSize]byte // input not yet hashed
	nbuf  int             // bytes used in buf
	len   uint64          // input bytes written in all
	is224 bool
}

// New returns a hash.Hash computing SHA-256.
func New() hash.Hash {
	d := &digest{}
	d.Reset()
	return d
}

// New224 returns a hash.Hash computing SHA-224.
func New224() hash.Hash {
	d := &digest{is224: true}
	d.Reset()
	return d
}

func (d *digest) Reset() {
	if d.is224 {
		d.h = sha224IV
	} else {
		d.h = sha256IV
	}
	d.nbuf = 0
	d.len = 0
}

func (d *digest) Size() int {
	if d.is224 {
		return Size224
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

// finish pads the input, a 1 bit, zeros, and the bit length, so that it
// fills whole blocks, and returns the resulting state as bytes.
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
func (d *digest) blocks(p []byte) { blocks.SHA256Blocks(&d.h, p) }

// Sum256 returns the SHA-256 checksum of data.
func Sum256(data []byte) [Size]byte {
	d := digest{}
	d.Reset()
	d.Write(data)
	return d.finish()
}

// Sum224 returns the SHA-224 checksum of data.
func Sum224(data []byte) [Size224]byte {
	d := digest{is224: true}
	d.Reset()
	d.Write(data)
	full := d.finish()
	var out [Size224]byte
	copy(out[:], full[:])
	return out
}

// The saved state: a magic string naming the function, the eight state
// words, the pending block (zero-padded) and the total length, all
// big-endian.
const (
	magic224  = "sha\x02"
	magic256  = "sha\x03"
	stateSize = len(magic256) + 8*4 + BlockSize + 8
)

func (d *digest) MarshalBinary() ([]byte, error) {
	b := make([]byte, 0, stateSize)
	if d.is224 {
		b = append(b, magic224...)
	} else {
		b = append(b, magic256...)
	}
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
	magic := magic256
	if d.is224 {
		magic = magic224
	}
	if len(b) < len(magic) || string(b[:len(magic)]) != magic {
		return errors.New("crypto/sha256: invalid hash state identifier")
	}
	if len(b) != stateSize {
		return errors.New("crypto/sha256: invalid hash state size")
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
