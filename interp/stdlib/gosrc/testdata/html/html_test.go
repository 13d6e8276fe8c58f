package html_test

import (
	"bufio"
	realhtml "html"
	"math/rand"
	"os"
	"strings"
	"testing"

	"gosrctest/html"
)

func TestEscape(t *testing.T) {
	for _, s := range []string{"", "plain", `<a href="x">'Tom' & "Jerry"</a>`, "&amp;", "é<"} {
		if got, want := html.EscapeString(s), realhtml.EscapeString(s); got != want {
			t.Errorf("EscapeString(%q) = %q, want %q", s, got, want)
		}
		if html.UnescapeString(html.EscapeString(s)) != s {
			t.Errorf("round trip %q", s)
		}
	}
}

// TestEveryEntity unescapes every named reference of the generator's list,
// alone and followed by text, as the real package does.
func TestEveryEntity(t *testing.T) {
	f, err := os.Open("testdata/names.txt")
	if err != nil {
		t.Fatal(err)
	}
	defer f.Close()
	sc := bufio.NewScanner(f)
	n := 0
	for sc.Scan() {
		name := sc.Text()
		for _, s := range []string{"&" + name, "x&" + name + "y", "&" + name + ";", "&" + name + "=1"} {
			if got, want := html.UnescapeString(s), realhtml.UnescapeString(s); got != want {
				t.Fatalf("UnescapeString(%q) = %q, want %q", s, got, want)
			}
		}
		n++
	}
	if n < 2000 {
		t.Fatalf("only %d names", n)
	}
}

func TestUnescapeAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(19))
	for _, s := range []string{"&#x;", "&#X;a", "&#;", "&#xg", "&#12", "&#x1", "&#1", "&#", "&", "&;", "&#x110000;", "&#x80;", "&#159"} {
		if got, want := html.UnescapeString(s), realhtml.UnescapeString(s); got != want {
			t.Errorf("UnescapeString(%q) = %q, want %q", s, got, want)
		}
	}
	parts := []string{"&#", "&#x", "&", "#", "x", "X", "0", "1", "9", "a", "F", "g", ";", "amp", "lt", "not", "in", "Aacute", " ", "é", "12", "128", "99999999999", "xD800", "nGt", "&&"}
	for i := 0; i < 100000; i++ {
		var b strings.Builder
		for n := rng.Intn(8); n > 0; n-- {
			b.WriteString(parts[rng.Intn(len(parts))])
		}
		s := b.String()
		if got, want := html.UnescapeString(s), realhtml.UnescapeString(s); got != want {
			t.Fatalf("UnescapeString(%q) = %q, want %q", s, got, want)
		}
	}
}
