package main

import (
	"fmt"
	"path/filepath"
	"reflect"
	"runtime"
	"strings"
	"unsafe"
)

type node struct {
	next *node
	name string
}

type T struct{}

func (T) Value() string { return here(0) }

func (*T) Pointer() string { return here(0) }

// here reports the function and line skip frames above its caller.
func here(skip int) string {
	pc, file, line, ok := runtime.Caller(skip + 1)
	if !ok {
		return "unknown"
	}
	f := runtime.FuncForPC(pc)
	ffile, fline := f.FileLine(pc)
	return fmt.Sprintf("%s %s:%d same=%v entry<=pc=%v", f.Name(), filepath.Base(file), line,
		ffile == file && fline == line, f.Entry() <= pc)
}

func outer() string { return inner() }

func inner() string { return here(1) }

func trace() []string {
	pcs := make([]uintptr, 32)
	n := runtime.Callers(1, pcs)
	frames := runtime.CallersFrames(pcs[:n])
	var out []string
	for {
		f, more := frames.Next()
		out = append(out, fmt.Sprintf("%s %s:%d", f.Function, filepath.Base(f.File), f.Line))
		if !more {
			break
		}
	}
	return out
}

func level3() []string { return trace() }
func level2() []string { return level3() }
func level1() []string { return level2() }

func deferred() (s string) {
	defer func() {
		recover()
		// Called from the panic, as Go counts frames.
		_, file, _, _ := runtime.Caller(1)
		s = filepath.Base(file)
	}()
	panic("x")
}

func main() {
	fmt.Println(here(0))
	fmt.Println(T{}.Value())
	fmt.Println((&T{}).Pointer())
	fmt.Println(outer())
	for _, line := range level1() {
		fmt.Println(line)
	}
	fmt.Println(deferred())

	// Callers with a short buffer fills it and stops.
	pcs := make([]uintptr, 2)
	fmt.Println(runtime.Callers(0, pcs))
	fmt.Println(runtime.Callers(100, pcs))
	_, _, _, ok := runtime.Caller(100)
	fmt.Println(ok)

	// An empty list of pcs has no frames.
	f, more := runtime.CallersFrames(nil).Next()
	fmt.Printf("%q %v\n", f.Function, more)
	fmt.Println(runtime.FuncForPC(0) == nil)

	pc, _, _, _ := runtime.Caller(0)
	name := runtime.FuncForPC(pc).Name()
	fmt.Println(name, strings.HasPrefix(name, "main."))

	// A func value's code pointer names its function, one *Func per function.
	fmt.Println(runtime.FuncForPC(reflect.ValueOf(outer).Pointer()).Name())
	fmt.Println(runtime.FuncForPC(reflect.ValueOf(here).Pointer()).Name())
	pc2, _, _, _ := runtime.Caller(0)
	fmt.Println(runtime.FuncForPC(pc) == runtime.FuncForPC(pc2))
	fmt.Println(runtime.FuncForPC(reflect.ValueOf(outer).Pointer()) == runtime.FuncForPC(reflect.ValueOf(here).Pointer()))

	// Numbers that are no code address name no function.
	n := &node{next: &node{name: "x"}}
	x := 42
	for _, p := range []uintptr{1, 12345, uintptr(unsafe.Pointer(n)), uintptr(unsafe.Pointer(&x)),
		uintptr(unsafe.Pointer(n.next)) + 8, ^uintptr(0)} {
		fmt.Print(runtime.FuncForPC(p) == nil, " ")
	}
	fmt.Println()
}
