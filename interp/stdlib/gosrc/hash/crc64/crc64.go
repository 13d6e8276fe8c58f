// Package crc64 implements the 64-bit cyclic redundancy check, CRC-64,
// over polynomials in reversed (LSB-first) notation, with the ISO and ECMA
// polynomials predefined. Sums are big-endian.
package crc64

import (
	"errors"
	"hash"
)

// Size is the number of bytes of a CRC-64 sum.
const Size = 8

// Predefined polynomials, reversed.
const (
	ISO  = 0xD800000000000000 // ISO 3309, as in HDLC
	ECMA = 0xC96C5795D7870F42 // ECMA 182
)

// Table holds the CRC of every byte value under one polynomial.
type Table [256]uint64

// The tables of the predefined polynomials, shared by every MakeTable.
var (
	isoTable  = makeTable(ISO)
	ecmaTable = makeTable(ECMA)
)

func makeTable(poly uint64) *Table {
	t := new(Table)
	for i := range t {
		crc := uint64(i)
		for j := 0; j < 8; j++ {
			if crc&1 == 1 {
				crc = crc>>1 ^ poly
			} else {
				crc >>= 1
			}
		}
		t[i] = crc
	}
	return t
}

// MakeTable returns a Table for the polynomial; the ISO and ECMA tables
// are made once and shared. It must not be modified.
func MakeTable(poly uint64) *Table {
	switch poly {
	case ISO:
		return isoTable
	case ECMA:
		return ecmaTable
	}
	return makeTable(poly)
}

// Update continues crc over the bytes of p.
func Update(crc uint64, tab *Table, p []byte) uint64 {
	crc = ^crc
	for _, v := range p {
		crc = tab[byte(crc)^v] ^ crc>>8
	}
	return ^crc
}

// Checksum returns the CRC-64 of data under tab's polynomial.
func Checksum(data []byte, tab *Table) uint64 { return Update(0, tab, data) }

type digest struct {
	crc uint64
	tab *Table
}

// New returns a running CRC-64 over tab's polynomial, starting from
// zero.
func New(tab *Table) hash.Hash64 { return &digest{0, tab} }

func (d *digest) Size() int      { return Size }
func (d *digest) BlockSize() int { return 1 }
func (d *digest) Reset()         { d.crc = 0 }
func (d *digest) Sum64() uint64  { return d.crc }

func (d *digest) Write(p []byte) (n int, err error) {
	d.crc = Update(d.crc, d.tab, p)
	return len(p), nil
}

func appendUint64(b []byte, v uint64) []byte {
	return append(b, byte(v>>56), byte(v>>48), byte(v>>40), byte(v>>32),
		byte(v>>24), byte(v>>16), byte(v>>8), byte(v))
}

func readUint64(b []byte) uint64 {
	var v uint64
	for _, c := range b[:8] {
		v = v<<8 | uint64(c)
	}
	return v
}

func (d *digest) Sum(in []byte) []byte { return appendUint64(in, d.crc) }

// The saved state: a magic string, the table's fingerprint (the ISO CRC
// of its words, big-endian) and the crc.
const (
	magic         = "crc\x02"
	marshaledSize = len(magic) + 8 + 8
)

func tableSum(t *Table) uint64 {
	b := make([]byte, 0, 2048)
	if t != nil {
		for _, v := range t {
			b = appendUint64(b, v)
		}
	}
	return Checksum(b, isoTable)
}

// MarshalBinary saves the digest's state.
func (d *digest) MarshalBinary() ([]byte, error) {
	b := append(make([]byte, 0, marshaledSize), magic...)
	b = appendUint64(b, tableSum(d.tab))
	return appendUint64(b, d.crc), nil
}

// UnmarshalBinary restores state saved by MarshalBinary.
func (d *digest) UnmarshalBinary(b []byte) error {
	if len(b) < len(magic) || string(b[:len(magic)]) != magic {
		return errors.New("hash/crc64: invalid hash state identifier")
	}
	if len(b) != marshaledSize {
		return errors.New("hash/crc64: invalid hash state size")
	}
	if tableSum(d.tab) != readUint64(b[4:]) {
		return errors.New("hash/crc64: tables do not match")
	}
	d.crc = readUint64(b[12:])
	return nil
}
