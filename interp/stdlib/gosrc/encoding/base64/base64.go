// Package base64 implements base64 encoding as RFC 4648 specifies it: the
// standard and URL-safe alphabets, with or without '=' padding, and the
// strict mode that rejects non-zero bits after the last full byte.
// Decoders skip '\r' and '\n' anywhere in their input.
package base64

import (
	"strconv"
)

// Encoding is one base64 scheme: its 64-byte alphabet, its padding and
// whether decoding is strict. Its methods may run on many goroutines.
type Encoding struct {
	encode    [64]byte
	decodeMap [256]byte // sextet of each alphabet byte; invalid elsewhere
	padChar   rune
	strict    bool
}

const (
	StdPadding rune = '=' // the padding of RFC 4648
	NoPadding  rune = -1  // for WithPadding: no padding at all
)

// invalid marks a byte outside the alphabet in decodeMap.
const invalid = 0xff

const (
	encodeStd = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
	encodeURL = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
)

// NewEncoding returns a padded Encoding over the given 64-byte alphabet,
// which must not contain '\r', '\n' or a byte twice.
func NewEncoding(encoder string) *Encoding {
	if len(encoder) != 64 {
		panic("encoding alphabet is not 64-bytes long")
	}
	e := new(Encoding)
	e.padChar = StdPadding
	copy(e.encode[:], encoder)
	for i := range e.decodeMap {
		e.decodeMap[i] = invalid
	}
	for i := 0; i < len(encoder); i++ {
		switch {
		case encoder[i] == '\n' || encoder[i] == '\r':
			panic("encoding alphabet contains newline character")
		case e.decodeMap[encoder[i]] != invalid:
			panic("encoding alphabet includes duplicate symbols")
		}
		e.decodeMap[encoder[i]] = byte(i)
	}
	return e
}

// WithPadding returns a copy of enc that pads with padding, or does not
// pad for NoPadding. The padding must not be '\r', '\n', above 0xff, or in
// the alphabet.
func (enc Encoding) WithPadding(padding rune) *Encoding {
	if padding == '\r' || padding == '\n' || padding > 0xff {
		panic("invalid padding")
	}
	if padding != NoPadding && enc.decodeMap[byte(padding)] != invalid {
		panic("padding contained in alphabet")
	}
	enc.padChar = padding
	return &enc
}

// Strict returns a copy of enc whose decoder rejects input whose padding
// bits (the bits after the last full byte) are not zero.
func (enc Encoding) Strict() *Encoding {
	enc.strict = true
	return &enc
}

// The encodings of RFC 4648: standard and URL-safe, padded and raw.
var (
	StdEncoding    = NewEncoding(encodeStd)
	URLEncoding    = NewEncoding(encodeURL)
	RawStdEncoding = StdEncoding.WithPadding(NoPadding)
	RawURLEncoding = URLEncoding.WithPadding(NoPadding)
)

// Encode writes the EncodedLen(len(src)) bytes of the encoding of src to
// dst.
func (enc *Encoding) Encode(dst, src []byte) {
	di, si := 0, 0
	for n := len(src) / 3 * 3; si < n; si += 3 {
		v := uint(src[si])<<16 | uint(src[si+1])<<8 | uint(src[si+2])
		dst[di] = enc.encode[v>>18&0x3f]
		dst[di+1] = enc.encode[v>>12&0x3f]
		dst[di+2] = enc.encode[v>>6&0x3f]
		dst[di+3] = enc.encode[v&0x3f]
		di += 4
	}
	rest := len(src) - si
	if rest == 0 {
		return
	}
	v := uint(src[si]) << 16
	if rest == 2 {
		v |= uint(src[si+1]) << 8
	}
	dst[di] = enc.encode[v>>18&0x3f]
	dst[di+1] = enc.encode[v>>12&0x3f]
	if rest == 2 {
		dst[di+2] = enc.encode[v>>6&0x3f]
		if enc.padChar != NoPadding {
			dst[di+3] = byte(enc.padChar)
		}
	} else if enc.padChar != NoPadding {
		dst[di+2] = byte(enc.padChar)
		dst[di+3] = byte(enc.padChar)
	}
}

// AppendEncode appends the encoding of src to dst and returns the result.
func (enc *Encoding) AppendEncode(dst, src []byte) []byte {
	n := enc.EncodedLen(len(src))
	out := make([]byte, n)
	enc.Encode(out, src)
	return append(dst, out...)
}

// EncodeToString returns the encoding of src.
func (enc *Encoding) EncodeToString(src []byte) string {
	buf := make([]byte, enc.EncodedLen(len(src)))
	enc.Encode(buf, src)
	return string(buf)
}

// EncodedLen returns the length of the encoding of n bytes.
func (enc *Encoding) EncodedLen(n int) int {
	if enc.padChar == NoPadding {
		return n/3*4 + (n%3*8+5)/6
	}
	return (n + 2) / 3 * 4
}

// DecodedLen returns the most bytes that n bytes of encoded input decode to.
func (enc *Encoding) DecodedLen(n int) int {
	if enc.padChar == NoPadding {
		return n/4*3 + n%4*6/8
	}
	return n / 4 * 3
}

// CorruptInputError is the input offset at which decoding failed.
type CorruptInputError int64

func (e CorruptInputError) Error() string {
	return "illegal base64 data at input byte " + strconv.FormatInt(int64(e), 10)
}

// isNewline reports whether decoders skip c.
func isNewline(c byte) bool { return c == '\n' || c == '\r' }

// skipNewlines returns the index of the first byte at or after i that is
// not a newline.
func skipNewlines(src []byte, i int) int {
	for i < len(src) && isNewline(src[i]) {
		i++
	}
	return i
}

// Decode decodes src into dst and returns the number of bytes written. On
// corrupt input it returns the bytes written before the corrupt group and a
// CorruptInputError; bytes of dst past that count may have changed.
func (enc *Encoding) Decode(dst, src []byte) (n int, err error) {
	si := 0
	for {
		g := enc.readGroup(src, si)
		if g.corrupt {
			return n, g.err
		}
		if g.sextets == 0 {
			return n, nil
		}
		k, err := enc.emit(dst[n:], &g)
		if err != nil {
			return n, err
		}
		n += k
		if g.last {
			return n, g.err
		}
		si = g.next
	}
}

// group is one quantum of up to four sextets read from the input.
type group struct {
	v       [4]byte
	sextets int   // how many of v were read
	next    int   // input index after the group (and its padding)
	last    bool  // padding or the end of the input closed the group
	corrupt bool  // the input is corrupt within the group (err says where)
	err     error // the corruption, or trailing data after padding
}

// readGroup reads the quantum starting at src[si].
func (enc *Encoding) readGroup(src []byte, si int) (g group) {
	for g.sextets < 4 {
		if si == len(src) {
			g.next, g.last = si, true
			if g.sextets == 0 {
				return g
			}
			// A group cut short is complete only without padding, and
			// needs at least two sextets for a byte.
			if g.sextets == 1 || enc.padChar != NoPadding {
				g.corrupt, g.err = true, CorruptInputError(si-g.sextets)
			}
			return g
		}
		c := src[si]
		si++
		if v := enc.decodeMap[c]; v != invalid {
			g.v[g.sextets] = v
			g.sextets++
			continue
		}
		if isNewline(c) {
			continue
		}
		if rune(c) != enc.padChar || g.sextets < 2 {
			g.corrupt, g.err = true, CorruptInputError(si-1)
			return g
		}
		// Padding: "==" after two sextets, "=" after three, newlines
		// allowed in between, then nothing but newlines.
		if g.sextets == 2 {
			si = skipNewlines(src, si)
			if si == len(src) {
				g.corrupt, g.err = true, CorruptInputError(len(src))
				return g
			}
			if rune(src[si]) != enc.padChar {
				g.corrupt, g.err = true, CorruptInputError(si-1)
				return g
			}
			si++
		}
		si = skipNewlines(src, si)
		if si < len(src) {
			g.err = CorruptInputError(si)
		}
		g.next, g.last = si, true
		return g
	}
	g.next = si
	return g
}

// emit writes the bytes of a group (one fewer than its sextets) and, for a
// strict encoding, rejects non-zero bits below the last byte.
func (enc *Encoding) emit(dst []byte, g *group) (int, error) {
	v := uint(g.v[0])<<18 | uint(g.v[1])<<12 | uint(g.v[2])<<6 | uint(g.v[3])
	b0, b1, b2 := byte(v>>16), byte(v>>8), byte(v)
	switch g.sextets {
	case 4:
		dst[2], dst[1], dst[0] = b2, b1, b0
	case 3:
		dst[1], dst[0] = b1, b0
		if enc.strict && b2 != 0 {
			return 0, CorruptInputError(g.next - 1)
		}
	case 2:
		dst[0] = b0
		if enc.strict && (b1 != 0 || b2 != 0) {
			return 0, CorruptInputError(g.next - 2)
		}
	}
	return g.sextets - 1, nil
}

// AppendDecode appends the decoding of src to dst; on an error, with the
// bytes decoded before it.
func (enc *Encoding) AppendDecode(dst, src []byte) ([]byte, error) {
	out := make([]byte, enc.DecodedLen(len(src)))
	n, err := enc.Decode(out, src)
	return append(dst, out[:n]...), err
}

// DecodeString returns the bytes that the encoded s represents; on an
// error, the bytes decoded before it.
func (enc *Encoding) DecodeString(s string) ([]byte, error) {
	dbuf := make([]byte, enc.DecodedLen(len(s)))
	n, err := enc.Decode(dbuf, []byte(s))
	return dbuf[:n], err
}
