// More of Marshal: embedded pointers, zero yaml.Node fields, text keys that
// need quotes, long and multi-line keys, nested empty values, flow records.
package main

import (
	"fmt"
	"strings"

	"gopkg.in/yaml.v3"
)

type Inner struct{ A, B int }

type Outer struct {
	*Inner
	N    yaml.Node   `yaml:"n"`
	NP   *yaml.Node  `yaml:"np"`
	F    Inner       `yaml:"f,flow"`
	Nest [][]string  `yaml:"nest,flow"`
	E    interface{} `yaml:"e"`
}

func show(v interface{}) {
	out, err := yaml.Marshal(v)
	fmt.Printf("%s%v\n", out, err)
}

func main() {
	show(Outer{})
	show(Outer{Inner: &Inner{1, 2}, F: Inner{3, 4}, Nest: [][]string{{"a", "b c"}, {}}, E: map[string]interface{}{"x": map[string]int(nil), "y": []interface{}{}}})
	show(map[string]int{"": 1, "null": 2, "a b": 3, "- x": 4, "k:": 5, strings.Repeat("k", 130): 6, "multi\nline": 7})
	show(map[string]interface{}{"list": []map[string]interface{}{{"a": 1, "b": []int{1, 2}}, {}}})
	show([]interface{}{[]interface{}{[]interface{}{1}}, map[string]interface{}{}})
	show(struct {
		S string `yaml:"s"`
	}{"line one\nline two\n\n"})
	show(map[bool]string{true: "t", false: "f"})
	show(map[float64]string{2.5: "x", -1: "y"})
}
