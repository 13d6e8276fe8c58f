// Unmarshal into typed targets: structs with tags, maps, slices, arrays,
// pointers, durations, and the TypeError that collects every mismatch.
package main

import (
	"errors"
	"fmt"
	"time"

	"gopkg.in/yaml.v3"
)

type Base struct {
	Region string `yaml:"region"`
}

type Server struct {
	Name    string            `yaml:"name"`
	Port    int               `yaml:"port"`
	Ratio   float32           `yaml:"ratio"`
	Enabled bool              `yaml:"enabled"`
	Tags    []string          `yaml:"tags"`
	Env     map[string]string `yaml:"env"`
	Limit   *int              `yaml:"limit"`
	Timeout time.Duration     `yaml:"timeout"`
	Pair    [2]int            `yaml:"pair"`
	Base    `yaml:",inline"`
	Skipped string      `yaml:"-"`
	Any     interface{} `yaml:"any"`
	Small   int8        `yaml:"small"`
	U       uint        `yaml:"u"`
	CamelKey string
	Started time.Time `yaml:"started"`
}

func main() {
	src := `
name: web
port: 8080
ratio: 0.5
enabled: yes
tags: [a, b]
env:
  HOME: /root
  N: 1
limit: 10
timeout: 1m30s
pair: [3, 4]
region: eu
skipped: nope
any: {k: [1]}
small: 12
u: 7
camelkey: yes
started: 2024-01-02T03:04:05Z
unknown: 1
`
	var s Server
	err := yaml.Unmarshal([]byte(src), &s)
	fmt.Println("err:", err)
	fmt.Println(s.Name, s.Port, s.Ratio, s.Enabled, s.Tags, s.Env, *s.Limit, s.Timeout, s.Pair, s.Region, s.Skipped == "", s.Any, s.Small, s.U, s.CamelKey)
	fmt.Println(s.Started.UTC().Format(time.RFC3339))

	var bad Server
	err = yaml.Unmarshal([]byte("name: [1]\nport: abc\nsmall: 300\ntimeout: 90\nenabled: maybe\nu: -1\ntags: {a: 1}\nratio: 1.5\n"), &bad)
	fmt.Println(err)
	var te *yaml.TypeError
	if errors.As(err, &te) {
		fmt.Println(len(te.Errors), te.Errors[0])
	}
	fmt.Println(bad.Ratio, bad.Port, bad.Name == "")

	var n int
	fmt.Println(yaml.Unmarshal([]byte("abc"), &n), n)
	fmt.Println(yaml.Unmarshal([]byte("1.9"), &n), n)
	var ints []int
	fmt.Println(yaml.Unmarshal([]byte("[1, x, 3]"), &ints), ints)
	var arr [2]int
	fmt.Println(yaml.Unmarshal([]byte("[1, 2, 3]"), &arr), arr)
	var mp map[string]int
	fmt.Println(yaml.Unmarshal([]byte("a: 1\nb: 2\n"), &mp), mp)
	var mi map[int]string
	fmt.Println(yaml.Unmarshal([]byte("1: a\n2: b\n"), &mi), mi)
	var pp **string
	fmt.Println(yaml.Unmarshal([]byte("hi"), &pp), **pp)
	p := &n
	fmt.Println(yaml.Unmarshal([]byte("~"), &p), p == nil)
	var str string
	fmt.Println(yaml.Unmarshal([]byte("123"), &str), str)
	var b bool
	fmt.Println(yaml.Unmarshal([]byte("off"), &b), b)
	var f float64
	fmt.Println(yaml.Unmarshal([]byte("1e3"), &f), f)
	var d struct{ A, B int }
	fmt.Println(yaml.Unmarshal([]byte("a: 1\na: 2\n"), &d), d)
	fmt.Println(yaml.Unmarshal([]byte("a: [1\n"), &d))
}
