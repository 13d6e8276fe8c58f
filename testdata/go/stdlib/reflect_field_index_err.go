package main

import (
	"fmt"
	"reflect"
)

type E struct{ X int }
type T struct {
	*E
	Y int
}

func main() {
	v, err := reflect.ValueOf(T{}).FieldByIndexErr([]int{0, 0})
	fmt.Println(v.IsValid(), err)
	v, err = reflect.ValueOf(T{E: &E{X: 5}}).FieldByIndexErr([]int{0, 0})
	fmt.Println(v.Int(), err)
	v, err = reflect.ValueOf(T{Y: 3}).FieldByIndexErr([]int{1})
	fmt.Println(v.Int(), err)
}
