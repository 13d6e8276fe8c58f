package main

import (
	"errors"
	"fmt"
	"io"
)

type MyErr struct{ Op string }

func (e MyErr) Error() string { return "my " + e.Op }

type Temporary interface{ Temporary() bool }

type tempErr struct{}

func (tempErr) Error() string   { return "temp" }
func (tempErr) Temporary() bool { return true }

type isErr struct{}

func (isErr) Error() string        { return "is" }
func (isErr) Is(target error) bool { return target == io.EOF }

func main() {
	base := errors.New("base")
	fmt.Println(base, base == errors.New("base"))
	w1 := fmt.Errorf("level1: %w", base)
	w2 := fmt.Errorf("level2: %w", w1)
	fmt.Println(w2)
	fmt.Println(errors.Is(w2, base), errors.Is(w2, io.EOF), errors.Unwrap(w2) == w1, errors.Unwrap(base))
	var me MyErr
	wrapped := fmt.Errorf("op failed: %w", MyErr{"read"})
	fmt.Println(errors.As(wrapped, &me), me.Op)
	var tmp Temporary
	fmt.Println(errors.As(fmt.Errorf("x: %w", tempErr{}), &tmp), tmp != nil && tmp.Temporary())
	fmt.Println(errors.Is(isErr{}, io.EOF), errors.Is(fmt.Errorf("%w", isErr{}), io.EOF))
	fmt.Println(errors.Is(nil, nil), errors.Is(nil, base), errors.Is(base, nil))
	fmt.Println(io.EOF, io.ErrUnexpectedEOF)
	fmt.Printf("%T %T\n", base, w1)
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		errors.As(base, nil)
	}()
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		var s string
		errors.As(base, &s)
	}()
}
