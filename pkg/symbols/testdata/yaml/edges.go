// Edge cases: what panics, tagged scalars that do not fit, merge keys,
// inline pointers, embedded records, yaml.Node fields and documents.
package main

import (
	"fmt"
	"strings"

	"gopkg.in/yaml.v3"
)

type Inner struct {
	X int `yaml:"x"`
	Y int `yaml:"y,omitempty"`
}

type Outer struct {
	*Inner `yaml:",inline"`
	Z      int `yaml:"z"`
}

type Embeds struct {
	Inner
	W int
}

type WithNode struct {
	Name string    `yaml:"name"`
	Raw  yaml.Node `yaml:"raw"`
}

type Zeroish struct {
	P  *Inner `yaml:"p,omitempty"`
	S  Inner  `yaml:"s,omitempty"`
	A  [0]int `yaml:"a,omitempty"`
	I  interface{} `yaml:"i,omitempty"`
	M  map[string]int `yaml:"m,omitempty"`
}

func try(name string, f func()) {
	defer func() {
		if r := recover(); r != nil {
			fmt.Println(name, "panic:", r)
		}
	}()
	f()
}

func show(v interface{}) {
	out, err := yaml.Marshal(v)
	fmt.Printf("%s%v\n", out, err)
}

func main() {
	try("func", func() { show(map[string]interface{}{"f": func() {}}) })
	try("chan", func() { show(make(chan int)) })
	try("complex", func() { show(struct{ C complex128 }{1 + 2i}) })
	var n int
	fmt.Println(yaml.Unmarshal([]byte("!!int abc"), &n))
	fmt.Println(yaml.Unmarshal([]byte("a: !!float x"), &map[string]interface{}{}))
	var v interface{}
	fmt.Println(yaml.Unmarshal([]byte("!!binary '#notb64'"), &v))

	show(Outer{Inner: &Inner{X: 1}, Z: 2})
	show(Outer{Z: 3})
	var o Outer
	fmt.Println(yaml.Unmarshal([]byte("x: 5\nz: 6\n"), &o), o.Inner.X, o.Z)
	show(Embeds{Inner{1, 2}, 3})
	var e Embeds
	fmt.Println(yaml.Unmarshal([]byte("inner: {x: 7}\nw: 8\n"), &e), e.X, e.W)
	show(Zeroish{P: &Inner{}, I: 0})
	show(Zeroish{})

	var wn WithNode
	fmt.Println(yaml.Unmarshal([]byte("name: n\nraw: {a: [1, 2]}\n"), &wn), wn.Raw.Kind, wn.Raw.Style, wn.Raw.Line)
	show(wn)
	var sub struct{ A []int }
	fmt.Println(wn.Raw.Decode(&sub), sub.A)

	var doc yaml.Node
	fmt.Println(yaml.Unmarshal([]byte("base: &b {x: 1}\nuse:\n  <<: *b\n  y: 2\n"), &doc))
	m := doc.Content[0]
	use := m.Content[3]
	fmt.Println(len(use.Content), use.Content[0].Value, use.Content[0].Tag, use.Content[1].Kind)
	var merged map[string]map[string]int
	fmt.Println(doc.Decode(&merged), merged["use"])
	show(&doc)

	var sb strings.Builder
	enc := yaml.NewEncoder(&sb)
	enc.Encode(&doc)
	enc.Encode(doc.Content[0].Content[1])
	enc.Close()
	fmt.Print(sb.String())

	try("nil", func() { fmt.Println(yaml.Unmarshal([]byte("a: 1\n"), nil)) })
	try("nonpointer", func() { fmt.Println(yaml.Unmarshal([]byte("a: 1\n"), n)) })
	var big struct{ V uint8 }
	fmt.Println(yaml.Unmarshal([]byte("v: 256\n"), &big), big.V)
	fmt.Println(yaml.Unmarshal([]byte("- [a, b]\n- {c: d}\n"), &[]string{}))
}
