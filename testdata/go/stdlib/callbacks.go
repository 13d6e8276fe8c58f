package main

import (
	"errors"
	"fmt"
	"strings"
	"unicode"
)

type wrapped struct{ inner error }

func (w wrapped) Error() string { return "wrapped(" + w.inner.Error() + ")" }
func (w wrapped) Unwrap() error { return w.inner }

type shout string

func (s shout) String() string { return strings.ToUpper(string(s)) + "!" }

func safeMap(s string) (out string, err error) {
	defer func() {
		if r := recover(); r != nil {
			err = fmt.Errorf("recovered: %v", r)
		}
	}()
	return strings.Map(func(r rune) rune {
		if r == 'x' {
			panic("no x allowed")
		}
		return unicode.ToUpper(r)
	}, s), nil
}

func main() {
	fmt.Println(safeMap("abc"))
	fmt.Println(safeMap("axc"))
	// Callbacks see the script's own variables and can be closures.
	count := 0
	idx := strings.IndexFunc("hello, world", func(r rune) bool {
		count++
		return r == ','
	})
	fmt.Println(idx, count)
	fields := strings.FieldsFunc("a1b22c333", func(r rune) bool { return unicode.IsDigit(r) })
	fmt.Println(fields, len(fields))
	// A runtime error inside a callback unwinds the same way.
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		var m map[string]int
		strings.TrimFunc("abc", func(r rune) bool {
			m["x"] = 1
			return false
		})
	}()
	// Script methods called from host code: Stringer, error chains.
	fmt.Println(shout("hey"), []shout{"a", "b"})
	fmt.Printf("%s|%v|%q\n", shout("s"), shout("v"), shout("q"))
	base := errors.New("disk full")
	err := fmt.Errorf("save: %w", wrapped{base})
	fmt.Println(err, errors.Is(err, base))
	var w wrapped
	fmt.Println(errors.As(err, &w), w.inner == base)
	// A value that crosses into host code and back keeps its identity.
	p := &struct{ N int }{5}
	var any interface{} = p
	got := fmt.Sprint(any)
	fmt.Println(got, any.(*struct{ N int }) == p)
}
