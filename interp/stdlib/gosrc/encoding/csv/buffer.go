// The reader's line buffer and the writer's output buffer. They stand in
// for bufio, which the Go-source packages leave to the host library.
package csv

import (
	"bytes"
	"io"
)

const bufferSize = 4096

// lineBuffer reads an io.Reader a chunk at a time and hands it out line
// by line.
type lineBuffer struct {
	r     io.Reader
	buf   []byte // buf[start:] is read but not handed out
	start int
	err   error // the reader's error, returned once the data before it is out
}

// readLine returns the next line with its '\n', or at the end the rest of
// the input together with the error (io.EOF). The line is valid until the
// next call, and may be changed in place.
func (b *lineBuffer) readLine() ([]byte, error) {
	scanned := 0 // bytes of buf[start:] known to hold no '\n'
	for {
		if i := bytes.IndexByte(b.buf[b.start+scanned:], '\n'); i >= 0 {
			end := b.start + scanned + i + 1
			line := b.buf[b.start:end]
			b.start = end
			return line, nil
		}
		scanned = len(b.buf) - b.start
		if b.err != nil {
			line, err := b.buf[b.start:], b.err
			b.start = len(b.buf)
			b.err = nil
			return line, err
		}
		b.fill()
	}
}

// fill reads once more into the free end of buf, first moving the unread
// part to the front or growing buf when there is no room.
func (b *lineBuffer) fill() {
	if b.buf == nil {
		b.buf = make([]byte, 0, bufferSize)
	}
	if b.start > 0 {
		n := copy(b.buf[:cap(b.buf)], b.buf[b.start:])
		b.buf, b.start = b.buf[:n], 0
	}
	if len(b.buf) == cap(b.buf) {
		grown := make([]byte, len(b.buf), 2*cap(b.buf))
		copy(grown, b.buf)
		b.buf = grown
	}
	// A reader that keeps returning nothing is given up on, as bufio does.
	for tries := 0; tries < 100; tries++ {
		n, err := b.r.Read(b.buf[len(b.buf):cap(b.buf)])
		if n < 0 {
			panic("csv: reader returned negative count from Read")
		}
		b.buf = b.buf[:len(b.buf)+n]
		if err != nil {
			b.err = err
			return
		}
		if n > 0 {
			return
		}
	}
	b.err = io.ErrNoProgress
}

// outBuffer collects output and writes it to w in chunks; the first write
// error sticks and is returned by every later call.
type outBuffer struct {
	w   io.Writer
	buf []byte
	err error
}

func (b *outBuffer) writeString(s string) error {
	if b.err != nil {
		return b.err
	}
	b.buf = append(b.buf, s...)
	if len(b.buf) >= bufferSize {
		return b.flush()
	}
	return nil
}

func (b *outBuffer) writeByte(c byte) error {
	if b.err != nil {
		return b.err
	}
	b.buf = append(b.buf, c)
	if len(b.buf) >= bufferSize {
		return b.flush()
	}
	return nil
}

// flush writes out what is buffered.
func (b *outBuffer) flush() error {
	if b.err != nil {
		return b.err
	}
	if len(b.buf) == 0 {
		return nil
	}
	n, err := b.w.Write(b.buf)
	if err == nil && n < len(b.buf) {
		err = io.ErrShortWrite
	}
	if err != nil {
		b.err = err
		return err
	}
	b.buf = b.buf[:0]
	return nil
}
