package main

import (
	"fmt"
	"reflect"
)

type T struct {
	A int
	b string
}

func main() {
	fmt.Printf("%s|%d\n", reflect.ValueOf(map[string]int{"w": 40}), reflect.ValueOf([]string{"a"}))
	fmt.Printf("%v %+v %d %x %q\n", reflect.ValueOf(42), reflect.ValueOf(T{1, "x"}), reflect.ValueOf(7), reflect.ValueOf(255), reflect.ValueOf("hi"))
	fmt.Println(reflect.Value{}, reflect.ValueOf(T{2, "y"}).Field(1))
	fmt.Printf("%v|%s\n", reflect.Value{}, reflect.ValueOf(nil))
	fmt.Println(reflect.ValueOf(42).String(), fmt.Sprint(reflect.ValueOf(&T{3, "z"})))
}
