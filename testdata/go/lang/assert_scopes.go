// A failed type assertion between two distinct types that print alike
// (local types of one name) says "(types from different scopes)".
package main

import "fmt"

func local() interface{} {
	type T struct{ x int }
	return T{1}
}

func try(name string, f func()) {
	defer func() { fmt.Println(name+":", recover()) }()
	f()
}

type T struct{ x int }

func main() {
	type T2 int
	i := local()
	try("package vs local", func() { _ = i.(T) })
	try("two locals", func() {
		type T struct{ x int }
		_ = i.(T)
	})
	try("different names", func() { _ = i.(T2) })
	var j interface{} = T{2}
	try("same type", func() { fmt.Println(j.(T).x) })
	try("nil", func() { var n interface{}; _ = n.(T) })
}
