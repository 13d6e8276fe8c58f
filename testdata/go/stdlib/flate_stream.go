// flate: round trips at every level, a stream made by Go, dictionaries,
// Reset, Flush points, exact stream ends on ByteReaders, and the errors.
package main

import (
	"bufio"
	"bytes"
	"compress/flate"
	"encoding/hex"
	"fmt"
	"io"
	"strings"
)

const goMade = "4a4c4a46460a69398925a90a6945f9b90ae9f980000000ffff"

// byteSource is a script ByteReader that cannot seek.
type byteSource struct {
	data []byte
	n    int
}

func (b *byteSource) Read(p []byte) (int, error) {
	if b.n >= len(b.data) {
		return 0, io.EOF
	}
	k := copy(p, b.data[b.n:])
	b.n += k
	return k, nil
}

func (b *byteSource) ReadByte() (byte, error) {
	if b.n >= len(b.data) {
		return 0, io.EOF
	}
	b.n++
	return b.data[b.n-1], nil
}

// oneByteReader hands out one byte per Read (no ReadByte).
type oneByteReader struct{ r io.Reader }

func (o oneByteReader) Read(p []byte) (int, error) {
	if len(p) > 1 {
		p = p[:1]
	}
	return o.r.Read(p)
}

func sample(n int) []byte {
	out := make([]byte, n)
	x := uint32(12345)
	for i := range out {
		x = x*1103515245 + 12345
		if i%7 < 4 {
			out[i] = "abcdefgh"[x>>28&7]
		} else {
			out[i] = byte(x >> 24)
		}
	}
	return out
}

func deflate(data []byte, level int, dict []byte) []byte {
	var b bytes.Buffer
	var w *flate.Writer
	var err error
	if dict != nil {
		w, err = flate.NewWriterDict(&b, level, dict)
	} else {
		w, err = flate.NewWriter(&b, level)
	}
	if err != nil {
		panic(err)
	}
	w.Write(data)
	w.Close()
	return b.Bytes()
}

func main() {
	raw, _ := hex.DecodeString(goMade)
	got, err := io.ReadAll(flate.NewReader(bytes.NewReader(raw)))
	fmt.Printf("go-made: %q %v\n", got, err)

	data := sample(50000)
	for level := -2; level <= 9; level++ {
		c := deflate(data, level, nil)
		back, err := io.ReadAll(flate.NewReader(oneByteReader{bytes.NewReader(c)}))
		fmt.Println("level", level, bytes.Equal(back, data), err, len(c) < len(data) || level == 0)
	}
	for _, bad := range []int{-3, 10, 100} {
		w, err := flate.NewWriter(io.Discard, bad)
		fmt.Println(w == nil, err)
	}

	// Dictionaries.
	dict := []byte("the quick brown fox jumps over the lazy dog")
	text := []byte("the lazy dog and the quick brown fox")
	c := deflate(text, 6, dict)
	got, err = io.ReadAll(flate.NewReaderDict(bytes.NewReader(c), dict))
	fmt.Printf("dict: %q %v smaller=%v\n", got, err, len(c) < len(deflate(text, 6, nil)))

	// Resetter reuses a reader.
	r := flate.NewReader(bytes.NewReader(deflate([]byte("first"), 6, nil)))
	got, _ = io.ReadAll(r)
	fmt.Printf("%q close=%v\n", got, r.Close())
	err = r.(flate.Resetter).Reset(bytes.NewReader(deflate([]byte("second"), 1, nil)), nil)
	got, _ = io.ReadAll(r)
	fmt.Printf("%q %v\n", got, err)

	// Flush makes what was written so far decodable; the stream is then
	// unfinished.
	var b bytes.Buffer
	w, _ := flate.NewWriter(&b, 6)
	w.Write([]byte("part one;"))
	fmt.Println("flush:", w.Flush())
	r = flate.NewReader(bytes.NewReader(b.Bytes()))
	buf := make([]byte, 100)
	n, _ := io.ReadAtLeast(r, buf, 9)
	fmt.Printf("after flush: %q\n", buf[:n])
	_, err = io.ReadAll(r)
	fmt.Println("unfinished:", err, r.Close())
	w.Write([]byte("part two"))
	w.Close()
	got, _ = io.ReadAll(flate.NewReader(&b))
	fmt.Printf("whole: %q\n", got)
	_, err = w.Write([]byte("x"))
	fmt.Println("closed:", err, w.Close())
	var b2 bytes.Buffer
	w.Reset(&b2)
	w.Write([]byte("after reset"))
	w.Close()
	got, _ = io.ReadAll(flate.NewReader(&b2))
	fmt.Printf("%q\n", got)

	// Readers stop exactly at the end of the stream when the source is a
	// ByteReader: the bytes after it stay unread.
	stream := append(deflate(data[:5000], 6, nil), "AFTER"...)
	src := &byteSource{data: stream}
	got, _ = io.ReadAll(flate.NewReader(src))
	fmt.Printf("byte reader: %d %q\n", len(got), stream[src.n:])
	br := bufio.NewReader(bytes.NewReader(stream))
	io.ReadAll(flate.NewReader(br))
	rest, _ := io.ReadAll(br)
	fmt.Printf("bufio: %q\n", rest)
	br = bufio.NewReaderSize(bytes.NewReader(stream), 16)
	got, _ = io.ReadAll(flate.NewReader(br))
	rest, _ = io.ReadAll(br)
	fmt.Printf("small bufio: %d %q\n", len(got), rest)
	sr := strings.NewReader(string(stream))
	io.ReadAll(flate.NewReader(sr))
	rest, _ = io.ReadAll(sr)
	fmt.Printf("strings.Reader: %q\n", rest)

	// Errors.
	_, err = io.ReadAll(flate.NewReader(strings.NewReader("\xff\xff\xff\xff")))
	ce, ok := err.(flate.CorruptInputError)
	fmt.Println(err, ok, int64(ce))
	full := deflate(data[:1000], 6, nil)
	_, err = io.ReadAll(flate.NewReader(bytes.NewReader(full[:len(full)/2])))
	fmt.Println("truncated:", err)
	_, err = io.ReadAll(flate.NewReader(bytes.NewReader(nil)))
	fmt.Println("empty input:", err)
	r = flate.NewReader(strings.NewReader("\x07"))
	_, err = io.ReadAll(r)
	fmt.Println("reserved block type:", err, r.Close())

	// The error types scripts may build themselves.
	for _, e := range []error{flate.InternalError("bad state"), &flate.ReadError{Offset: 12, Err: io.ErrClosedPipe},
		&flate.WriteError{Offset: 3, Err: io.ErrShortWrite}, flate.CorruptInputError(42)} {
		fmt.Println(e)
	}
}
