// Name and PkgPath of defined, predeclared and unsafe types from several packages.
package main

import (
	"encoding/json"
	"fmt"
	"reflect"
	"time"
	"unsafe"
)

type T struct{}

func main() {
	for _, x := range []any{T{}, json.Number("1"), time.Second, &T{}, 0, unsafe.Pointer(nil), []T{}, fmt.Errorf("x")} {
		t := reflect.TypeOf(x)
		fmt.Printf("%s %q %q\n", t, t.Name(), t.PkgPath())
	}
	var e error
	t := reflect.TypeOf(&e).Elem()
	fmt.Printf("%s %q %q\n", t, t.Name(), t.PkgPath())
}
