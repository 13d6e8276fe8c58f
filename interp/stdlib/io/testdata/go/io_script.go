package main

import (
	"bytes"
	"errors"
	"fmt"
	"io"
	"strings"
)

// A reader handing out one byte per call, then an error of its own.
type slowReader struct {
	data string
	pos  int
	end  error
}

func (r *slowReader) Read(p []byte) (int, error) {
	if r.pos >= len(r.data) {
		return 0, r.end
	}
	if len(p) == 0 {
		return 0, nil
	}
	p[0] = r.data[r.pos]
	r.pos++
	return 1, nil
}

type upperWriter struct{ out []string }

func (w *upperWriter) Write(p []byte) (int, error) {
	w.out = append(w.out, strings.ToUpper(string(p)))
	return len(p), nil
}

type shortWriter struct{}

func (shortWriter) Write(p []byte) (int, error) { return len(p) / 2, nil }

func main() {
	b, err := io.ReadAll(&slowReader{data: "hello", end: io.EOF})
	fmt.Printf("%q %v\n", b, err)
	boom := errors.New("boom")
	b, err = io.ReadAll(&slowReader{data: "hi", end: boom})
	fmt.Printf("%q %v\n", b, err)
	big, _ := io.ReadAll(strings.NewReader(strings.Repeat("x", 2000)))
	fmt.Println(len(big))

	buf := make([]byte, 4)
	n, err := io.ReadFull(strings.NewReader("abcdef"), buf)
	fmt.Println(n, err, string(buf))
	n, err = io.ReadFull(strings.NewReader("ab"), buf)
	fmt.Println(n, err, err == io.ErrUnexpectedEOF)
	n, err = io.ReadFull(strings.NewReader(""), buf)
	fmt.Println(n, err == io.EOF)
	n, err = io.ReadAtLeast(strings.NewReader("abc"), buf[:2], 3)
	fmt.Println(n, err)

	w := &upperWriter{}
	c, err := io.Copy(w, &slowReader{data: "abc", end: io.EOF})
	fmt.Println(c, err, w.out)
	var bb bytes.Buffer
	c, err = io.CopyN(&bb, strings.NewReader("0123456789"), 4)
	fmt.Println(c, err, bb.String())
	c, err = io.CopyN(&bb, strings.NewReader("xy"), 4)
	fmt.Println(c, err, bb.String())
	c, err = io.Copy(shortWriter{}, strings.NewReader("abcd"))
	fmt.Println(c, err)
	n, err = io.WriteString(&bb, "!")
	fmt.Println(n, err, bb.String())

	lr := io.LimitReader(strings.NewReader("limited reader"), 7)
	b, _ = io.ReadAll(lr)
	fmt.Printf("%s\n", b)
	mr := io.MultiReader(strings.NewReader("one "), &slowReader{data: "two ", end: io.EOF}, strings.NewReader("three"))
	b, err = io.ReadAll(mr)
	fmt.Printf("%s %v\n", b, err)
	var x, y bytes.Buffer
	mw := io.MultiWriter(&x, &y, w)
	fmt.Fprintf(mw, "n=%d", 42)
	fmt.Println(x.String(), y.String(), w.out)
	var tee bytes.Buffer
	b, _ = io.ReadAll(io.TeeReader(strings.NewReader("tee"), &tee))
	fmt.Println(string(b), tee.String())
	n, err = io.Discard.Write([]byte("gone"))
	fmt.Println(n, err)
	c, _ = io.Copy(io.Discard, strings.NewReader("12345"))
	fmt.Println(c)
	rc := io.NopCloser(strings.NewReader("nop"))
	fmt.Println(rc.Close())
	sr := io.NewSectionReader(strings.NewReader("0123456789"), 2, 5)
	b, _ = io.ReadAll(sr)
	fmt.Println(string(b), sr.Size())
	n, err = sr.ReadAt(buf, 3)
	fmt.Println(n, err, string(buf[:n]))
	pos, err := sr.Seek(1, io.SeekStart)
	fmt.Println(pos, err)
	n, _ = sr.Read(buf)
	fmt.Println(string(buf[:n]))
	var r io.Reader = lr
	if l, ok := r.(*io.LimitedReader); ok {
		fmt.Println("limited", l.N)
	}
}
