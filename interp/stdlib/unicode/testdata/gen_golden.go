// Command gen_golden prints unicode_golden.txt: FNV-1a digests of what Go's
// unicode, unicode/utf8 and unicode/utf16 functions answer over every rune
// (and over every short byte sequence built from interesting bytes), which
// the C++ tests recompute, plus a few explicit cases.
//
//	/usr/lib/go-1.19/bin/go run gen_golden.go > unicode_golden.txt
package main

import (
	"fmt"
	"unicode"
	"unicode/utf16"
	"unicode/utf8"
)

type digest uint64

func newDigest() digest { return 14695981039346656037 }
func (d *digest) byte(b byte) {
	*d ^= digest(b)
	*d *= 1099511628211
}
func (d *digest) int(v int64) {
	for i := 0; i < 8; i++ {
		d.byte(byte(v >> (8 * i)))
	}
}
func b2i(b bool) int64 {
	if b {
		return 1
	}
	return 0
}

// The byte sequences the utf8 digests run over: every first byte, followed
// by up to three bytes from a set that straddles each boundary.
var follow = []byte{0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc2, 0xf4, 0xff}

func sequences(f func([]byte)) {
	for b0 := 0; b0 < 256; b0++ {
		f([]byte{byte(b0)})
		for _, b1 := range follow {
			f([]byte{byte(b0), b1})
			for _, b2 := range follow {
				f([]byte{byte(b0), b1, b2})
				for _, b3 := range follow {
					f([]byte{byte(b0), b1, b2, b3})
				}
			}
		}
	}
}

func main() {
	classes := []struct {
		name string
		f    func(rune) bool
	}{
		{"IsLetter", unicode.IsLetter}, {"IsDigit", unicode.IsDigit}, {"IsNumber", unicode.IsNumber},
		{"IsUpper", unicode.IsUpper}, {"IsLower", unicode.IsLower}, {"IsTitle", unicode.IsTitle},
		{"IsMark", unicode.IsMark}, {"IsPunct", unicode.IsPunct}, {"IsSymbol", unicode.IsSymbol},
		{"IsControl", unicode.IsControl}, {"IsSpace", unicode.IsSpace}, {"IsPrint", unicode.IsPrint},
		{"IsGraphic", unicode.IsGraphic},
	}
	for _, c := range classes {
		d := newDigest()
		for r := rune(-2); r <= unicode.MaxRune+2; r++ {
			d.int(b2i(c.f(r)))
		}
		fmt.Printf("rune %s %d\n", c.name, uint64(d))
	}
	maps := []struct {
		name string
		f    func(rune) rune
	}{
		{"ToUpper", unicode.ToUpper}, {"ToLower", unicode.ToLower}, {"ToTitle", unicode.ToTitle},
		{"SimpleFold", unicode.SimpleFold}, {"RuneLen", func(r rune) rune { return rune(utf8.RuneLen(r)) }},
		{"ValidRune", func(r rune) rune { return rune(b2i(utf8.ValidRune(r))) }},
		{"EncodeRune", func(r rune) rune {
			var b [4]byte
			n := utf8.EncodeRune(b[:], r)
			return rune(n)<<24 ^ rune(b[0])<<16 ^ rune(b[1])<<8 ^ rune(b[n-1])
		}},
		{"utf16.EncodeRune", func(r rune) rune { a, b := utf16.EncodeRune(r); return a<<16 ^ b }},
	}
	for _, m := range maps {
		d := newDigest()
		for r := rune(-2); r <= unicode.MaxRune+2; r++ {
			d.int(int64(m.f(r)))
		}
		fmt.Printf("rune %s %d\n", m.name, uint64(d))
	}
	seqs := []struct {
		name string
		f    func([]byte) int64
	}{
		{"DecodeRune", func(p []byte) int64 { r, n := utf8.DecodeRune(p); return int64(r)<<8 | int64(n) }},
		{"DecodeLastRune", func(p []byte) int64 { r, n := utf8.DecodeLastRune(p); return int64(r)<<8 | int64(n) }},
		{"FullRune", func(p []byte) int64 { return b2i(utf8.FullRune(p)) }},
		{"Valid", func(p []byte) int64 { return b2i(utf8.Valid(p)) }},
		{"RuneCount", func(p []byte) int64 { return int64(utf8.RuneCount(p)) }},
	}
	for _, s := range seqs {
		d := newDigest()
		sequences(func(p []byte) { d.int(s.f(p)) })
		fmt.Printf("bytes %s %d\n", s.name, uint64(d))
	}
}
