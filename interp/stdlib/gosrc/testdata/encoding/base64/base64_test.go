package base64_test

import (
	"bytes"
	realb64 "encoding/base64"
	"fmt"
	"io"
	"math/rand"
	"strings"
	"testing"
	"testing/iotest"

	"gosrctest/encoding/base64"
)

type pair struct {
	name string
	mine *base64.Encoding
	real *realb64.Encoding
}

func encodings() []pair {
	return []pair{
		{"std", base64.StdEncoding, realb64.StdEncoding},
		{"url", base64.URLEncoding, realb64.URLEncoding},
		{"rawstd", base64.RawStdEncoding, realb64.RawStdEncoding},
		{"rawurl", base64.RawURLEncoding, realb64.RawURLEncoding},
		{"strict", base64.StdEncoding.Strict(), realb64.StdEncoding.Strict()},
		{"rawstrict", base64.RawStdEncoding.Strict(), realb64.RawStdEncoding.Strict()},
		{"star", base64.StdEncoding.WithPadding('*'), realb64.StdEncoding.WithPadding('*')},
	}
}

func TestEncodeAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(9))
	for _, e := range encodings() {
		for n := 0; n < 40; n++ {
			b := make([]byte, n)
			rng.Read(b)
			got, want := e.mine.EncodeToString(b), e.real.EncodeToString(b)
			if got != want || e.mine.EncodedLen(n) != e.real.EncodedLen(n) || e.mine.DecodedLen(n) != e.real.DecodedLen(n) {
				t.Fatalf("%s: EncodeToString(%x) = %q, want %q", e.name, b, got, want)
			}
			if a := e.mine.AppendEncode([]byte("x"), b); string(a) != "x"+want {
				t.Fatalf("%s: AppendEncode", e.name)
			}
		}
	}
}

// TestDecodeAgainstReal decodes random mixtures of alphabet bytes, padding,
// newlines and junk, and requires the real package's bytes and error
// offsets.
func TestDecodeAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(10))
	for _, e := range encodings() {
		for i := 0; i < 20000; i++ {
			var s []byte
			if rng.Intn(2) == 0 {
				b := make([]byte, rng.Intn(10))
				rng.Read(b)
				s = []byte(e.real.EncodeToString(b))
			}
			for k := rng.Intn(4); k > 0; k-- {
				pos := rng.Intn(len(s) + 1)
				c := "=*\n\r!A_-+/Q"[rng.Intn(11)]
				s = append(s[:pos], append([]byte{c}, s[pos:]...)...)
			}
			got, gerr := e.mine.DecodeString(string(s))
			want, werr := e.real.DecodeString(string(s))
			if !bytes.Equal(got, want) || fmt.Sprint(gerr) != fmt.Sprint(werr) {
				t.Fatalf("%s: DecodeString(%q) = %x, %v; want %x, %v", e.name, s, got, gerr, want, werr)
			}
		}
	}
}

func TestNewEncodingPanics(t *testing.T) {
	std := "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
	cases := []struct {
		f    func()
		want string
	}{
		{func() { base64.NewEncoding("abc") }, "encoding alphabet is not 64-bytes long"},
		{func() { base64.NewEncoding("\n" + std[1:]) }, "encoding alphabet contains newline character"},
		{func() { base64.NewEncoding("B" + std[1:]) }, "encoding alphabet includes duplicate symbols"},
		{func() { base64.StdEncoding.WithPadding('A') }, "padding contained in alphabet"},
		{func() { base64.StdEncoding.WithPadding('\n') }, "invalid padding"},
		{func() { base64.StdEncoding.WithPadding(0x100) }, "invalid padding"},
	}
	for i, c := range cases {
		func() {
			defer func() {
				if r := recover(); fmt.Sprint(r) != c.want {
					t.Errorf("case %d: panic %v, want %q", i, r, c.want)
				}
			}()
			c.f()
		}()
	}
}

func TestStreams(t *testing.T) {
	rng := rand.New(rand.NewSource(11))
	for _, e := range encodings()[:4] {
		for _, n := range []int{0, 1, 2, 3, 100, 5000} {
			b := make([]byte, n)
			rng.Read(b)
			var out bytes.Buffer
			w := base64.NewEncoder(e.mine, &out)
			for rest := b; len(rest) > 0; {
				k := rng.Intn(len(rest)) + 1
				if m, err := w.Write(rest[:k]); m != k || err != nil {
					t.Fatalf("Write = %d, %v", m, err)
				}
				rest = rest[k:]
			}
			w.Close()
			want := e.real.EncodeToString(b)
			if out.String() != want {
				t.Fatalf("%s: encoder %d bytes", e.name, n)
			}
			// Wrapped in lines, read a byte at a time.
			var wrapped strings.Builder
			for i := 0; i < len(want); i += 76 {
				end := i + 76
				if end > len(want) {
					end = len(want)
				}
				wrapped.WriteString(want[i:end] + "\r\n")
			}
			for _, r := range []io.Reader{strings.NewReader(wrapped.String()), iotest.OneByteReader(strings.NewReader(wrapped.String()))} {
				got, err := io.ReadAll(base64.NewDecoder(e.mine, r))
				if err != nil || !bytes.Equal(got, b) {
					t.Fatalf("%s: decoder %d bytes: %d, %v", e.name, n, len(got), err)
				}
			}
		}
	}
	for _, e := range encodings() {
		for _, in := range []string{"QUJD!", "QUJDRA==QUJD", "QUJDRA", "QUJD\nRA==", "QUJDRA=", "QU"} {
			got, err := io.ReadAll(base64.NewDecoder(e.mine, strings.NewReader(in)))
			want, werr := io.ReadAll(realb64.NewDecoder(e.real, strings.NewReader(in)))
			if !bytes.Equal(got, want) || fmt.Sprint(err) != fmt.Sprint(werr) {
				t.Errorf("%s: decoder %q: %q, %v; want %q, %v", e.name, in, got, err, want, werr)
			}
		}
	}
}
