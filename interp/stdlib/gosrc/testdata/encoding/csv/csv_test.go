package csv_test

import (
	"bytes"
	realcsv "encoding/csv"
	"errors"
	"fmt"
	"io"
	"math/rand"
	"reflect"
	"strings"
	"testing"
	"testing/iotest"

	"gosrctest/encoding/csv"
)

// describe renders everything a caller can observe of one Read.
func describe(rec []string, err error, pos func(int) (int, int), off int64) string {
	var b strings.Builder
	fmt.Fprintf(&b, "%q nil=%v off=%d", rec, rec == nil, off)
	if err == nil {
		for i := range rec {
			l, c := pos(i)
			fmt.Fprintf(&b, " %d:%d", l, c)
		}
	} else {
		fmt.Fprintf(&b, " err=%q", err.Error())
	}
	return b.String()
}

// Random inputs over an alphabet rich in separators, quotes, line ends and
// spaces read alike under random options.
func TestReaderAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(7))
	alphabet := []string{"a", "b", `"`, `""`, ",", ";", "\r", "\n", "\r\n", " ", "\t", "#", "é", "\u00a0", "x y"}
	for iter := 0; iter < 30000; iter++ {
		var in strings.Builder
		for n := rng.Intn(25); n > 0; n-- {
			in.WriteString(alphabet[rng.Intn(len(alphabet))])
		}
		src := in.String()
		r, w := csv.NewReader(strings.NewReader(src)), realcsv.NewReader(strings.NewReader(src))
		if rng.Intn(3) == 0 {
			r.Comma, w.Comma = ';', ';'
		}
		if rng.Intn(3) == 0 {
			r.Comment, w.Comment = '#', '#'
		}
		if rng.Intn(5) == 0 {
			r.Comma, w.Comma = 'é', 'é'
		}
		r.LazyQuotes = rng.Intn(2) == 0
		r.TrimLeadingSpace = rng.Intn(2) == 0
		r.ReuseRecord = rng.Intn(2) == 0
		r.FieldsPerRecord = rng.Intn(4) - 1
		w.LazyQuotes, w.TrimLeadingSpace, w.ReuseRecord, w.FieldsPerRecord = r.LazyQuotes, r.TrimLeadingSpace, r.ReuseRecord, r.FieldsPerRecord
		for k := 0; k < 12; k++ {
			rec, err := r.Read()
			wrec, werr := w.Read()
			got := describe(rec, err, r.FieldPos, r.InputOffset())
			want := describe(wrec, werr, w.FieldPos, w.InputOffset())
			if got != want {
				t.Fatalf("input %q opts %+v read %d:\n got %s\nwant %s", src, *w, k, got, want)
			}
			var pe *csv.ParseError
			var rpe *realcsv.ParseError
			if errors.As(err, &pe) != errors.As(werr, &rpe) || (pe != nil && (pe.StartLine != rpe.StartLine || pe.Line != rpe.Line || pe.Column != rpe.Column)) {
				t.Fatalf("input %q: ParseError %+v want %+v", src, pe, rpe)
			}
			if err == io.EOF {
				break
			}
		}
	}
}

func TestReadAllAndErrors(t *testing.T) {
	for _, src := range []string{"a,b\nc,d\n", "a,b\nc\n", "a,\"b\nc,d", "", "x\n\n\ny"} {
		got, err := csv.NewReader(strings.NewReader(src)).ReadAll()
		want, werr := realcsv.NewReader(strings.NewReader(src)).ReadAll()
		if fmt.Sprint(got, err) != fmt.Sprint(want, werr) || (got == nil) != (want == nil) {
			t.Errorf("%q: %q %v want %q %v", src, got, err, want, werr)
		}
	}
	_, err := csv.NewReader(strings.NewReader("a,b\nc\n")).ReadAll()
	if !errors.Is(err, csv.ErrFieldCount) {
		t.Errorf("errors.Is: %v", err)
	}
	for _, e := range [][2]error{{csv.ErrBareQuote, realcsv.ErrBareQuote}, {csv.ErrQuote, realcsv.ErrQuote},
		{csv.ErrFieldCount, realcsv.ErrFieldCount}, {csv.ErrTrailingComma, realcsv.ErrTrailingComma}} {
		if e[0].Error() != e[1].Error() {
			t.Errorf("%q want %q", e[0], e[1])
		}
	}
	for _, delim := range [][2]rune{{'"', 0}, {'\n', 0}, {0, 0}, {',', ','}, {',', '\r'}, {0xD800, 0}, {'\uFFFD', 0}} {
		r, w := csv.NewReader(strings.NewReader("a")), realcsv.NewReader(strings.NewReader("a"))
		r.Comma, r.Comment, w.Comma, w.Comment = delim[0], delim[1], delim[0], delim[1]
		_, err := r.Read()
		_, werr := w.Read()
		if fmt.Sprint(err) != fmt.Sprint(werr) {
			t.Errorf("delims %q: %v want %v", delim, err, werr)
		}
	}
	// A record longer than the bufio buffer, read a byte at a time.
	long := strings.Repeat("x", 10000) + ",\"" + strings.Repeat("y\n", 3000) + "\"\n"
	rec, err := csv.NewReader(iotest.OneByteReader(strings.NewReader(long))).Read()
	wrec, _ := realcsv.NewReader(strings.NewReader(long)).Read()
	if err != nil || !reflect.DeepEqual(rec, wrec) {
		t.Errorf("long record: %v", err)
	}
	// Readers that return data with EOF, in halves, or fail part way.
	src := "a,b\n\"multi\nline\",c\r\nlast"
	for name, mk := range map[string]func() io.Reader{
		"dataerr": func() io.Reader { return iotest.DataErrReader(strings.NewReader(src)) },
		"half":    func() io.Reader { return iotest.HalfReader(strings.NewReader(src)) },
		"fails": func() io.Reader {
			return io.MultiReader(strings.NewReader(src[:9]), iotest.ErrReader(errors.New("boom")))
		},
		"timeout": func() io.Reader { return iotest.TimeoutReader(strings.NewReader(src)) },
	} {
		r, w := csv.NewReader(mk()), realcsv.NewReader(mk())
		for k := 0; k < 6; k++ {
			rec, err := r.Read()
			wrec, werr := w.Read()
			if got, want := describe(rec, err, r.FieldPos, r.InputOffset()), describe(wrec, werr, w.FieldPos, w.InputOffset()); got != want {
				t.Errorf("%s read %d: %s want %s", name, k, got, want)
			}
		}
	}
	func() {
		defer func() {
			if recover() != "out of range index passed to FieldPos" {
				t.Error("FieldPos panic")
			}
		}()
		csv.NewReader(strings.NewReader("")).FieldPos(0)
	}()
}

type failWriter struct{ n int }

func (f *failWriter) Write(p []byte) (int, error) {
	if f.n -= len(p); f.n < 0 {
		return 0, errors.New("disk full")
	}
	return len(p), nil
}

func TestWriterAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(3))
	alphabet := []string{"a", `"`, ",", ";", "\r", "\n", " ", "\t", `\.`, "é", ""}
	for iter := 0; iter < 5000; iter++ {
		var recs [][]string
		for n := rng.Intn(4); n > 0; n-- {
			var rec []string
			for m := rng.Intn(4); m > 0; m-- {
				var f strings.Builder
				for k := rng.Intn(4); k > 0; k-- {
					f.WriteString(alphabet[rng.Intn(len(alphabet))])
				}
				rec = append(rec, f.String())
			}
			recs = append(recs, rec)
		}
		var got, want bytes.Buffer
		w, rw := csv.NewWriter(&got), realcsv.NewWriter(&want)
		w.UseCRLF = rng.Intn(2) == 0
		rw.UseCRLF = w.UseCRLF
		if rng.Intn(3) == 0 {
			w.Comma, rw.Comma = 'é', 'é'
		}
		err, werr := w.WriteAll(recs), rw.WriteAll(recs)
		if got.String() != want.String() || fmt.Sprint(err) != fmt.Sprint(werr) {
			t.Fatalf("%q crlf=%v: %q want %q", recs, w.UseCRLF, got.String(), want.String())
		}
	}
	// A failing writer: the error shows at Flush and stays.
	w := csv.NewWriter(&failWriter{n: 5})
	w.Write([]string{strings.Repeat("z", 5000)})
	w.Flush()
	if err := w.Error(); err == nil || err.Error() != "disk full" {
		t.Errorf("Error() = %v", err)
	}
	w = csv.NewWriter(io.Discard)
	w.Comma = '"'
	if err := w.Write([]string{"a"}); err == nil || err.Error() != "csv: invalid field or comment delimiter" {
		t.Errorf("invalid delimiter: %v", err)
	}
}
