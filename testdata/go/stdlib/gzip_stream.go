// gzip: header fields both ways, streams made by Go, multistream input,
// checksum, truncation and header errors, and writers' error paths.
package main

import (
	"bufio"
	"bytes"
	"compress/gzip"
	"encoding/hex"
	"errors"
	"fmt"
	"io"
	"strings"
	"time"
)

const goMade = "1f8b0818d202964900ff6e6f7465732e747874006d61646520627920676f00cac9cc4b55c84f532849ad28e11aa11c40000000ffff83865c3d04010000"

// countingWriter records the sizes of the writes it gets.
type countingWriter struct {
	buf   bytes.Buffer
	sizes []int
}

func (c *countingWriter) Write(p []byte) (int, error) {
	c.sizes = append(c.sizes, len(p))
	return c.buf.Write(p)
}

type failWriter struct{ after int }

func (f *failWriter) Write(p []byte) (int, error) {
	if f.after <= 0 {
		return 0, errors.New("disk full")
	}
	f.after--
	return len(p), nil
}

type panicReader struct{}

func (panicReader) Read(p []byte) (int, error) { panic("reader exploded") }

func gz(data string, name string, level int) []byte {
	var b bytes.Buffer
	w, err := gzip.NewWriterLevel(&b, level)
	if err != nil {
		panic(err)
	}
	w.Name = name
	io.WriteString(w, data)
	if err := w.Close(); err != nil {
		panic(err)
	}
	return b.Bytes()
}

func main() {
	raw, _ := hex.DecodeString(goMade)
	r, err := gzip.NewReader(bytes.NewReader(raw))
	fmt.Println("go-made:", err, r.Name, r.Comment, r.ModTime.UTC(), r.OS, r.Extra == nil)
	body, err := io.ReadAll(r)
	fmt.Printf("%d %v %q\n", len(body), err, body[:13])
	fmt.Println("close:", r.Close())

	// Header bytes Go fixes: flags, mtime, XFL by level, OS.
	for _, level := range []int{gzip.DefaultCompression, gzip.BestSpeed, gzip.BestCompression, gzip.NoCompression, gzip.HuffmanOnly} {
		var b countingWriter
		w, _ := gzip.NewWriterLevel(&b, level)
		w.Name = "a.txt"
		w.Comment = "über"
		w.Extra = []byte("XY")
		w.ModTime = time.Date(2021, 3, 4, 5, 6, 7, 0, time.UTC)
		w.OS = 3
		w.Write([]byte(strings.Repeat("payload ", 500)))
		w.Close()
		out := b.buf.Bytes()
		fmt.Printf("level %d: % x | %q | first writes %v\n", level, out[:10], out[10:25], b.sizes[:6])
		zr, err := gzip.NewReader(&b.buf)
		got, err2 := io.ReadAll(zr)
		fmt.Println("  back:", err, err2, zr.Name, zr.Comment, string(zr.Extra), zr.ModTime.Unix(), zr.OS, len(got))
	}

	// Defaults: OS 255, no mtime; empty stream.
	var e bytes.Buffer
	w := gzip.NewWriter(&e)
	fmt.Println("empty close:", w.Close(), w.Close())
	fmt.Printf("% x\n", e.Bytes()[:10])
	zr, _ := gzip.NewReader(bytes.NewReader(e.Bytes()))
	got, err := io.ReadAll(zr)
	fmt.Println("empty back:", len(got), err, zr.ModTime.IsZero(), zr.OS)
	_, err = w.Write([]byte("late"))
	fmt.Println("write after close:", err, w.Flush())

	// Multistream: concatenated members read as one; Multistream(false) stops
	// after the first, leaving a bytes.Reader just after it.
	second := gz("second", "two", 1)
	cat := append(gz("first|", "one", 6), second...)
	zr, _ = gzip.NewReader(bytes.NewReader(cat))
	got, err = io.ReadAll(zr)
	fmt.Printf("multi: %q %v name=%s\n", got, err, zr.Name)
	br := bytes.NewReader(append(cat, "tail"...))
	zr, _ = gzip.NewReader(br)
	zr.Multistream(false)
	got, err = io.ReadAll(zr)
	fmt.Printf("single: %q %v at second member: %v\n", got, err, br.Len() == len(second)+4)
	fmt.Println("reset:", zr.Reset(br), zr.Name)
	zr.Multistream(false)
	got, err = io.ReadAll(zr)
	fmt.Printf("second: %q %v\n", got, err)
	rest, _ := io.ReadAll(br)
	bb := bufio.NewReaderSize(bytes.NewReader(append(cat, "tail"...)), 16)
	zr, _ = gzip.NewReader(bb)
	zr.Multistream(false)
	first, _ := io.ReadAll(zr)
	zr.Reset(bb)
	zr.Multistream(false)
	again, _ := io.ReadAll(zr)
	after, _ := io.ReadAll(bb)
	fmt.Printf("bufio members: %q %q %q\n", first, again, after)
	fmt.Printf("rest: %q; reset at end: %v\n", rest, zr.Reset(br))

	// Errors.
	good := gz(strings.Repeat("abc", 100), "x", 6)
	bad := append([]byte{}, good...)
	bad[len(bad)-6] ^= 0xff // CRC
	_, err = io.ReadAll(mustReader(bad))
	fmt.Println("crc:", err, err == gzip.ErrChecksum)
	_, err = io.ReadAll(mustReader(good[:len(good)-3]))
	fmt.Println("truncated trailer:", err, err == io.ErrUnexpectedEOF)
	_, err = io.ReadAll(mustReader(good[:20]))
	fmt.Println("truncated body:", err)
	_, err = gzip.NewReader(bytes.NewReader(good[:5]))
	fmt.Println("short header:", err)
	_, err = gzip.NewReader(bytes.NewReader(nil))
	fmt.Println("no header:", err)
	_, err = gzip.NewReader(strings.NewReader("PK\x03\x04 not gzip"))
	fmt.Println("bad magic:", err, err == gzip.ErrHeader)
	_, err = io.ReadAll(mustReader(append(good, "garbage!!!!"...)))
	fmt.Println("trailing garbage:", err)
	_, err = gzip.NewWriterLevel(io.Discard, 10)
	fmt.Println(err)
	_, err = gzip.NewWriterLevel(io.Discard, -3)
	fmt.Println(err)
	w = gzip.NewWriter(io.Discard)
	w.Name = "日本"
	_, err = w.Write([]byte("x"))
	fmt.Println("name:", err)
	w = gzip.NewWriter(&failWriter{after: 0})
	_, err = w.Write([]byte("x"))
	fmt.Println("failing writer:", err, w.Close())

	// Reset a writer and reuse it.
	var b1, b2 bytes.Buffer
	w = gzip.NewWriter(&b1)
	w.Name = "gone after reset"
	w.Write([]byte("one"))
	w.Close()
	w.Reset(&b2)
	fmt.Printf("after reset: %q %d\n", w.Name, w.OS)
	w.Write([]byte("two"))
	w.Flush()
	w.Write([]byte(" more"))
	w.Close()
	zr, _ = gzip.NewReader(&b2)
	got, _ = io.ReadAll(zr)
	fmt.Printf("reused: %q\n", got)

	// A panic in the script's reader reaches the script.
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		gzip.NewReader(panicReader{})
	}()
}

func mustReader(b []byte) *gzip.Reader {
	r, err := gzip.NewReader(bytes.NewReader(b))
	if err != nil {
		panic(err)
	}
	return r
}
