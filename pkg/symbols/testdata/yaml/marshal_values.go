// Marshal of plain values: struct tags, maps, pointers, interfaces, times.
package main

import (
	"fmt"
	"math"
	"time"

	"gopkg.in/yaml.v3"
)

type Inner struct {
	A int    `yaml:"a"`
	B string `yaml:"b,omitempty"`
}

type Embedded struct {
	E1 int
}

type Config struct {
	Name     string            `yaml:"name"`
	Count    int               `yaml:"count,omitempty"`
	Ratio    float64           `yaml:"ratio"`
	Tags     []string          `yaml:"tags,flow"`
	Labels   map[string]string `yaml:"labels"`
	Skip     string            `yaml:"-"`
	Ptr      *Inner            `yaml:"ptr"`
	NilPtr   *Inner            `yaml:"nilptr"`
	Omitted  *Inner            `yaml:"omitted,omitempty"`
	In       Inner             `yaml:",inline"`
	Any      interface{}       `yaml:"any"`
	Wait     time.Duration     `yaml:"wait"`
	When     time.Time         `yaml:"when"`
	Zero     time.Time         `yaml:"zero,omitempty"`
	Arr      [2]int            `yaml:"arr,omitempty"`
	Empty    Inner             `yaml:"empty,omitempty"`
	Flowmap  map[string]int    `yaml:"flowmap,flow"`
	CamelKey bool
	Legacy   int "legacy"
	Embedded
	private int
}

type WithMap struct {
	ID    int                    `yaml:"id"`
	Extra map[string]interface{} `yaml:",inline"`
}

func show(v interface{}) {
	out, err := yaml.Marshal(v)
	if err != nil {
		fmt.Println("error:", err)
		return
	}
	fmt.Printf("%s---\n", out)
}

func main() {
	c := Config{
		Name:    "demo",
		Ratio:   2.5,
		Tags:    []string{"a", "b c", "x,y"},
		Labels:  map[string]string{"item10": "ten", "item2": "two", "Item1": "one", "b": "true"},
		Skip:    "hidden",
		Ptr:     &Inner{A: 1, B: "x"},
		In:      Inner{A: 7},
		Any:     []interface{}{1, "two", 3.5, nil, map[string]interface{}{"k": false}},
		Wait:    90 * time.Second,
		When:    time.Date(2024, 1, 2, 3, 4, 5, 600, time.UTC),
		Flowmap: map[string]int{"z": 1, "a": 2},
		Legacy:  4,
		Embedded: Embedded{E1: 9},
		private: 3,
	}
	show(c)
	show(&c)
	show(WithMap{ID: 1, Extra: map[string]interface{}{"zeta": 1, "alpha": []int{1, 2}}})
	show(nil)
	show(5)
	show("hello")
	show([]byte("hi"))
	show([]string{})
	show(map[string]int(nil))
	show(map[interface{}]interface{}{"b": 1, 2: "x", true: 3, -1.5: "f", "a": nil})
	show([]float64{1, 1e6, 1234567, 0.0001, 0.00001, math.Inf(1), math.Inf(-1), math.NaN(), -3})
	show([]float32{0.1, 2.5})
	show([]string{"", "true", "yes", "~", "123", "1.5", "0x1F", "12:30", "2024-01-02", "a: b", "#c", " lead", "it's", "'q'", "multi\nline", "trail\n", "tab\there", "ünï", "- x", "a #c", "\xff\xfe"})
	show(map[string][]map[string]int{"top": {{"j": 2, "k": 1}, {"a": 3}}})
	show([][]int{{1, 2}, {3}})
	show(struct {
		U8  uint8
		I64 int64
		U   uint64
		B   bool
	}{255, -9223372036854775808, 18446744073709551615, true})
	var ip *int
	show(ip)
	n := 3
	show(&n)
}
