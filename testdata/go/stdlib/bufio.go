package main

import (
	"bufio"
	"fmt"
	"strings"
)

func main() {
	sc := bufio.NewScanner(strings.NewReader("first line\nsecond\r\n\nlast without newline"))
	for n := 1; sc.Scan(); n++ {
		fmt.Printf("%d: %q\n", n, sc.Text())
	}
	fmt.Println("err:", sc.Err())

	words := bufio.NewScanner(strings.NewReader("  the quick\tbrown\n fox  "))
	words.Split(bufio.ScanWords)
	count := 0
	for words.Scan() {
		count++
		fmt.Print("[", words.Text(), "]")
	}
	fmt.Println(count)

	runes := bufio.NewScanner(strings.NewReader("añ日\xff"))
	runes.Split(bufio.ScanRunes)
	for runes.Scan() {
		fmt.Printf("%q ", runes.Text())
	}
	fmt.Println()

	long := bufio.NewScanner(strings.NewReader(strings.Repeat("x", 100) + "\n"))
	long.Buffer(make([]byte, 10), 20)
	for long.Scan() {
		fmt.Println("token", len(long.Text()))
	}
	fmt.Println("err:", long.Err())

	r := bufio.NewReaderSize(strings.NewReader("héllo, world\nline two\n"), 16)
	c, _ := r.ReadByte()
	r.UnreadByte()
	ru, size, _ := r.ReadRune()
	fmt.Println(string(c), string(ru), size, r.UnreadByte(), r.UnreadRune())
	peek, err := r.Peek(5)
	fmt.Printf("%q %v %d\n", peek, err, r.Buffered())
	_, err = r.Peek(17)
	fmt.Println(err)
	s, err := r.ReadString(',')
	fmt.Printf("%q %v\n", s, err)
	line, prefix, err := r.ReadLine()
	fmt.Printf("%q %v %v\n", line, prefix, err)
	rest, err := r.ReadString('!')
	fmt.Printf("%q %v\n", rest, err)
	n, err := r.Discard(3)
	fmt.Println(n, err)

	var out strings.Builder
	w := bufio.NewWriterSize(&out, 8)
	w.WriteString("buffered ")
	fmt.Println(out.Len(), w.Buffered(), w.Available())
	w.WriteRune('€')
	w.WriteByte('!')
	fmt.Fprintf(w, " %d", 42)
	fmt.Println(out.Len(), w.Buffered())
	w.Flush()
	fmt.Printf("%q\n", out.String())
}
