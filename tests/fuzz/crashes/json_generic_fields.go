// Decoding into a generic struct with a nested struct and an unknown key
// once read the field list of a collected interpreter's type that had the
// same address (the json field cache held its types weakly); under
// AddressSanitizer that was a crash after a few thousand programs.
package main

import (
	"encoding/json"
	"fmt"
)

type Inner struct {
	N int `json:"n"`
}

type Outer[T any] struct {
	Name  string `json:"name"`
	Value T      `json:"value"`
	In    Inner  `json:"in"`
}

func decode[T any]() {
	var o Outer[T]
	err := json.Unmarshal([]byte(`{"name":"a","value":2,"in":{"n/":4}}`), &o)
	out, _ := json.Marshal(&o)
	fmt.Println(string(out), err)
}

func main() {
	decode[int]()
	decode[float64]()
}
