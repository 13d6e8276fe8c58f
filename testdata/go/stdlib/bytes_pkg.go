package main

import (
	"bytes"
	"fmt"
	"io"
)

func main() {
	b := []byte("Hello, Gophers")
	fmt.Println(bytes.Contains(b, []byte("Go")), bytes.Index(b, []byte("ph")), bytes.Count(b, []byte("o")))
	fmt.Println(bytes.Equal([]byte("a"), []byte("a")), bytes.Compare([]byte("a"), []byte("b")), bytes.HasPrefix(b, []byte("Hell")))
	fmt.Printf("%s|%s|%s\n", bytes.ToUpper(b), bytes.TrimSpace([]byte("  x  ")), bytes.Title([]byte("abc def")))
	fmt.Printf("%q\n", bytes.Split([]byte("a b c"), []byte(" ")))
	fmt.Printf("%q\n", bytes.Fields([]byte(" a  b ")))
	fmt.Printf("%s\n", bytes.Join([][]byte{[]byte("x"), []byte("y")}, []byte(", ")))
	fmt.Printf("%s %v\n", bytes.Repeat([]byte("ab"), 2), bytes.Runes([]byte("hé")))
	var buf bytes.Buffer
	buf.WriteString("hello ")
	buf.Write([]byte("world"))
	buf.WriteByte('!')
	buf.WriteRune('✓')
	fmt.Println(buf.String(), buf.Len())
	fmt.Fprintf(&buf, " %d", 42)
	line, err := buf.ReadString(' ')
	fmt.Printf("%q %v\n", line, err)
	c, err := buf.ReadByte()
	fmt.Println(string(c), err, buf.UnreadByte(), buf.UnreadRune())
	rest := make([]byte, 100)
	n, err := buf.Read(rest)
	fmt.Printf("%q %v\n", rest[:n], err)
	n, err = buf.Read(rest)
	fmt.Println(n, err == io.EOF)
	nb := bytes.NewBufferString("line1\nline2")
	l, err := nb.ReadBytes('\n')
	fmt.Printf("%q %v\n", l, err)
	l, err = nb.ReadBytes('\n')
	fmt.Printf("%q %v\n", l, err)
	var nilbuf *bytes.Buffer
	fmt.Println(nilbuf.String())
	r := bytes.NewReader([]byte("abc"))
	x, _ := r.ReadByte()
	fmt.Println(string(x), r.Len(), r.Size())
}
