// Package flag parses command-line flags: -name, --name, -name=value and
// -name value (not for booleans), stopping at the first argument that is
// not a flag ("-" is not) or after "--". A FlagSet holds one set of
// flags; the package-level functions use CommandLine, the set of the
// program's own command line (os.Args).
package flag

import (
	"encoding"
	"errors"
	"strconv"
	"time"
)

// A Value is a flag's dynamic value: Set parses the command-line text,
// String formats the value (also called on a zero value, for help).
type Value interface {
	String() string
	Set(string) error
}

// A Getter is a Value whose content can be retrieved; every Value this
// package makes is one.
type Getter interface {
	Value
	Get() any
}

// boolFlag is implemented by Values that, like bool flags, need no
// argument: -name alone means -name=true.
type boolFlag interface {
	Value
	IsBoolFlag() bool
}

// ErrHelp is the error returned when -help or -h is given but not defined.
var ErrHelp = errors.New("flag: help requested")

// The errors a number flag reports in place of strconv's longer ones.
var (
	errParse = errors.New("parse error")
	errRange = errors.New("value out of range")
)

// shortNumError maps strconv's syntax and range errors to errParse and
// errRange.
func shortNumError(err error) error {
	var ne *strconv.NumError
	if !errors.As(err, &ne) {
		return err
	}
	switch ne.Err {
	case strconv.ErrSyntax:
		return errParse
	case strconv.ErrRange:
		return errRange
	}
	return err
}

type boolValue bool

func (b *boolValue) Set(s string) error {
	v, err := strconv.ParseBool(s)
	if err != nil {
		err = errParse
	}
	*b = boolValue(v)
	return err
}
func (b *boolValue) Get() any         { return bool(*b) }
func (b *boolValue) String() string   { return strconv.FormatBool(bool(*b)) }
func (b *boolValue) IsBoolFlag() bool { return true }

type intValue int

func (i *intValue) Set(s string) error {
	v, err := strconv.ParseInt(s, 0, strconv.IntSize)
	*i = intValue(v)
	if err != nil {
		return shortNumError(err)
	}
	return nil
}
func (i *intValue) Get() any       { return int(*i) }
func (i *intValue) String() string { return strconv.Itoa(int(*i)) }

type int64Value int64

func (i *int64Value) Set(s string) error {
	v, err := strconv.ParseInt(s, 0, 64)
	*i = int64Value(v)
	if err != nil {
		return shortNumError(err)
	}
	return nil
}
func (i *int64Value) Get() any       { return int64(*i) }
func (i *int64Value) String() string { return strconv.FormatInt(int64(*i), 10) }

type uintValue uint

func (u *uintValue) Set(s string) error {
	v, err := strconv.ParseUint(s, 0, strconv.IntSize)
	*u = uintValue(v)
	if err != nil {
		return shortNumError(err)
	}
	return nil
}
func (u *uintValue) Get() any       { return uint(*u) }
func (u *uintValue) String() string { return strconv.FormatUint(uint64(*u), 10) }

type uint64Value uint64

func (u *uint64Value) Set(s string) error {
	v, err := strconv.ParseUint(s, 0, 64)
	*u = uint64Value(v)
	if err != nil {
		return shortNumError(err)
	}
	return nil
}
func (u *uint64Value) Get() any       { return uint64(*u) }
func (u *uint64Value) String() string { return strconv.FormatUint(uint64(*u), 10) }

type stringValue string

func (s *stringValue) Set(v string) error { *s = stringValue(v); return nil }
func (s *stringValue) Get() any           { return string(*s) }
func (s *stringValue) String() string     { return string(*s) }

type float64Value float64

func (f *float64Value) Set(s string) error {
	v, err := strconv.ParseFloat(s, 64)
	*f = float64Value(v)
	if err != nil {
		return shortNumError(err)
	}
	return nil
}
func (f *float64Value) Get() any       { return float64(*f) }
func (f *float64Value) String() string { return strconv.FormatFloat(float64(*f), 'g', -1, 64) }

type durationValue time.Duration

func (d *durationValue) Set(s string) error {
	v, err := time.ParseDuration(s)
	if err != nil {
		err = errParse
	}
	*d = durationValue(v)
	return err
}
func (d *durationValue) Get() any       { return time.Duration(*d) }
func (d *durationValue) String() string { return time.Duration(*d).String() }

// textValue is a flag over a variable with the encoding text methods.
type textValue struct{ p encoding.TextUnmarshaler }

func (t textValue) Set(s string) error { return t.p.UnmarshalText([]byte(s)) }
func (t textValue) Get() any           { return t.p }
func (t textValue) String() string {
	if m, ok := t.p.(encoding.TextMarshaler); ok {
		if b, err := m.MarshalText(); err == nil {
			return string(b)
		}
	}
	return ""
}

// funcValue is a flag whose every setting calls a function.
type funcValue func(string) error

func (f funcValue) Set(s string) error { return f(s) }
func (f funcValue) String() string     { return "" }
