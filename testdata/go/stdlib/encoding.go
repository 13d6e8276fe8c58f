package main

import (
	"bytes"
	"encoding/base32"
	"encoding/base64"
	"encoding/hex"
	"fmt"
	"io"
	"strings"
)

// readAll reads r to its end, a few bytes at a time.
func readAll(r io.Reader) ([]byte, error) {
	var out []byte
	buf := make([]byte, 5)
	for {
		n, err := r.Read(buf)
		out = append(out, buf[:n]...)
		if err == io.EOF {
			return out, nil
		}
		if err != nil {
			return out, err
		}
	}
}

func main() {
	data := []byte("Hello, Gophers! \x00\xff")
	fmt.Println(hex.EncodeToString(data))
	b, err := hex.DecodeString("48656c6C6f")
	fmt.Printf("%q %v\n", b, err)
	_, err = hex.DecodeString("4865zz")
	fmt.Println(err)
	_, err = hex.DecodeString("486")
	fmt.Println(err)
	fmt.Print(hex.Dump([]byte("The quick brown fox jumps over the lazy dog.")))
	var dump strings.Builder
	d := hex.Dumper(&dump)
	d.Write([]byte("abc"))
	d.Write([]byte("defghijklmnopqrstuvwxyz"))
	d.Close()
	fmt.Print(dump.String())

	for _, enc := range []*base64.Encoding{base64.StdEncoding, base64.URLEncoding, base64.RawStdEncoding, base64.RawURLEncoding} {
		fmt.Println(enc.EncodeToString([]byte("any carnal pleas\xfb\xff")), enc.EncodedLen(17), enc.DecodedLen(24))
	}
	dec, err := base64.StdEncoding.DecodeString("aGVsbG8gd29ybGQ=")
	fmt.Printf("%q %v\n", dec, err)
	for _, bad := range []string{"aGVsbG8=x", "a===", "aGVsbG8", "aGV!bG8="} {
		_, err := base64.StdEncoding.DecodeString(bad)
		fmt.Println(bad, err)
	}
	_, err = base64.StdEncoding.Strict().DecodeString("aGVsbG9=")
	fmt.Println("strict:", err)
	fmt.Println(base64.StdEncoding.WithPadding('*').EncodeToString([]byte("a")))
	var buf bytes.Buffer
	w := base64.NewEncoder(base64.StdEncoding, &buf)
	w.Write([]byte("streamed "))
	w.Write([]byte("text"))
	w.Close()
	fmt.Println(buf.String())
	back, err := readAll(base64.NewDecoder(base64.StdEncoding, strings.NewReader(buf.String())))
	fmt.Printf("%q %v\n", back, err)

	fmt.Println(base32.StdEncoding.EncodeToString([]byte("foobar")), base32.HexEncoding.EncodeToString([]byte("foobar")))
	fmt.Println(base32.StdEncoding.WithPadding(base32.NoPadding).EncodeToString([]byte("f")))
	d32, err := base32.StdEncoding.DecodeString("MZXW6YTBOI======")
	fmt.Printf("%q %v\n", d32, err)
	_, err = base32.StdEncoding.DecodeString("MZXW6YT=")
	fmt.Println(err)
	_, err = readAll(base64.NewDecoder(base64.StdEncoding, strings.NewReader("aGVsbG8")))
	fmt.Println("stream:", err)
}
