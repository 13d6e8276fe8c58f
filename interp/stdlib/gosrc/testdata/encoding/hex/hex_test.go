package hex_test

import (
	"bytes"
	realhex "encoding/hex"
	"fmt"
	"io"
	"math/rand"
	"strings"
	"testing"
	"testing/iotest"

	"gosrctest/encoding/hex"
)

func TestEncodeDecodeAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(7))
	const alphabet = "0123456789abcdefABCDEFgx \xff"
	for i := 0; i < 3000; i++ {
		b := make([]byte, rng.Intn(40))
		rng.Read(b)
		if got, want := hex.EncodeToString(b), realhex.EncodeToString(b); got != want {
			t.Fatalf("EncodeToString(%x) = %s", b, got)
		}
		// Mostly valid digits with an occasional bad byte or odd length.
		s := make([]byte, rng.Intn(12))
		for j := range s {
			if rng.Intn(10) == 0 {
				s[j] = alphabet[rng.Intn(len(alphabet))]
			} else {
				s[j] = alphabet[rng.Intn(22)]
			}
		}
		got, gerr := hex.DecodeString(string(s))
		want, werr := realhex.DecodeString(string(s))
		if !bytes.Equal(got, want) || fmt.Sprint(gerr) != fmt.Sprint(werr) {
			t.Fatalf("DecodeString(%q) = %x, %v; want %x, %v", s, got, gerr, want, werr)
		}
		dst := make([]byte, len(s))
		gn, gerr := hex.Decode(dst, s)
		wn, werr := realhex.Decode(dst, s)
		if gn != wn || fmt.Sprint(gerr) != fmt.Sprint(werr) {
			t.Fatalf("Decode(%q) = %d, %v; want %d, %v", s, gn, gerr, wn, werr)
		}
	}
	if hex.ErrLength.Error() != realhex.ErrLength.Error() || hex.EncodedLen(5) != 10 || hex.DecodedLen(7) != 3 {
		t.Error("ErrLength / lengths")
	}
	if got, err := hex.AppendDecode([]byte("x"), []byte("41zz")); string(got) != "xA" || err == nil {
		t.Errorf("AppendDecode = %q, %v", got, err)
	}
	if got := hex.AppendEncode([]byte("x"), []byte{0xab}); string(got) != "xab" {
		t.Errorf("AppendEncode = %q", got)
	}
}

func TestDumpAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(8))
	for _, n := range []int{0, 1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100} {
		b := make([]byte, n)
		rng.Read(b)
		if got, want := hex.Dump(b), realhex.Dump(b); got != want {
			t.Fatalf("Dump(%d bytes):\n%s\nwant\n%s", n, got, want)
		}
		var got, want strings.Builder
		d, rd := hex.Dumper(&got), realhex.Dumper(&want)
		for rest := b; len(rest) > 0; {
			k := rng.Intn(len(rest) + 1)
			d.Write(rest[:k])
			rd.Write(rest[:k])
			rest = rest[k:]
		}
		d.Close()
		rd.Close()
		if got.String() != want.String() {
			t.Fatalf("Dumper(%d bytes):\n%s\nwant\n%s", n, got.String(), want.String())
		}
		if _, err := d.Write([]byte{1}); fmt.Sprint(err) != "encoding/hex: dumper closed" || d.Close() != nil {
			t.Error("write after close")
		}
	}
}

func TestStreams(t *testing.T) {
	var buf bytes.Buffer
	e := hex.NewEncoder(&buf)
	if n, err := e.Write(bytes.Repeat([]byte{0x5a, 0x01}, 1500)); n != 3000 || err != nil {
		t.Fatalf("encoder Write = %d, %v", n, err)
	}
	want := strings.Repeat("5a01", 1500)
	if buf.String() != want {
		t.Fatal("encoder output")
	}
	for _, r := range []io.Reader{strings.NewReader(want), iotest.OneByteReader(strings.NewReader(want))} {
		got, err := io.ReadAll(hex.NewDecoder(r))
		if err != nil || !bytes.Equal(got, bytes.Repeat([]byte{0x5a, 0x01}, 1500)) {
			t.Fatalf("decoder: %d bytes, %v", len(got), err)
		}
	}
	cases := []struct{ in, err string }{{"abc", "unexpected EOF"}, {"abz", "encoding/hex: invalid byte: U+007A 'z'"}, {"a-", "encoding/hex: invalid byte: U+002D '-'"}}
	for _, c := range cases {
		got, err := io.ReadAll(hex.NewDecoder(strings.NewReader(c.in)))
		wgot, werr := io.ReadAll(realhex.NewDecoder(strings.NewReader(c.in)))
		if fmt.Sprint(err) != c.err || fmt.Sprint(werr) != c.err || !bytes.Equal(got, wgot) {
			t.Errorf("decode %q: %x, %v (real %x, %v)", c.in, got, err, wgot, werr)
		}
	}
}
