package bufio_test

import (
	realbufio "bufio"
	"bytes"
	"errors"
	"fmt"
	"io"
	"math/rand"
	"strings"
	"testing"
	"testing/iotest"

	"gosrctest/bufio"
)

var pieces = []string{"a", "bc", "\n", "\r\n", "\r", " ", "\t", "é", "日本", "\xe6", "\xff", "word", "\u00a0", "\u2003", strings.Repeat("x", 40)}

func randomText(rng *rand.Rand, n int) string {
	var b strings.Builder
	for i := rng.Intn(n); i > 0; i-- {
		b.WriteString(pieces[rng.Intn(len(pieces))])
	}
	return b.String()
}

// readers wraps the text in the same kind of reader twice, one for each
// package, so that both see the same short reads and errors.
func readers(rng *rand.Rand, text string) (io.Reader, io.Reader) {
	kind := rng.Intn(4)
	mk := func() io.Reader {
		r := io.Reader(strings.NewReader(text))
		switch kind {
		case 1:
			r = iotest.OneByteReader(r)
		case 2:
			r = iotest.HalfReader(r)
		case 3:
			r = iotest.DataErrReader(r)
		}
		return r
	}
	return mk(), mk()
}

// TestReaderAgainstReal applies the same random operations to both
// packages' Readers and compares every result.
func TestReaderAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(25))
	for i := 0; i < 3000; i++ {
		text := randomText(rng, 30)
		r1, r2 := readers(rng, text)
		size := 16 + rng.Intn(40)
		a, b := bufio.NewReaderSize(r1, size), realbufio.NewReaderSize(r2, size)
		var log1, log2 strings.Builder
		for step := 0; step < 40; step++ {
			op := rng.Intn(12)
			n := rng.Intn(30) - 2
			do := func(r interface{}, log *strings.Builder) {
				type all interface {
					Read([]byte) (int, error)
					ReadByte() (byte, error)
					UnreadByte() error
					ReadRune() (rune, int, error)
					UnreadRune() error
					Peek(int) ([]byte, error)
					Discard(int) (int, error)
					ReadSlice(byte) ([]byte, error)
					ReadLine() ([]byte, bool, error)
					ReadString(byte) (string, error)
					ReadBytes(byte) ([]byte, error)
					Buffered() int
				}
				x := r.(all)
				switch op {
				case 0:
					p := make([]byte, n+2)
					m, err := x.Read(p)
					fmt.Fprintf(log, "Read %q %v|", p[:m], err)
				case 1:
					c, err := x.ReadByte()
					fmt.Fprintf(log, "ReadByte %d %v|", c, err)
				case 2:
					fmt.Fprintf(log, "UnreadByte %v|", x.UnreadByte())
				case 3:
					r, sz, err := x.ReadRune()
					fmt.Fprintf(log, "ReadRune %q %d %v|", r, sz, err)
				case 4:
					fmt.Fprintf(log, "UnreadRune %v|", x.UnreadRune())
				case 5:
					p, err := x.Peek(n)
					fmt.Fprintf(log, "Peek %q %v|", p, err)
				case 6:
					m, err := x.Discard(n)
					fmt.Fprintf(log, "Discard %d %v|", m, err)
				case 7:
					p, err := x.ReadSlice('\n')
					fmt.Fprintf(log, "ReadSlice %q %v|", p, err)
				case 8:
					p, pre, err := x.ReadLine()
					fmt.Fprintf(log, "ReadLine %q %v %v|", p, pre, err)
				case 9:
					s, err := x.ReadString(' ')
					fmt.Fprintf(log, "ReadString %q %v|", s, err)
				case 10:
					p, err := x.ReadBytes('\r')
					fmt.Fprintf(log, "ReadBytes %q %v|", p, err)
				case 11:
					fmt.Fprintf(log, "Buffered %d|", x.Buffered())
				}
			}
			do(a, &log1)
			do(b, &log2)
			if log1.String() != log2.String() {
				t.Fatalf("text %q size %d:\n%s\nwant\n%s", text, size, log1.String(), log2.String())
			}
		}
		var w1, w2 bytes.Buffer
		n1, e1 := a.WriteTo(&w1)
		n2, e2 := b.WriteTo(&w2)
		if n1 != n2 || fmt.Sprint(e1) != fmt.Sprint(e2) || w1.String() != w2.String() {
			t.Fatalf("WriteTo %d %v %q; want %d %v %q", n1, e1, w1.String(), n2, e2, w2.String())
		}
	}
}

type limitedWriter struct {
	buf   bytes.Buffer
	limit int
}

func (w *limitedWriter) Write(p []byte) (int, error) {
	if w.buf.Len()+len(p) > w.limit {
		n := w.limit - w.buf.Len()
		w.buf.Write(p[:n])
		return n, errors.New("full")
	}
	return w.buf.Write(p)
}

func TestWriterAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(26))
	for i := 0; i < 3000; i++ {
		limit := 1 << 30
		if rng.Intn(3) == 0 {
			limit = rng.Intn(100)
		}
		o1, o2 := &limitedWriter{limit: limit}, &limitedWriter{limit: limit}
		size := rng.Intn(40)
		var u1, u2 io.Writer = o1, o2
		if rng.Intn(2) == 0 {
			// A writer with WriteString and ReadFrom, which the Writers
			// use directly for large data.
			u1, u2 = &o1.buf, &o2.buf
		}
		a, b := bufio.NewWriterSize(u1, size), realbufio.NewWriterSize(u2, size)
		var log1, log2 strings.Builder
		for step := 0; step < 20; step++ {
			s := randomText(rng, 5)
			switch rng.Intn(6) {
			case 0:
				n1, e1 := a.Write([]byte(s))
				n2, e2 := b.Write([]byte(s))
				fmt.Fprint(&log1, n1, e1)
				fmt.Fprint(&log2, n2, e2)
			case 1:
				n1, e1 := a.WriteString(s)
				n2, e2 := b.WriteString(s)
				fmt.Fprint(&log1, n1, e1)
				fmt.Fprint(&log2, n2, e2)
			case 2:
				fmt.Fprint(&log1, a.WriteByte('x'))
				fmt.Fprint(&log2, b.WriteByte('x'))
			case 3:
				r := []rune("a€😀")[rng.Intn(3)]
				n1, e1 := a.WriteRune(r)
				n2, e2 := b.WriteRune(r)
				fmt.Fprint(&log1, n1, e1)
				fmt.Fprint(&log2, n2, e2)
			case 4:
				fmt.Fprint(&log1, a.Flush())
				fmt.Fprint(&log2, b.Flush())
			case 5:
				n1, e1 := a.ReadFrom(strings.NewReader(s))
				n2, e2 := b.ReadFrom(strings.NewReader(s))
				fmt.Fprint(&log1, n1, e1)
				fmt.Fprint(&log2, n2, e2)
			}
			fmt.Fprint(&log1, a.Buffered(), a.Available(), a.Size(), "|")
			fmt.Fprint(&log2, b.Buffered(), b.Available(), b.Size(), "|")
			if log1.String() != log2.String() || o1.buf.String() != o2.buf.String() {
				t.Fatalf("size %d limit %d:\n%s %q\nwant\n%s %q", size, limit, log1.String(), o1.buf.String(), log2.String(), o2.buf.String())
			}
		}
	}
}

func TestScannerAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(27))
	splits := []struct {
		mine bufio.SplitFunc
		real realbufio.SplitFunc
	}{{bufio.ScanLines, realbufio.ScanLines}, {bufio.ScanWords, realbufio.ScanWords}, {bufio.ScanRunes, realbufio.ScanRunes}, {bufio.ScanBytes, realbufio.ScanBytes}}
	for i := 0; i < 5000; i++ {
		text := randomText(rng, 60)
		r1, r2 := readers(rng, text)
		k := rng.Intn(len(splits))
		a, b := bufio.NewScanner(r1), realbufio.NewScanner(r2)
		a.Split(splits[k].mine)
		b.Split(splits[k].real)
		if rng.Intn(3) == 0 {
			max, c := 1+rng.Intn(50), rng.Intn(8)
			a.Buffer(make([]byte, c), max)
			b.Buffer(make([]byte, c), max)
		}
		var log1, log2 strings.Builder
		for a.Scan() {
			fmt.Fprintf(&log1, "%q ", a.Text())
		}
		for b.Scan() {
			fmt.Fprintf(&log2, "%q ", b.Text())
		}
		fmt.Fprint(&log1, a.Err(), a.Scan())
		fmt.Fprint(&log2, b.Err(), b.Scan())
		if log1.String() != log2.String() {
			t.Fatalf("split %d text %q:\n%s\nwant\n%s", k, text, log1.String(), log2.String())
		}
	}
}

func TestScannerSplitErrors(t *testing.T) {
	cases := []struct {
		split bufio.SplitFunc
		want  string
	}{
		{func(data []byte, atEOF bool) (int, []byte, error) { return -1, nil, nil }, "bufio.Scanner: SplitFunc returns negative advance count"},
		{func(data []byte, atEOF bool) (int, []byte, error) { return len(data) + 1, nil, nil }, "bufio.Scanner: SplitFunc returns advance count beyond input"},
		{func(data []byte, atEOF bool) (int, []byte, error) { return 0, nil, errors.New("custom") }, "custom"},
	}
	for _, c := range cases {
		s := bufio.NewScanner(strings.NewReader("abc"))
		s.Split(c.split)
		if s.Scan() || fmt.Sprint(s.Err()) != c.want {
			t.Errorf("Err = %v, want %q", s.Err(), c.want)
		}
	}
	s := bufio.NewScanner(strings.NewReader("a,b,STOP,c"))
	s.Split(func(data []byte, atEOF bool) (int, []byte, error) {
		i := bytes.IndexByte(data, ',')
		if i < 0 {
			if atEOF && len(data) > 0 {
				return len(data), data, nil
			}
			return 0, nil, nil
		}
		if string(data[:i]) == "STOP" {
			return i + 1, data[:i], bufio.ErrFinalToken
		}
		return i + 1, data[:i], nil
	})
	var got []string
	for s.Scan() {
		got = append(got, s.Text())
	}
	if strings.Join(got, "|") != "a|b|STOP" || s.Err() != nil {
		t.Errorf("final token: %q %v", got, s.Err())
	}
	defer func() {
		if r := recover(); r != "Split called after Scan" {
			t.Errorf("recovered %v", r)
		}
	}()
	s.Split(bufio.ScanWords)
}

func TestReadWriterAndSizes(t *testing.T) {
	var out bytes.Buffer
	rw := bufio.NewReadWriter(bufio.NewReader(strings.NewReader("in\n")), bufio.NewWriter(&out))
	line, _ := rw.ReadString('\n')
	rw.WriteString("got " + line)
	rw.Flush()
	if out.String() != "got in\n" {
		t.Errorf("ReadWriter: %q", out.String())
	}
	r := bufio.NewReaderSize(strings.NewReader(""), 5)
	if r.Size() != 16 || bufio.NewReaderSize(r, 10) != r || bufio.NewReader(r) == r {
		t.Error("reader sizes")
	}
	w := bufio.NewWriterSize(&out, 0)
	if w.Size() != 4096 || bufio.NewWriterSize(w, 100) != w || len(w.AvailableBuffer()) != 0 || cap(w.AvailableBuffer()) != 4096 {
		t.Error("writer sizes")
	}
}
