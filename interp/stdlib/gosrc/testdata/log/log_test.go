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

// printer is what both loggers offer; exercise makes the same calls on
// either from the same source lines.
type printer interface {
	Print(v ...any)
	Println(v ...any)
	Printf(format string, v ...any)
	Output(calldepth int, s string) error
}

func exercise(p printer) {
	p.Print("a", 1, 2, "b")
	p.Println("a", 1, 2, "b")
	p.Printf("%d-%q\n", 7, "s")
	p.Print()
	p.Output(1, "out")
	p.Output(2, "caller's line")
	p.Output(9, "deep")
}

// Both loggers print the same lines under every flag combination without
// a clock, the file:line parts included.
func TestAgainstReal(t *testing.T) {
	for flags := 0; flags < 1<<7; flags++ {
		if flags&(log.Ldate|log.Ltime|log.Lmicroseconds) != 0 {
			continue
		}
		for _, prefix := range []string{"", "p: ", "[x]"} {
			var got, want bytes.Buffer
			// One call site, so that Output(2) names the same line for both.
			for _, p := range []printer{log.New(&got, prefix, flags), reallog.New(&want, prefix, flags)} {
				exercise(p)
			}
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
