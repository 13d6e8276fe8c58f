package log_test

import (
	"bytes"
	"io"
	reallog "log"
	"strings"
	"testing"
	"time"

	"gosrctest/log"
)

// Both loggers print the same calls under every flag combination without a
// clock; the file:line parts name this file, so they agree when the source
// positions are counted the same way.
func TestAgainstReal(t *testing.T) {
	for flags := 0; flags < 1<<7; flags++ {
		if flags&(log.Ldate|log.Ltime|log.Lmicroseconds) != 0 {
			continue
		}
		for _, prefix := range []string{"", "p: ", "[x]"} {
			var got, want bytes.Buffer
			l, r := log.New(&got, prefix, flags), reallog.New(&want, prefix, flags)
			l.Print("a", 1, 2, "b")
			r.Print("a", 1, 2, "b")
			l.Println("a", 1, 2, "b")
			r.Println("a", 1, 2, "b")
			l.Printf("%d-%q\n", 7, "s")
			r.Printf("%d-%q\n", 7, "s")
			l.Print()
			r.Print()
			l.Output(1, "out")
			r.Output(1, "out")
			l.Output(9, "deep")
			r.Output(9, "deep")
			if got.String() != want.String() {
				t.Fatalf("flags %#x prefix %q:\n%s\nwant\n%s", flags, prefix, got.String(), want.String())
			}
		}
	}
}

// The header's date and time have their fixed widths and follow the clock.
func TestClockHeader(t *testing.T) {
	var b bytes.Buffer
	l := log.New(&b, "P ", log.LstdFlags|log.Lmicroseconds|log.LUTC|log.Lmsgprefix)
	before := time.Now().UTC().Truncate(time.Microsecond)
	l.Print("m")
	after := time.Now().UTC()
	line := b.String()
	if len(line) != len("2009/01/23 01:23:23.123123 P m\n") || !strings.HasSuffix(line, " P m\n") {
		t.Fatalf("line %q", line)
	}
	at, err := time.Parse("2006/01/02 15:04:05.000000", line[:26])
	if err != nil || at.Before(before) || at.After(after) {
		t.Fatalf("time %v not in [%v, %v]: %v", at, before, after, err)
	}
}

func TestPanicAndAccessors(t *testing.T) {
	var b bytes.Buffer
	l := log.New(&b, "x ", 0)
	func() {
		defer func() {
			if r := recover(); r != "boom 3\n" {
				t.Errorf("recovered %#v", r)
			}
		}()
		l.Panicln("boom", 3)
	}()
	if b.String() != "x boom 3\n" {
		t.Errorf("output %q", b.String())
	}
	l.SetPrefix("y")
	l.SetFlags(log.Lshortfile)
	if l.Prefix() != "y" || l.Flags() != log.Lshortfile || l.Writer() != &b {
		t.Error("accessors")
	}
	l.SetOutput(io.Discard)
	l.Print("gone")
	if l.Writer() != io.Discard || log.Default().Flags() != log.LstdFlags {
		t.Error("discard / default")
	}
	if log.Ldate != 1 || log.Lmsgprefix != 64 || log.LstdFlags != 3 {
		t.Error("constants")
	}
}
