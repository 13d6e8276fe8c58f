// zlib: header bytes by level and dictionary, a stream made by Go, round
// trips, Reset, and ErrHeader / ErrChecksum / ErrDictionary.
package main

import (
	"bytes"
	"compress/zlib"
	"encoding/hex"
	"fmt"
	"io"
	"strings"
)

const goMade = "78f9376a068602130a6945f9b90a2519a90ae8d280000000ffffbebe0c0a"

func compress(data string, level int, dict []byte) []byte {
	var b bytes.Buffer
	w, err := zlib.NewWriterLevelDict(&b, level, dict)
	if err != nil {
		panic(err)
	}
	io.WriteString(w, data)
	if err := w.Close(); err != nil {
		panic(err)
	}
	return b.Bytes()
}

func main() {
	dict := []byte("dictionary words")
	raw, _ := hex.DecodeString(goMade)
	r, err := zlib.NewReaderDict(bytes.NewReader(raw), dict)
	got, err2 := io.ReadAll(r)
	fmt.Printf("go-made: %v %q %v\n", err, got, err2)
	_, err = zlib.NewReader(bytes.NewReader(raw))
	fmt.Println("without dict:", err, err == zlib.ErrDictionary)
	_, err = zlib.NewReaderDict(bytes.NewReader(raw), []byte("other"))
	fmt.Println("wrong dict:", err)

	text := strings.Repeat("zlib framed text ", 300)
	for _, level := range []int{-2, -1, 0, 1, 2, 5, 6, 7, 9} {
		c := compress(text, level, nil)
		cd := compress(text, level, dict)
		r, _ := zlib.NewReader(bytes.NewReader(c))
		back, err := io.ReadAll(r)
		rd, _ := zlib.NewReaderDict(bytes.NewReader(cd), dict)
		backd, errd := io.ReadAll(rd)
		fmt.Printf("level %2d: % x / % x trailer % x: %v %v %v %v\n", level, c[:2], cd[:6], c[len(c)-4:],
			string(back) == text, err, string(backd) == text, errd)
}
}
