// Struct tags that yaml.v3 refuses: the panics of Marshal and Unmarshal.
package main

import (
	"fmt"

	"gopkg.in/yaml.v3"
)

type Bad struct {
	A int `yaml:"a,bogus"`
}
type Dup struct {
	A int `yaml:"x"`
	B int `yaml:"x"`
}
type InlInt struct {
	A int `yaml:",inline"`
}
type InlMapKey struct {
	M map[int]int `yaml:",inline"`
}
type TwoMaps struct {
	M map[string]int `yaml:",inline"`
	N map[string]int `yaml:",inline"`
}
type Clash struct {
	A int            `yaml:"a"`
	M map[string]int `yaml:",inline"`
}

func try(name string, f func()) {
	defer func() {
		if r := recover(); r != nil {
			fmt.Printf("%s panic: %v\n", name, r)
		}
	}()
	f()
}

func main() {
	for _, v := range []interface{}{Bad{}, Dup{}, InlInt{}, InlMapKey{}, TwoMaps{}, Clash{A: 1, M: map[string]int{"a": 2}}} {
		v := v
		try(fmt.Sprintf("marshal %T", v), func() { out, err := yaml.Marshal(v); fmt.Printf("%q %v\n", out, err) })
	}
	try("unmarshal", func() { var d Dup; fmt.Println(yaml.Unmarshal([]byte("x: 1"), &d)) })
}
