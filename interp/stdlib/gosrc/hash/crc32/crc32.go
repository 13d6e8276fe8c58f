// Package crc32 implements the 32-bit cyclic redundancy check, CRC-32, over
// any polynomial given in reversed (LSB-first) notation, with the IEEE,
// Castagnoli and Koopman polynomials predefined. Sums are big-endian.
//
// A Table holds the CRC of each byte value. The IEEE and Castagnoli tables
// also have eight-way tables (the CRC of a byte followed by 0 to 7 zero
// bytes), so that long inputs go eight bytes a step. All of them are built
// when the package initialises, which needs no lock.
package crc32

import (
	"errors"
	"hash"
	"hash/crc32/internal/slicing"
)

// Size is the number of bytes of a CRC-32 sum.
const Size = 4

// Predefined polynomials, reversed.
const (
	IEEE       = 0xedb88320 // by far the most common; Ethernet, zip, PNG, ...
	Castagnoli = 0x82f63b78 // iSCSI, ext4, ...
	Koopman    = 0xeb31d82e
)

// Table holds the CRC of every byte value under one polynomial.
type Table [256]uint32

// IEEETable belongs to the IEEE polynomial; MakeTable(IEEE) returns it.
var IEEETable = simpleTable(IEEE)

var (
	castagnoliTable = simpleTable(Castagnoli)
	ieeeSlicing     = makeSlicing8(IEEETable)
	castSlicing     = makeSlicing8(castagnoliTable)
)

// simpleTable computes the byte table of poly one bit at a time.
func simpleTable(poly uint32) *Table {
	t := new(Table)
	for i := range t {
		crc := uint32(i)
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

// MakeTable returns a Table for the polynomial; the IEEE and Castagnoli
// tables are made once and shared. It must not be modified.
func MakeTable(poly uint32) *Table {
	switch poly {
	case IEEE:
		return IEEETable
	case Castagnoli:
		return castagnoliTable
	}
	return simpleTable(poly)
}

// slicing8 holds the table and its seven shifted copies.
type slicing8 [8][256]uint32

func makeSlicing8(t *Table) *slicing8 {
	s := new(slicing8)
	s[0] = *t
	for i := 0; i < 256; i++ {
		crc := t[i]
		for k := 1; k < 8; k++ {
			crc = t[crc&0xff] ^ crc>>8
			s[k][i] = crc
		}
	}
	return s
}

// slicingFor returns the eight-way tables of tab, when it has them.
func slicingFor(tab *Table) *slicing8 {
	switch tab {
	case IEEETable:
		return ieeeSlicing
	case castagnoliTable:
		return castSlicing
	}
	return nil
}

// update adds p to the (complemented on the outside) crc; the loops are in
// hash/crc32/internal/slicing.
func update(crc uint32, tab *Table, p []byte) uint32 {
	if len(p) >= 16 {
		if s := slicingFor(tab); s != nil {
			return ^slicing.Update8(^crc, (*[8][256]uint32)(s), p)
		}
	}
	return ^slicing.Update(^crc, (*[256]uint32)(tab), p)
}

// Update continues crc over the bytes of p.
func Update(crc uint32, tab *Table, p []byte) uint32 {
	return update(crc, tab, p)
}

// Checksum returns the CRC-32 of data under tab's polynomial.
func Checksum(data []byte, tab *Table) uint32 { return update(0, tab, data) }

// ChecksumIEEE returns the CRC-32 of data under the IEEE polynomial.
func ChecksumIEEE(data []byte) uint32 { return update(0, IEEETable, data) }

// digest is a running CRC-32 over one table.
type digest struct {
	crc uint32
	tab *Table
}

// New returns a running CRC-32 over tab's polynomial, starting from
// zero.
func New(tab *Table) hash.Hash32 {
	return &digest{0, tab}
}

// NewIEEE is New(IEEETable).
func NewIEEE() hash.Hash32 { return New(IEEETable) }

func (d *digest) Size() int      { return Size }
func (d *digest) BlockSize() int { return 1 }
func (d *digest) Reset()         { d.crc = 0 }
func (d *digest) Sum32() uint32  { return d.crc }

func (d *digest) Write(p []byte) (n int, err error) {
	d.crc = update(d.crc, d.tab, p)
	return len(p), nil
}

func (d *digest) Sum(in []byte) []byte {
	s := d.Sum32()
	return append(in, byte(s>>24), byte(s>>16), byte(s>>8), byte(s))
}

// The saved state: a magic string, the table's fingerprint (the IEEE CRC of
// its words, big-endian) and the crc.
const (
	magic         = "crc\x01"
	marshaledSize = len(magic) + 4 + 4
)

func appendUint32(b []byte, v uint32) []byte {
	return append(b, byte(v>>24), byte(v>>16), byte(v>>8), byte(v))
}

func readUint32(b []byte) uint32 {
	return uint32(b[3]) | uint32(b[2])<<8 | uint32(b[1])<<16 | uint32(b[0])<<24
}

// tableSum fingerprints a table, so state saved with one table is not
// restored into a digest of another.
func tableSum(t *Table) uint32 {
	var b [1024]byte
	p := b[:0]
	if t != nil {
		for _, v := range t {
			p = appendUint32(p, v)
		}
	}
	return ChecksumIEEE(p)
}

// MarshalBinary saves the digest's state.
func (d *digest) MarshalBinary() ([]byte, error) {
	b := make([]byte, 0, marshaledSize)
	b = append(b, magic...)
	b = appendUint32(b, tableSum(d.tab))
	b = appendUint32(b, d.crc)
	return b, nil
}

// UnmarshalBinary restores state saved by MarshalBinary.
func (d *digest) UnmarshalBinary(b []byte) error {
	if len(b) < len(magic) || string(b[:len(magic)]) != magic {
		return errors.New("hash/crc32: invalid hash state identifier")
	}
	if len(b) != marshaledSize {
		return errors.New("hash/crc32: invalid hash state size")
	}
	if tableSum(d.tab) != readUint32(b[4:]) {
		return errors.New("hash/crc32: tables do not match")
	}
	d.crc = readUint32(b[8:])
	return nil
}
