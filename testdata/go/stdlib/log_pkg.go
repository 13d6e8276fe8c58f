package main

import (
	"bytes"
	"fmt"
	"io"
	"log"
	"os"
	"strings"
)

type writerFunc func([]byte) (int, error)

func (f writerFunc) Write(b []byte) (int, error) { return f(b) }

func helper(l *log.Logger) {
	l.Output(2, "from helper") // reports helper's caller
}

func main() {
	var b bytes.Buffer
	l := log.New(&b, "app: ", 0)
	l.Print("a", 1, 2, "b", "c", 3.5)
	l.Println("a", 1, 2, "b")
	l.Printf("%05d|%q", 42, "x")
	l.Printf("ends in newline\n")
	l.Print()
	l.SetFlags(log.Lmsgprefix | log.Lshortfile)
	l.Print("msgprefix and short file")
	helper(l)
	l.SetFlags(log.Llongfile)
	l.Print("long")
	l.SetPrefix("")
	l.SetFlags(log.Lshortfile | log.Llongfile)
	l.Output(1, "Output depth 1")
	l.Output(50, "too deep")
	for _, line := range strings.SplitAfter(b.String(), "\n") {
		if i := strings.Index(line, "/log_pkg.go:"); i >= 0 {
			j := strings.Index(line, "/")
			line = line[:j] + "<dir>" + line[i:]
		}
		fmt.Print(line)
	}
	fmt.Println(l.Prefix() == "", l.Flags(), l.Writer() == &b)

	// A header with a date and time has a fixed shape.
	b.Reset()
	l = log.New(&b, "[t] ", log.LstdFlags|log.Lmicroseconds|log.LUTC)
	l.Println("clock")
	s := b.String()[len("[t] "):]
	fmt.Println(len(s), s[4] == '/', s[7] == '/', s[10] == ' ', s[13] == ':', s[16] == ':', s[19] == '.', s[26:])

	// Panic writes the line and then panics with the message.
	b.Reset()
	func() {
		defer func() { fmt.Printf("recovered %q\n", recover()) }()
		l := log.New(&b, "", 0)
		l.Panicf("bad %d", 7)
	}()
	func() {
		defer func() { fmt.Printf("recovered %q\n", recover()) }()
		log.SetOutput(&b)
		log.SetFlags(0)
		log.Panicln("top", "level")
	}()
	fmt.Printf("%q\n", b.String())

	// Each line is one Write call.
	calls := 0
	l = log.New(writerFunc(func(p []byte) (int, error) { calls++; return len(p), nil }), "p", log.LstdFlags)
	l.Print("x")
	l.Println("y")
	fmt.Println("writes:", calls)

	// io.Discard: nothing is formatted.
	l.SetOutput(io.Discard)
	l.Print(writerFunc(nil))
	fmt.Println(log.Default().Writer() == &b, log.Flags(), log.Prefix() == "")

	// The standard logger writes to stderr; Fatal exits with status 1.
	log.SetOutput(os.Stderr)
	log.SetPrefix("main: ")
	log.Printf("to stderr")
	log.SetFlags(log.Lshortfile)
	log.Fatalln("fatal", "error")
	fmt.Println("not reached")
}
