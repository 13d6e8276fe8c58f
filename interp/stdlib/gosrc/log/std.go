// The package-level functions: each works on the standard Logger, and the
// source position they report is their caller's.
package log

import (
	"fmt"
	"io"
	"os"
)

// SetOutput sets the standard Logger's destination.
func SetOutput(w io.Writer) { std.SetOutput(w) }

// Flags returns the standard Logger's flags.
func Flags() int { return std.Flags() }

// SetFlags sets the standard Logger's flags.
func SetFlags(flag int) { std.SetFlags(flag) }

// Prefix returns the standard Logger's prefix.
func Prefix() string { return std.Prefix() }

// SetPrefix sets the standard Logger's prefix.
func SetPrefix(prefix string) { std.SetPrefix(prefix) }

// Writer returns the standard Logger's destination.
func Writer() io.Writer { return std.Writer() }

// Print writes to the standard Logger as fmt.Sprint formats.
func Print(v ...any) {
	if !std.discarding() {
		std.Output(2, fmt.Sprint(v...))
	}
}

// Printf writes to the standard Logger as fmt.Sprintf formats.
func Printf(format string, v ...any) {
	if !std.discarding() {
		std.Output(2, fmt.Sprintf(format, v...))
	}
}

// Println writes to the standard Logger as fmt.Sprintln formats.
func Println(v ...any) {
	if !std.discarding() {
		std.Output(2, fmt.Sprintln(v...))
	}
}

// Fatal is Print followed by os.Exit(1).
func Fatal(v ...any) {
	std.Output(2, fmt.Sprint(v...))
	os.Exit(1)
}

// Fatalf is Printf followed by os.Exit(1).
func Fatalf(format string, v ...any) {
	std.Output(2, fmt.Sprintf(format, v...))
	os.Exit(1)
}

// Fatalln is Println followed by os.Exit(1).
func Fatalln(v ...any) {
	std.Output(2, fmt.Sprintln(v...))
	os.Exit(1)
}

// Panic is Print followed by a panic with the message.
func Panic(v ...any) {
	s := fmt.Sprint(v...)
	std.Output(2, s)
	panic(s)
}

// Panicf is Printf followed by a panic with the message.
func Panicf(format string, v ...any) {
	s := fmt.Sprintf(format, v...)
	std.Output(2, s)
	panic(s)
}

// Panicln is Println followed by a panic with the message.
func Panicln(v ...any) {
	s := fmt.Sprintln(v...)
	std.Output(2, s)
	panic(s)
}

// Output writes s to the standard Logger; calldepth as for Logger.Output.
func Output(calldepth int, s string) error {
	return std.Output(calldepth+1, s)
}
