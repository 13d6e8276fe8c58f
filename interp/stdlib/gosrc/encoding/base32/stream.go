// Streaming encoder and decoder over io.Writer and io.Reader.
package base32

import "io"

// encoder buffers up to four bytes of an incomplete group between writes.
type encoder struct {
	enc  *Encoding
	w    io.Writer
	err  error
	buf  [5]byte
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
	if e.nbuf > 0 {
		k := copy(e.buf[e.nbuf:], p)
		e.nbuf += k
		n += k
		p = p[k:]
		if e.nbuf < 5 {
			return n, nil
		}
		e.enc.Encode(e.out[:], e.buf[:])
		if _, e.err = e.w.Write(e.out[:8]); e.err != nil {
			return n, e.err
		}
		e.nbuf = 0
	}
	for len(p) >= 5 {
		k := len(e.out) / 8 * 5
		if k > len(p) {
			k = len(p) / 5 * 5
		}
		e.enc.Encode(e.out[:], p[:k])
		if _, e.err = e.w.Write(e.out[:k/5*8]); e.err != nil {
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
// a short last group is decoded once the reader reports its end.
type decoder struct {
	enc  *Encoding
	r    io.Reader
	err  error // the reader's error, returned once the output is drained
	derr error // a decoding error, returned after the bytes before it
	end  bool  // padding closed the data
	in   []byte
	out  []byte
	buf  [1024]byte
	obuf [640]byte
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
		if d.end || (d.err != nil && len(d.in) == 0) {
			if d.err == nil {
				return 0, io.EOF
			}
			return 0, d.err
		}
		if d.err == nil && len(d.in) < 8 {
			k := copy(d.buf[:], d.in)
			nr, err := d.r.Read(d.buf[k:])
			d.in = d.buf[:k+stripNewlines(d.buf[k:], d.buf[k:k+nr])]
			d.err = err
			if nr == 0 && err == nil {
				return 0, nil
			}
		}
		take := len(d.in) / 8 * 8
		var tailErr error
		if d.err != nil && take < len(d.in) {
			if d.enc.padChar == NoPadding {
				take = len(d.in)
			} else {
				tailErr = io.ErrUnexpectedEOF
			}
		}
		if take > 0 {
			n, end, err := d.enc.decode(d.obuf[:], d.in[:take])
			d.out = d.obuf[:n]
			d.in = d.in[take:]
			d.derr, d.end = err, end
		}
		if d.derr == nil && !d.end && tailErr != nil {
			d.derr, d.in = tailErr, nil
		}
	}
	n := copy(p, d.out)
	d.out = d.out[n:]
	return n, nil
}
