// VisibleFields (promotion, hiding, cycles through pointers) and SetIterKey/SetIterValue.
package main

import (
	"fmt"
	"reflect"
)

type Base struct {
	ID   int
	Name string
}
type Meta struct {
	Name string
	Tags []string
}
type Doc struct {
	Base
	*Meta
	Title string
	ID    string
	note  int
}
type Rec struct {
	*Rec
	V int
}

func main() {
	for _, t := range []reflect.Type{reflect.TypeOf(Doc{}), reflect.TypeOf(Rec{})} {
		for _, f := range reflect.VisibleFields(t) {
			fmt.Println(t, f.Name, f.Index, f.Type, f.Anonymous)
		}
	}
	m := map[string]int{"only": 1}
	it := reflect.ValueOf(m).MapRange()
	k := reflect.New(reflect.TypeOf("")).Elem()
	v := reflect.New(reflect.TypeOf(0)).Elem()
	for it.Next() {
		k.SetIterKey(it)
		v.SetIterValue(it)
	}
	fmt.Println(k, v)
	defer func() { fmt.Println(recover()) }()
	reflect.VisibleFields(reflect.TypeOf(0))
}
