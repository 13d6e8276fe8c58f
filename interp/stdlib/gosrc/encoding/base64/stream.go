// Streaming encoder and decoder over io.Writer and io.Reader.
package base64

import "io"

// encoder buffers up to two bytes of an incomplete group between writes.
type encoder struct {
	enc  *Encoding
	w    io.Writer
	err  error
	buf  [3]byte
	nbuf int
	out  [1024]byte
}

// NewEncoder returns a WriteCloser that writes the encoding of what is
// written to it to w. Close writes the last, partial group (and its
// padding); call it when done.
func NewEncoder(enc *Encoding, w io.Writer) io.WriteCloser {
	return &encoder{enc: enc, w: w}
}

func (e *encoder) Write(p []byte) (n int, err error) {
	if e.err != nil {
		return 0, e.err
	}
	// Complete a pending group first.
	if e.nbuf > 0 {
		k := copy(e.buf[e.nbuf:], p)
		e.nbuf += k
		n += k
		p = p[k:]
		if e.nbuf < 3 {
			return n, nil
		}
		e.enc.Encode(e.out[:], e.buf[:])
		if _, e.err = e.w.Write(e.out[:4]); e.err != nil {
			return n, e.err
		}
		e.nbuf = 0
	}
	for len(p) >= 3 {
		k := len(e.out) / 4 * 3
		if k > len(p) {
			k = len(p) / 3 * 3
		}
		e.enc.Encode(e.out[:], p[:k])
		if _, e.err = e.w.Write(e.out[:k/3*4]); e.err != nil {
			return n, e.err
		}
		n += k
		p = p[k:]
	}
	e.nbuf = copy(e.buf[:], p)
	return n + e.nbuf, nil
}

// Close flushes the pending partial group.
func (e *encoder) Close() error {
	if e.err == nil && e.nbuf > 0 {
		e.enc.Encode(e.out[:], e.buf[:e.nbuf])
		_, e.err = e.w.Write(e.out[:e.enc.EncodedLen(e.nbuf)])
		e.nbuf = 0
	}
	return e.err
}

// decoder reads encoded input, drops newlines, and decodes whole groups;
// the rest of the input is decoded once the reader reports its end.
type decoder struct {
	enc  *Encoding
	r    io.Reader
	err  error // the reader's error, returned once the output is drained
	derr error // a decoding error, returned after the bytes before it
	in   []byte
	out  []byte
	buf  [1024]byte
	obuf [768]byte
}

// NewDecoder returns a Reader that decodes what it reads from r.
func NewDecoder(enc *Encoding, r io.Reader) io.Reader {
	return &decoder{enc: enc, r: r}
}

func (d *decoder) Read(p []byte) (int, error) {
	for len(d.out) == 0 {
		if d.derr != nil {
			return 0, d.derr
		}
		if d.err != nil && len(d.in) == 0 {
			return 0, d.err
		}
		// Fill the input buffer with newline-free data.
		if d.err == nil && len(d.in) < 4 {
			k := copy(d.buf[:], d.in)
			nr, err := d.r.Read(d.buf[k:])
			m := k
			for _, c := range d.buf[k : k+nr] {
				if !isNewline(c) {
					d.buf[m] = c
					m++
				}
			}
			d.in = d.buf[:m]
			d.err = err
			if nr == 0 && err == nil {
				return 0, nil
			}
		}
		take := len(d.in) / 4 * 4
		var tailErr error
		if d.err != nil && take < len(d.in) {
			// A short last group decodes only without padding; with
			// padding the input was cut off.
			if d.enc.padChar == NoPadding {
				take = len(d.in)
			} else {
				tailErr = io.ErrUnexpectedEOF
			}
		}
		if take > 0 {
			n, err := d.enc.Decode(d.obuf[:], d.in[:take])
			d.out = d.obuf[:n]
			d.in = d.in[take:]
			d.derr = err
		}
		if d.derr == nil && tailErr != nil {
			d.derr, d.in = tailErr, nil
		}
	}
	n := copy(p, d.out)
	d.out = d.out[n:]
	return n, nil
}
