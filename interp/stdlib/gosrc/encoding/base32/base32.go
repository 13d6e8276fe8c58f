// Package base32 implements base32 encoding as RFC 4648 specifies it: the
// standard and the "extended hex" alphabets, with or without '=' padding.
// Decoders skip '\r' and '\n' anywhere in their input.
package base32

import "strconv"

// Encoding is one base32 scheme: its 32-byte alphabet and its padding.
// Its methods may run on many goroutines.
type Encoding struct {
	encode    [32]byte
	decodeMap [256]byte // quintet of each alphabet byte; invalid elsewhere
	padChar   rune
}

const (
	StdPadding rune = '=' // the padding of RFC 4648
	NoPadding  rune = -1  // for WithPadding: no padding at all
)

const invalid = 0xff

// NewEncoding returns a padded Encoding over the given 32-byte alphabet,
// which must not contain '\r', '\n' or a byte twice.
func NewEncoding(encoder string) *Encoding {
	if len(encoder) != 32 {
		panic("encoding alphabet is not 32-bytes long")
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

// The encodings of RFC 4648.
var (
	StdEncoding = NewEncoding("ABCDEFGHIJKLMNOPQRSTUVWXYZ234567")
	HexEncoding = NewEncoding("0123456789ABCDEFGHIJKLMNOPQRSTUV")
)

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

// charsFor is the number of output characters (before padding) that
// carry 0 to 5 input bytes.
var charsFor = [6]int{0, 2, 4, 5, 7, 8}

// Encode writes the EncodedLen(len(src)) bytes of the encoding of src to
// dst.
func (enc *Encoding) Encode(dst, src []byte) {
	for len(src) > 0 {
		var b [5]byte
		k := copy(b[:], src)
		src = src[k:]
		// 40 bits, most significant first, in eight quintets.
		v := uint64(b[0])<<32 | uint64(b[1])<<24 | uint64(b[2])<<16 | uint64(b[3])<<8 | uint64(b[4])
		chars := charsFor[k]
		for i := 0; i < chars; i++ {
			dst[i] = enc.encode[v>>uint(35-5*i)&0x1f]
		}
		if chars < 8 {
			if enc.padChar == NoPadding {
				return
			}
			for i := chars; i < 8; i++ {
				dst[i] = byte(enc.padChar)
			}
		}
		dst = dst[8:]
	}
}

// AppendEncode appends the encoding of src to dst and returns the result.
func (enc *Encoding) AppendEncode(dst, src []byte) []byte {
	out := make([]byte, enc.EncodedLen(len(src)))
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
		return n/5*8 + (n%5*8+4)/5
	}
	return (n + 4) / 5 * 8
}

// DecodedLen returns the most bytes that n bytes of encoded input decode to.
func (enc *Encoding) DecodedLen(n int) int {
	if enc.padChar == NoPadding {
		return n/8*5 + n%8*5/8
	}
	return n / 8 * 5
}

// CorruptInputError is the input offset (newlines not counted) at which
// decoding failed.
type CorruptInputError int64

func (e CorruptInputError) Error() string {
	return "illegal base32 data at input byte " + strconv.FormatInt(int64(e), 10)
}

// bytesFor is the number of bytes that a group of 0 to 8 quintets carries;
// -1 where no padded group ends.
var bytesFor = [9]int{0, 0, 1, -1, 2, 3, -1, 4, 5}

// stripNewlines copies src without '\r' and '\n' to dst and returns the
// length; dst may be src.
func stripNewlines(dst, src []byte) int {
	n := 0
	for _, c := range src {
		if c != '\r' && c != '\n' {
			dst[n] = c
			n++
		}
	}
	return n
}

// decode decodes newline-free src into dst. It returns the bytes written
// and whether padding (or the end of unpadded input) closed the data.
func (enc *Encoding) decode(dst, src []byte) (n int, end bool, err error) {
	// The padding compares as a byte, so NoPadding is the byte 0xff.
	pad := byte(enc.padChar)
	si := 0
	for si < len(src) && !end {
		var q [8]byte
		j := 0
		for j < 8 {
			if si == len(src) {
				if enc.padChar != NoPadding {
					return n, false, CorruptInputError(si - j)
				}
				end = true
				break
			}
			c := src[si]
			si++
			// Padding counts only in the last group and after two quintets;
			// anywhere else it is an invalid byte.
			if c == pad && j >= 2 && len(src)-si < 8 {
				if rest := len(src) - si; rest+j < 7 {
					return n, false, CorruptInputError(len(src))
				}
				for k := 0; k < 7-j; k++ {
					if si+k < len(src) && src[si+k] != pad {
						// Go reports the byte before the wrong one.
						return n, false, CorruptInputError(si + k - 1)
					}
				}
				end = true
				if bytesFor[j] < 0 {
					return n, false, CorruptInputError(si - 1)
				}
				break
			}
			if q[j] = enc.decodeMap[c]; q[j] == invalid {
				return n, false, CorruptInputError(si - 1)
			}
			j++
		}
		v := uint64(q[0])<<35 | uint64(q[1])<<30 | uint64(q[2])<<25 | uint64(q[3])<<20 |
			uint64(q[4])<<15 | uint64(q[5])<<10 | uint64(q[6])<<5 | uint64(q[7])
		k := bytesFor[j]
		for i := 0; i < k; i++ {
			dst[n+i] = byte(v >> uint(32-8*i))
		}
		if k > 0 {
			n += k
		}
	}
	return n, end, nil
}

// Decode decodes src into dst and returns the number of bytes written. On
// corrupt input it returns the bytes written before the corrupt group and a
// CorruptInputError.
func (enc *Encoding) Decode(dst, src []byte) (n int, err error) {
	buf := make([]byte, len(src))
	l := stripNewlines(buf, src)
	n, _, err = enc.decode(dst, buf[:l])
	return n, err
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
	buf := []byte(s)
	l := stripNewlines(buf, buf)
	n, _, err := enc.decode(buf, buf[:l])
	return buf[:n], err
}
