package base32_test

import (
	"bytes"
	realb32 "encoding/base32"
	"fmt"
	"io"
	"math/rand"
	"strings"
	"testing"
	"testing/iotest"

	"gosrctest/encoding/base32"
)

type pair struct {
	name string
	mine *base32.Encoding
	real *realb32.Encoding
}

func encodings() []pair {
	return []pair{
		{"std", base32.StdEncoding, realb32.StdEncoding},
		{"hex", base32.HexEncoding, realb32.HexEncoding},
		{"raw", base32.StdEncoding.WithPadding(base32.NoPadding), realb32.StdEncoding.WithPadding(realb32.NoPadding)},
		{"star", base32.HexEncoding.WithPadding('*'), realb32.HexEncoding.WithPadding('*')},
	}
}

func TestEncodeAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(12))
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

func TestDecodeAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(13))
	for _, e := range encodings() {
		for i := 0; i < 20000; i++ {
			var s []byte
			if rng.Intn(3) != 0 {
				b := make([]byte, rng.Intn(12))
				rng.Read(b)
				s = []byte(e.real.EncodeToString(b))
			}
			for k := rng.Intn(4); k > 0; k-- {
				pos := rng.Intn(len(s) + 1)
				c := "=*\n\r!A0\xffMZ"[rng.Intn(10)]
				s = append(s[:pos], append([]byte{c}, s[pos:]...)...)
			}
			got, gerr := e.mine.DecodeString(string(s))
			want, werr := e.real.DecodeString(string(s))
			if !bytes.Equal(got, want) || fmt.Sprint(gerr) != fmt.Sprint(werr) {
				t.Fatalf("%s: DecodeString(%q) = %x, %v; want %x, %v", e.name, s, got, gerr, want, werr)
			}
			dst := make([]byte, len(s))
			gn, gerr := e.mine.Decode(dst, s)
			wn, werr := e.real.Decode(dst, s)
			if gn != wn || fmt.Sprint(gerr) != fmt.Sprint(werr) {
				t.Fatalf("%s: Decode(%q) = %d, %v; want %d, %v", e.name, s, gn, gerr, wn, werr)
			}
		}
	}
}

func TestPanics(t *testing.T) {
	cases := []struct {
		f    func()
		want string
	}{
		{func() { base32.NewEncoding("abc") }, "encoding alphabet is not 32-bytes long"},
		{func() { base32.NewEncoding("\nBCDEFGHIJKLMNOPQRSTUVWXYZ234567") }, "encoding alphabet contains newline character"},
		{func() { base32.NewEncoding("BBCDEFGHIJKLMNOPQRSTUVWXYZ234567") }, "encoding alphabet includes duplicate symbols"},
		{func() { base32.StdEncoding.WithPadding('A') }, "padding contained in alphabet"},
		{func() { base32.StdEncoding.WithPadding('\r') }, "invalid padding"},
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
	rng := rand.New(rand.NewSource(14))
	for _, e := range encodings() {
		for _, n := range []int{0, 1, 4, 5, 6, 100, 5000} {
			b := make([]byte, n)
			rng.Read(b)
			var out bytes.Buffer
			w := base32.NewEncoder(e.mine, &out)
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
			wrapped := strings.Join(strings.SplitAfter(want, "QQ"), "\n")
			for _, r := range []io.Reader{strings.NewReader(wrapped), iotest.OneByteReader(strings.NewReader(wrapped))} {
				got, err := io.ReadAll(base32.NewDecoder(e.mine, r))
				if err != nil || !bytes.Equal(got, b) {
					t.Fatalf("%s: decoder %d bytes: %d, %v", e.name, n, len(got), err)
				}
			}
		}
		for _, in := range []string{"MFRGG", "MFRGG===", "MFRGG!==", "MFRGGZDF", "MFRGG===MFRGG==="} {
			got, err := io.ReadAll(base32.NewDecoder(e.mine, strings.NewReader(in)))
			want, werr := io.ReadAll(realb32.NewDecoder(e.real, strings.NewReader(in)))
			if !bytes.Equal(got, want) || fmt.Sprint(err) != fmt.Sprint(werr) {
				t.Errorf("%s: decoder %q: %q, %v; want %q, %v", e.name, in, got, err, want, werr)
			}
		}
	}
}
