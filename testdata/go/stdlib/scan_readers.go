// fmt.Fscan* over different readers (a RuneScanner used as it is, a plain
// io.Reader read one byte at a time, a reader that fails), fmt.Scan* over
// os.Stdin, and script types with a Scan method (fmt.Scanner) using the
// ScanState: ReadRune, UnreadRune, Token, Width, SkipSpace, Read.
package main

import (
	"bufio"
	"errors"
	"fmt"
	"io"
	"os"
	"strings"
	"unicode"
)

// onlyReader hides every method but Read.
type onlyReader struct{ r io.Reader }

func (o onlyReader) Read(p []byte) (int, error) { return o.r.Read(p) }

type failing struct{ n int }

func (f *failing) Read(p []byte) (int, error) {
	if f.n == 0 {
		return 0, errors.New("disk on fire")
	}
	f.n--
	p[0] = '7'
	return 1, nil
}

// Point scans "(x,y)".
type Point struct{ X, Y int }

func (p *Point) Scan(st fmt.ScanState, verb rune) error {
	st.SkipSpace()
	r, _, err := st.ReadRune()
	if err != nil {
		return err
	}
	if r != '(' {
		return fmt.Errorf("point: want ( got %q (verb %c)", r, verb)
	}
	_, err = fmt.Fscanf(st, "%d,%d)", &p.X, &p.Y)
	return err
}

// Word takes a token of letters and reports the width it was given.
type Word struct {
	Text  string
	Width int
	Has   bool
}

func (w *Word) Scan(st fmt.ScanState, verb rune) error {
	w.Width, w.Has = st.Width()
	tok, err := st.Token(true, unicode.IsLetter)
	w.Text = string(tok)
	return err
}

// Upper reads one rune, puts it back, then takes the default token.
type Upper string

func (u *Upper) Scan(st fmt.ScanState, verb rune) error {
	r, size, _ := st.ReadRune()
	st.UnreadRune()
	tok, err := st.Token(true, nil)
	*u = Upper(fmt.Sprintf("%c/%d/%s", r, size, strings.ToUpper(string(tok))))
	_, rerr := st.Read(make([]byte, 4))
	fmt.Println("  Read:", rerr)
	return err
}

type Empty struct{}

func (Empty) Scan(st fmt.ScanState, verb rune) error { return io.EOF }

type Panicky struct{}

func (*Panicky) Scan(st fmt.ScanState, verb rune) error { panic("scan exploded") }

func main() {
	// A RuneScanner keeps its unread rune between calls; a plain reader
	// loses the rune that ended an operand.
	sr := strings.NewReader("12 34 56")
	var a, b int
	fmt.Fscan(sr, &a)
	fmt.Fscan(sr, &b)
	fmt.Println("runescanner:", a, b, sr.Len())
	or := onlyReader{strings.NewReader("12x34 56")}
	n, err := fmt.Fscan(or, &a)
	fmt.Println("reader:", n, err, a)
	n, err = fmt.Fscan(or, &b)
	fmt.Println("reader:", n, err, b)
	br := bufio.NewReader(strings.NewReader("1 2\n3 4\n"))
	var c, d int
	n, err = fmt.Fscanln(br, &a, &b)
	fmt.Println("bufio line 1:", n, err, a, b)
	n, err = fmt.Fscanf(br, "%d %d\n", &c, &d)
	fmt.Println("bufio line 2:", n, err, c, d)
	n, err = fmt.Fscan(br, &a)
	fmt.Println("bufio end:", n, err)
	n, err = fmt.Fscan(&failing{n: 2}, &a)
	fmt.Println("failing:", n, err, a)
	n, err = fmt.Fscan(onlyReader{strings.NewReader("héllo wörld")}, new(string), new(string))
	fmt.Println("utf8 bytes:", n, err)

	// Scan methods.
	var p1, p2 Point
	n, err = fmt.Sscan("(1,2) (30,-4)", &p1, &p2)
	fmt.Println("points:", n, err, p1, p2)
	n, err = fmt.Sscan("[1,2]", &p1)
	fmt.Println("bad point:", n, err)
	n, err = fmt.Sscan("(1,", &p1)
	fmt.Println("short point:", n, err)
	var w1, w2 Word
	n, err = fmt.Sscanf("abc123 defg", "%2v%d %v", &w1, &a, &w2)
	fmt.Println("words:", n, err, w1, a, w2)
	var up Upper
	n, err = fmt.Sscan("  shout it", &up)
	fmt.Println("upper:", n, err, up)
	n, err = fmt.Sscan("x", Empty{})
	fmt.Println("empty:", n, err)
	n, err = fmt.Sscanln("\n(1,2)", &p1)
	fmt.Println("skipspace newline:", n, err)
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		fmt.Sscan("x", &Panicky{})
	}()

	// Standard input through os.Stdin (here a pipe).
	r, wr, _ := os.Pipe()
	wr.WriteString("42 hello\n7 8\n9 ten\n")
	wr.Close()
	os.Stdin = r
	var s string
	n, err = fmt.Scan(&a, &s)
	fmt.Println("Scan:", n, err, a, s)
	n, err = fmt.Scanln(&a, &b)
	fmt.Println("Scanln:", n, err, a, b)
	n, err = fmt.Scanf("%d %s\n", &a, &s)
	fmt.Println("Scanf:", n, err, a, s)
	n, err = fmt.Scan(&a)
	fmt.Println("Scan at end:", n, err)
}
