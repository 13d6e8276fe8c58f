// A Decoder reads its reader as far as the documents asked for need: a
// reader that fails after two documents still yields those first.
package main

import (
	"errors"
	"fmt"
)

import "gopkg.in/yaml.v3"

type chunks struct {
	parts []string
	reads int
}

func (c *chunks) Read(p []byte) (int, error) {
	c.reads++
	if len(c.parts) == 0 {
		return 0, errors.New("connection reset")
	}
	n := copy(p, c.parts[0])
	c.parts[0] = c.parts[0][n:]
	if c.parts[0] == "" {
		c.parts = c.parts[1:]
	}
	return n, nil
}

type panicky struct{}

func (panicky) Read(p []byte) (int, error) { panic("reader broke") }

func main() {
	r := &chunks{parts: []string{"a: 1\n", "---\n", "b: 2\n", "---\n", "c: 3\n"}}
	dec := yaml.NewDecoder(r)
	for i := 0; i < 4; i++ {
		var v map[string]int
		err := dec.Decode(&v)
		fmt.Println(i, v, err)
	}
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		var v interface{}
		fmt.Println(yaml.NewDecoder(panicky{}).Decode(&v))
	}()
}
