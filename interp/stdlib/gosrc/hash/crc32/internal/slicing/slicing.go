// Package slicing holds the CRC-32 loops of hash/crc32 over a byte table
// and over eight tables. The interpreter binds this package in C++
// (interp/stdlib/crypto), and that binding wins over this source; this Go
// version is what hash/crc32 uses when it is tested with the Go toolchain.
//
// Both take and return the CRC register without the outer complements.
package slicing

// Update adds p to crc a byte at a time with tab, the CRC of each byte.
func Update(crc uint32, tab *[256]uint32, p []byte) uint32 {
	for _, v := range p {
		crc = tab[byte(crc)^v] ^ crc>>8
	}
	return crc
}

// Update8 adds p to crc eight bytes a step; s[k] holds the CRC of a byte
// followed by k zero bytes. The tail goes a byte at a time with s[0].
func Update8(crc uint32, s *[8][256]uint32, p []byte) uint32 {
	for len(p) >= 8 {
		crc ^= uint32(p[0]) | uint32(p[1])<<8 | uint32(p[2])<<16 | uint32(p[3])<<24
		crc = s[0][p[7]] ^ s[1][p[6]] ^ s[2][p[5]] ^ s[3][p[4]] ^
			s[4][crc>>24] ^ s[5][crc>>16&0xff] ^ s[6][crc>>8&0xff] ^ s[7][crc&0xff]
		p = p[8:]
	}
	return Update(crc, &s[0], p)
}
