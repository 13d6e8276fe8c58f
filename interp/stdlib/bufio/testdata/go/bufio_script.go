package main

import (
	"bufio"
	"bytes"
	"errors"
	"fmt"
	"io"
	"strings"
)

// One byte per Read call.
type trickle struct {
	s string
	i int
}

func (t *trickle) Read(p []byte) (int, error) {
	if t.i >= len(t.s) {
		return 0, io.EOF
	}
	p[0] = t.s[t.i]
	t.i++
	return 1, nil
}

func main() {
	sc := bufio.NewScanner(strings.NewReader("one\ntwo\r\n\nlast"))
	for sc.Scan() {
		fmt.Printf("%q\n", sc.Text())
	}
	fmt.Println(sc.Err())

	sc = bufio.NewScanner(&trickle{s: "  alpha beta\tgamma\n  δέλτα  "})
	sc.Split(bufio.ScanWords)
	n := 0
	for sc.Scan() {
		fmt.Print(sc.Text(), "|")
		n++
	}
	fmt.Println(n, sc.Err())

	sc = bufio.NewScanner(strings.NewReader("aé\xffz"))
	sc.Split(bufio.ScanRunes)
	for sc.Scan() {
		fmt.Printf("%q ", sc.Text())
	}
	fmt.Println()
	sc = bufio.NewScanner(strings.NewReader("xyz"))
	sc.Split(bufio.ScanBytes)
	for sc.Scan() {
		fmt.Print(sc.Bytes(), " ")
	}
	fmt.Println()

	sc = bufio.NewScanner(strings.NewReader(strings.Repeat("x", 100) + "\nok\n"))
	sc.Buffer(make([]byte, 10), 50)
	for sc.Scan() {
		fmt.Println("token", sc.Text())
	}
	fmt.Println(sc.Err(), sc.Err() == bufio.ErrTooLong)

	sc = bufio.NewScanner(strings.NewReader("1,2,3,stop,4"))
	sc.Split(func(data []byte, atEOF bool) (int, []byte, error) {
		if i := bytes.IndexByte(data, ','); i >= 0 {
			if string(data[:i]) == "stop" {
				return 0, nil, errors.New("stopped")
			}
			return i + 1, data[:i], nil
		}
		if atEOF && len(data) > 0 {
			return len(data), data, nil
		}
		return 0, nil, nil
	})
	for sc.Scan() {
		fmt.Print(sc.Text(), " ")
	}
	fmt.Println(sc.Err())

	r := bufio.NewReader(&trickle{s: "line one\nline two\r\nrest"})
	s, err := r.ReadString('\n')
	fmt.Printf("%q %v\n", s, err)
	line, prefix, err := r.ReadLine()
	fmt.Printf("%q %v %v\n", line, prefix, err)
	pk, err := r.Peek(2)
	fmt.Printf("%q %v\n", pk, err)
	c, _ := r.ReadByte()
	fmt.Println(string(c), r.UnreadByte(), r.UnreadByte())
	s, err = r.ReadString('\n')
	fmt.Printf("%q %v\n", s, err)
	_, err = r.ReadByte()
	fmt.Println(err == io.EOF)

	r = bufio.NewReader(strings.NewReader("héllo"))
	ru, size, _ := r.ReadRune()
	fmt.Println(string(ru), size)
	ru, size, _ = r.ReadRune()
	fmt.Println(string(ru), size, r.UnreadRune(), r.UnreadRune())
	buf := make([]byte, 3)
	k, _ := r.Read(buf)
	fmt.Println(k, string(buf[:k]), r.Buffered())
	d, err := r.Discard(10)
	fmt.Println(d, err)

	var out bytes.Buffer
	w := bufio.NewWriterSize(&out, 16)
	fmt.Fprintf(w, "hello %d", 42)
	w.WriteByte(' ')
	w.WriteRune('é')
	fmt.Println(out.Len(), w.Buffered(), w.Available())
	w.WriteString(strings.Repeat("z", 20))
	fmt.Println(out.Len() > 0, w.Flush(), out.String())
}
