// Package hex implements hexadecimal encoding and decoding (two lower-case
// digits a byte out, either case in), and the hexdump format of Dump.
package hex

import (
	"errors"
	"fmt"
	"io"
	"strings"
)

const digits = "0123456789abcdef"

// ErrLength is the error for input of odd length.
var ErrLength = errors.New("encoding/hex: odd length hex string")

// InvalidByteError is the byte that stopped decoding: not a hex digit.
type InvalidByteError byte

func (e InvalidByteError) Error() string {
	return fmt.Sprintf("encoding/hex: invalid byte: %#U", rune(e))
}

// EncodedLen returns the length of an encoding of n source bytes: n * 2.
func EncodedLen(n int) int { return n * 2 }

// DecodedLen returns the length of a decoding of x source bytes: x / 2.
func DecodedLen(x int) int { return x / 2 }

// Encode writes the EncodedLen(len(src)) digits of src into dst and
// returns that number.
func Encode(dst, src []byte) int {
	j := 0
	for _, v := range src {
		dst[j] = digits[v>>4]
		dst[j+1] = digits[v&0x0f]
		j += 2
	}
	return len(src) * 2
}

// AppendEncode appends the encoding of src to dst and returns the result.
func AppendEncode(dst, src []byte) []byte {
	for _, v := range src {
		dst = append(dst, digits[v>>4], digits[v&0x0f])
	}
	return dst
}

// EncodeToString returns the hexadecimal encoding of src.
func EncodeToString(src []byte) string {
	return string(AppendEncode(make([]byte, 0, len(src)*2), src))
}

// fromHex returns the value of hex digit c, and false for any other byte.
func fromHex(c byte) (byte, bool) {
	switch {
	case '0' <= c && c <= '9':
		return c - '0', true
	case 'a' <= c && c <= 'f':
		return c - 'a' + 10, true
	case 'A' <= c && c <= 'F':
		return c - 'A' + 10, true
	}
	return 0, false
}

// Decode decodes src into DecodedLen(len(src)) bytes of dst and returns
// the number written. An invalid digit stops it with InvalidByteError; an
// odd length, once every digit is valid, gives ErrLength. dst may be src.
func Decode(dst, src []byte) (int, error) {
	n := 0
	for ; 2*n+1 < len(src); n++ {
		hi, ok := fromHex(src[2*n])
		if !ok {
			return n, InvalidByteError(src[2*n])
		}
		lo, ok := fromHex(src[2*n+1])
		if !ok {
			return n, InvalidByteError(src[2*n+1])
		}
		dst[n] = hi<<4 | lo
	}
	if len(src)%2 == 1 {
		if _, ok := fromHex(src[len(src)-1]); !ok {
			return n, InvalidByteError(src[len(src)-1])
		}
		return n, ErrLength
	}
	return n, nil
}

// AppendDecode appends the decoding of src to dst; on an error it returns
// dst with the bytes decoded before it.
func AppendDecode(dst, src []byte) ([]byte, error) {
	out := make([]byte, len(src)/2)
	n, err := Decode(out, src)
	return append(dst, out[:n]...), err
}

// DecodeString returns the bytes that the hexadecimal string s represents;
// on an error, the bytes decoded before it.
func DecodeString(s string) ([]byte, error) {
	src := []byte(s)
	n, err := Decode(src, src)
	return src[:n], err
}

// Dump returns a hex dump of data in the format of `hexdump -C`.
func Dump(data []byte) string {
	if len(data) == 0 {
		return ""
	}
	var b strings.Builder
	b.Grow((1 + ((len(data) - 1) / 16)) * 79)
	d := Dumper(&b)
	d.Write(data)
	d.Close()
	return b.String()
}

// dumper writes lines of 16 bytes: an 8-digit offset, the bytes in hex in
// two groups of eight, and the printable ASCII of the line between bars.
type dumper struct {
	w      io.Writer
	line   [16]byte // bytes of the line being filled
	n      int      // bytes in line
	offset uint     // offset of line within the whole stream
	closed bool
}

// Dumper returns a WriteCloser that writes a hex dump of everything
// written to it to w, in the format of Dump; Close writes the last,
// partial line.
func Dumper(w io.Writer) io.WriteCloser {
	return &dumper{w: w}
}

func (d *dumper) Write(data []byte) (n int, err error) {
	if d.closed {
		return 0, errors.New("encoding/hex: dumper closed")
	}
	for n < len(data) {
		k := copy(d.line[d.n:], data[n:])
		d.n += k
		n += k
		if d.n == len(d.line) {
			if err := d.flush(); err != nil {
				return n, err
			}
		}
	}
	return n, nil
}

func (d *dumper) Close() error {
	if d.closed {
		return nil
	}
	d.closed = true
	if d.n == 0 {
		return nil
	}
	return d.flush()
}

// flush writes the line so far, padded to full width.
func (d *dumper) flush() error {
	buf := make([]byte, 0, 79)
	for shift := 28; shift >= 0; shift -= 4 {
		buf = append(buf, digits[(d.offset>>uint(shift))&0x0f])
	}
	buf = append(buf, ' ', ' ')
	for i := 0; i < len(d.line); i++ {
		if i < d.n {
			buf = append(buf, digits[d.line[i]>>4], digits[d.line[i]&0x0f], ' ')
		} else {
			buf = append(buf, ' ', ' ', ' ')
		}
		if i == 7 {
			buf = append(buf, ' ')
		}
	}
	buf = append(buf, ' ', '|')
	for _, c := range d.line[:d.n] {
		if c < 32 || c > 126 {
			c = '.'
		}
		buf = append(buf, c)
	}
	buf = append(buf, '|', '\n')
	d.offset += uint(d.n)
	d.n = 0
	_, err := d.w.Write(buf)
	return err
}

// encoder writes the hexadecimal encoding of what is written to it.
type encoder struct {
	w   io.Writer
	err error
}

// NewEncoder returns a Writer that writes lower-case hexadecimal digits
// to w.
func NewEncoder(w io.Writer) io.Writer {
	return &encoder{w: w}
}

func (e *encoder) Write(p []byte) (n int, err error) {
	const chunk = 1024
	buf := make([]byte, 2*chunk)
	for len(p) > 0 && e.err == nil {
		k := len(p)
		if k > chunk {
			k = chunk
		}
		var written int
		written, e.err = e.w.Write(buf[:Encode(buf, p[:k])])
		n += written / 2
		p = p[k:]
	}
	return n, e.err
}

// decoder reads hexadecimal digits from r and returns the bytes.
type decoder struct {
	r   io.Reader
	err error
	in  []byte // digits read but not yet decoded
	buf [1024]byte
}

// NewDecoder returns a Reader that decodes hexadecimal digits read from r,
// which must hold an even number of them.
func NewDecoder(r io.Reader) io.Reader {
	return &decoder{r: r}
}

func (d *decoder) Read(p []byte) (n int, err error) {
	// Read until there is a whole digit pair or an error.
	if len(d.in) < 2 && d.err == nil {
		var k int
		k = copy(d.buf[:], d.in)
		var nr int
		nr, d.err = d.r.Read(d.buf[k:])
		d.in = d.buf[:k+nr]
		if d.err == io.EOF && len(d.in)%2 != 0 {
			if _, ok := fromHex(d.in[len(d.in)-1]); !ok {
				d.err = InvalidByteError(d.in[len(d.in)-1])
			} else {
				d.err = io.ErrUnexpectedEOF
			}
		}
	}
	if max := len(d.in) / 2; len(p) > max {
		p = p[:max]
	}
	n, err = Decode(p, d.in[:len(p)*2])
	d.in = d.in[2*n:]
	if err != nil {
		d.in, d.err = nil, err
	}
	if len(d.in) < 2 {
		return n, d.err
	}
	return n, nil
}
