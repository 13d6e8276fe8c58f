// Misuse of zero Values and nil arguments panics as in Go, never crashes.
package main

import (
	"fmt"
	"reflect"
)

func try(name string, f func()) {
	defer func() { fmt.Printf("%s: %v\n", name, recover()) }()
	f()
}

func main() {
	try("Convert nil type", func() { reflect.ValueOf(1).Convert(nil) })
	try("MakeFunc nil", func() {
		f := reflect.MakeFunc(reflect.TypeOf(func() {}), nil)
		f.Call(nil)
	})
	try("Swapper nil", func() { reflect.Swapper(nil) })
	try("zero Set", func() { reflect.Value{}.SetInt(1) })
	try("zero Len", func() { reflect.Value{}.Len() })
	try("zero Field", func() { reflect.Value{}.Field(0) })
	try("zero Call", func() { reflect.Value{}.Call(nil) })
	try("zero Method", func() { reflect.Value{}.Method(0) })
	try("zero Interface", func() { reflect.Value{}.Interface() })
	try("zero IsNil", func() { reflect.Value{}.IsNil() })
	try("zero IsZero", func() { reflect.Value{}.IsZero() })
	try("zero MapKeys", func() { reflect.Value{}.MapKeys() })
	try("zero Elem", func() { reflect.Value{}.Elem() })
	try("New nil", func() { reflect.New(nil) })
	fmt.Println(reflect.Value{}.String(), reflect.Value{}.CanSet(), reflect.Value{}.Kind(), reflect.Indirect(reflect.Value{}).IsValid())
}
