package tabwriter_test

import (
	"bytes"
	"errors"
	"math/rand"
	"strings"
	"testing"
	realtw "text/tabwriter"

	"gosrctest/text/tabwriter"
)

type config struct {
	minwidth, tabwidth, padding int
	padchar                     byte
	flags                       uint
}

// TestAgainstReal writes random text in random pieces through both
// writers with random settings and flushes at random points.
func TestAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(20))
	pieces := []string{"a", "bb", "ccc", "é", "日本", "\t", "\t", "\t", "\v", "\n", "\n", "\f", "\xff", "<b>", "&amp;", "<", "&", ";", ">", "x\xffy\tz\xff", "\xe6"}
	padchars := []byte{' ', '.', '\t', '-'}
	flagBits := []uint{tabwriter.FilterHTML, tabwriter.StripEscape, tabwriter.AlignRight, tabwriter.DiscardEmptyColumns, tabwriter.TabIndent, tabwriter.Debug}
	if tabwriter.FilterHTML != realtw.FilterHTML || tabwriter.Debug != realtw.Debug || tabwriter.Escape != realtw.Escape {
		t.Fatal("constants differ")
	}
	for i := 0; i < 20000; i++ {
		c := config{rng.Intn(6), rng.Intn(9), rng.Intn(4), padchars[rng.Intn(len(padchars))], 0}
		for _, f := range flagBits {
			if rng.Intn(3) == 0 {
				c.flags |= f
			}
		}
		var got, want bytes.Buffer
		w := tabwriter.NewWriter(&got, c.minwidth, c.tabwidth, c.padding, c.padchar, c.flags)
		rw := realtw.NewWriter(&want, c.minwidth, c.tabwidth, c.padding, c.padchar, c.flags)
		var text strings.Builder
		for n := rng.Intn(30); n > 0; n-- {
			text.WriteString(pieces[rng.Intn(len(pieces))])
		}
		in := []byte(text.String())
		for len(in) > 0 {
			k := rng.Intn(len(in)) + 1
			n1, err1 := w.Write(in[:k])
			n2, err2 := rw.Write(in[:k])
			if n1 != n2 || err1 != nil || err2 != nil {
				t.Fatalf("Write = %d, %v; want %d, %v", n1, err1, n2, err2)
			}
			in = in[k:]
			if rng.Intn(10) == 0 {
				w.Flush()
				rw.Flush()
			}
			if got.String() != want.String() {
				t.Fatalf("%+v %q:\n%q\nwant\n%q", c, text.String(), got.String(), want.String())
			}
		}
		w.Flush()
		rw.Flush()
		if got.String() != want.String() {
			t.Fatalf("%+v %q:\n%q\nwant\n%q", c, text.String(), got.String(), want.String())
		}
	}
}

func TestTable(t *testing.T) {
	var b bytes.Buffer
	w := tabwriter.NewWriter(&b, 0, 8, 1, ' ', tabwriter.AlignRight|tabwriter.Debug)
	w.Write([]byte("a\tb\tc\naaa\tbbbbb\tc\n\nx\ty\n"))
	w.Flush()
	want := "   a|     b|c\n aaa| bbbbb|c\n\n x|y\n"
	if b.String() != want {
		t.Errorf("got\n%q\nwant\n%q", b.String(), want)
	}
}

type failWriter struct{}

func (failWriter) Write([]byte) (int, error) { return 0, errors.New("disk full") }

func TestOutputError(t *testing.T) {
	w := tabwriter.NewWriter(failWriter{}, 0, 8, 1, ' ', 0)
	rw := realtw.NewWriter(failWriter{}, 0, 8, 1, ' ', 0)
	for _, in := range []string{"a\tb\n", "xy\nsingle\nmore", "", "q\n"} {
		var n, rn int
		var err, rerr error
		if in == "" {
			err, rerr = w.Flush(), rw.Flush()
		} else {
			n, err = w.Write([]byte(in))
			rn, rerr = rw.Write([]byte(in))
		}
		if n != rn || (err == nil) != (rerr == nil) {
			t.Errorf("%q: %d, %v; want %d, %v", in, n, err, rn, rerr)
		}
	}
	defer func() {
		if r := recover(); r != "negative minwidth, tabwidth, or padding" {
			t.Errorf("recovered %v", r)
		}
	}()
	tabwriter.NewWriter(nil, 0, -1, 0, ' ', 0)
}
