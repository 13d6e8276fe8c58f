// Encoder and Decoder over streams of documents, SetIndent, KnownFields.
package main

import (
	"bytes"
	"fmt"
	"io"
	"strings"

	"gopkg.in/yaml.v3"
)

type K struct {
	A int `yaml:"a"`
}

func main() {
	var buf bytes.Buffer
	enc := yaml.NewEncoder(&buf)
	fmt.Println(enc.Encode(map[string]int{"a": 1}))
	fmt.Println(enc.Encode([]string{"x"}))
	enc.SetIndent(2)
	fmt.Println(enc.Encode(map[string]interface{}{"a": []interface{}{1, map[string]int{"x": 1, "y": 2}}, "b": map[string]int{"c": 1}}))
	fmt.Println(enc.Close())
	fmt.Print(buf.String())
	fmt.Println("===")

	buf.Reset()
	enc = yaml.NewEncoder(&buf)
	enc.SetIndent(3)
	enc.Encode(map[string][]int{"k": {1}})
	enc.Close()
	fmt.Print(buf.String())
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		enc.SetIndent(-1)
	}()

	buf.Reset()
	enc = yaml.NewEncoder(&buf)
	enc.SetIndent(2)
	for _, v := range []interface{}{5, "a\nb", []int{}, map[string][]int{"a": {1}}, nil} {
		enc.Encode(v)
	}
	enc.Close()
	fmt.Printf("%q\n", buf.String())
	fmt.Println(enc.Encode(1))

	dec := yaml.NewDecoder(strings.NewReader("a: 1\n---\n- x\n---\nplain\n"))
	for {
		var v interface{}
		err := dec.Decode(&v)
		if err == io.EOF {
			fmt.Println("EOF")
			break
		}
		fmt.Printf("%v %T %v\n", err, v, v)
	}
	dec = yaml.NewDecoder(strings.NewReader("a: 1\nb: 2\n"))
	dec.KnownFields(true)
	var k K
	fmt.Println(dec.Decode(&k), k.A)
	var k2 K
	fmt.Println(yaml.NewDecoder(strings.NewReader("a: 5\nb: 2\n")).Decode(&k2), k2.A)
	fmt.Println(yaml.NewDecoder(strings.NewReader("")).Decode(&k2) == io.EOF)
	fmt.Println(yaml.NewDecoder(strings.NewReader("a: [\n")).Decode(&k2))
}
