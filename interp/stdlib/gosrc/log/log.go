// Package log writes timestamped lines to an io.Writer: a Logger formats a
// header (prefix, date, time, source position) before each message, and the
// package-level functions use a shared Logger on os.Stderr. One Write is
// made per line, under the Logger's mutex, so concurrent lines never mix.
package log

import (
	"fmt"
	"io"
	"os"
	"runtime"
	"sync"
	"time"
)

// Flags choosing what the header of each line holds. The header reads
// prefix, date, time, then file position; Lmsgprefix moves the prefix to
// just before the message.
const (
	Ldate         = 1 << iota // the local date: 2009/01/23
	Ltime                     // the local time: 01:23:23
	Lmicroseconds             // microseconds after the time: 01:23:23.123123 (implies Ltime)
	Llongfile                 // full file name and line: /a/b/c/d.go:23
	Lshortfile                // last file name element and line: d.go:23 (wins over Llongfile)
	LUTC                      // date and time in UTC rather than the local zone
	Lmsgprefix                // the prefix goes before the message, not at the start
	LstdFlags     = Ldate | Ltime
)

// A Logger writes one line per call to its writer. It is safe for
// concurrent use.
type Logger struct {
	mu      sync.Mutex
	prefix  string    // put at the start of each line, or before the message with Lmsgprefix
	flag    int       // the L* flags
	out     io.Writer // destination of the lines
	discard bool      // out is io.Discard: Print* skip formatting entirely
	line    []byte    // reused buffer for the line being written
}

// New makes a Logger writing to out; prefix and flag set the header.
func New(out io.Writer, prefix string, flag int) *Logger {
	l := &Logger{prefix: prefix, flag: flag}
	l.setOut(out)
	return l
}

func (l *Logger) setOut(w io.Writer) {
	l.out = w
	l.discard = w == io.Discard
}

var std = New(os.Stderr, "", LstdFlags)

// Default returns the Logger used by the package-level functions.
func Default() *Logger { return std }

// SetOutput sets the destination of the Logger's lines.
func (l *Logger) SetOutput(w io.Writer) {
	l.mu.Lock()
	l.setOut(w)
	l.mu.Unlock()
}

// appendPadded appends the decimal form of n, zero-padded to width digits.
func appendPadded(b []byte, n, width int) []byte {
	var digits [20]byte
	i := len(digits)
	for n >= 10 || width > 1 {
		i--
		digits[i] = byte('0' + n%10)
		n /= 10
		width--
	}
	i--
	digits[i] = byte('0' + n)
	return append(b, digits[i:]...)
}

// header appends the line's header for the time t and source position.
func (l *Logger) header(b []byte, t time.Time, file string, line int) []byte {
	f := l.flag
	if f&Lmsgprefix == 0 {
		b = append(b, l.prefix...)
	}
	if f&(Ldate|Ltime|Lmicroseconds) != 0 {
		if f&LUTC != 0 {
			t = t.UTC()
		}
		if f&Ldate != 0 {
			y, m, d := t.Date()
			b = appendPadded(b, y, 4)
			b = append(b, '/')
			b = appendPadded(b, int(m), 2)
			b = append(b, '/')
			b = appendPadded(b, d, 2)
			b = append(b, ' ')
		}
		if f&(Ltime|Lmicroseconds) != 0 {
			h, mi, s := t.Clock()
			b = appendPadded(b, h, 2)
			b = append(b, ':')
			b = appendPadded(b, mi, 2)
			b = append(b, ':')
			b = appendPadded(b, s, 2)
			if f&Lmicroseconds != 0 {
				b = append(b, '.')
				b = appendPadded(b, t.Nanosecond()/1000, 6)
			}
			b = append(b, ' ')
		}
	}
	if f&(Lshortfile|Llongfile) != 0 {
		if f&Lshortfile != 0 {
			// The element after the last slash; a slash at index 0 is kept.
			for i := len(file) - 1; i > 0; i-- {
				if file[i] == '/' {
					file = file[i+1:]
					break
				}
			}
		}
		b = append(b, file...)
		b = append(b, ':')
		b = appendPadded(b, line, 0)
		b = append(b, ':', ' ')
	}
	if f&Lmsgprefix != 0 {
		b = append(b, l.prefix...)
	}
	return b
}

// Output writes the line for s: the header, s, and a newline unless s ends
// in one. calldepth counts the frames to skip to find the source position
// for Lshortfile and Llongfile: 1 is the caller of Output.
func (l *Logger) Output(calldepth int, s string) error {
	now := time.Now()
	l.mu.Lock()
	defer l.mu.Unlock()
	file, line := "", 0
	if l.flag&(Lshortfile|Llongfile) != 0 {
		// runtime.Caller can be slow; nothing else needs the lock meanwhile.
		l.mu.Unlock()
		var ok bool
		_, file, line, ok = runtime.Caller(calldepth)
		if !ok {
			file, line = "???", 0
		}
		l.mu.Lock()
	}
	b := l.header(l.line[:0], now, file, line)
	b = append(b, s...)
	if len(s) == 0 || s[len(s)-1] != '\n' {
		b = append(b, '\n')
	}
	l.line = b
	_, err := l.out.Write(b)
	return err
}

func (l *Logger) discarding() bool {
	l.mu.Lock()
	d := l.discard
	l.mu.Unlock()
	return d
}

// Print writes its operands as fmt.Sprint formats them.
func (l *Logger) Print(v ...any) {
	if !l.discarding() {
		l.Output(2, fmt.Sprint(v...))
	}
}

// Printf writes its operands as fmt.Sprintf formats them.
func (l *Logger) Printf(format string, v ...any) {
	if !l.discarding() {
		l.Output(2, fmt.Sprintf(format, v...))
	}
}

// Println writes its operands as fmt.Sprintln formats them.
func (l *Logger) Println(v ...any) {
	if !l.discarding() {
		l.Output(2, fmt.Sprintln(v...))
	}
}

// Fatal is Print followed by os.Exit(1).
func (l *Logger) Fatal(v ...any) {
	l.Output(2, fmt.Sprint(v...))
	os.Exit(1)
}

// Fatalf is Printf followed by os.Exit(1).
func (l *Logger) Fatalf(format string, v ...any) {
	l.Output(2, fmt.Sprintf(format, v...))
	os.Exit(1)
}

// Fatalln is Println followed by os.Exit(1).
func (l *Logger) Fatalln(v ...any) {
	l.Output(2, fmt.Sprintln(v...))
	os.Exit(1)
}

// Panic is Print followed by a panic with the message.
func (l *Logger) Panic(v ...any) {
	s := fmt.Sprint(v...)
	l.Output(2, s)
	panic(s)
}

// Panicf is Printf followed by a panic with the message.
func (l *Logger) Panicf(format string, v ...any) {
	s := fmt.Sprintf(format, v...)
	l.Output(2, s)
	panic(s)
}

// Panicln is Println followed by a panic with the message.
func (l *Logger) Panicln(v ...any) {
	s := fmt.Sprintln(v...)
	l.Output(2, s)
	panic(s)
}

// Flags returns the Logger's flags.
func (l *Logger) Flags() int {
	l.mu.Lock()
	defer l.mu.Unlock()
	return l.flag
}

// SetFlags sets the Logger's flags.
func (l *Logger) SetFlags(flag int) {
	l.mu.Lock()
	l.flag = flag
	l.mu.Unlock()
}

// Prefix returns the Logger's prefix.
func (l *Logger) Prefix() string {
	l.mu.Lock()
	defer l.mu.Unlock()
	return l.prefix
}

// SetPrefix sets the Logger's prefix.
func (l *Logger) SetPrefix(prefix string) {
	l.mu.Lock()
	l.prefix = prefix
	l.mu.Unlock()
}

// Writer returns the Logger's destination.
func (l *Logger) Writer() io.Writer {
	l.mu.Lock()
	defer l.mu.Unlock()
	return l.out
}
