// Assorted conversions: times behind interfaces and pointers, bytes,
// numbers into other numeric kinds, decoding over existing values, and
// yaml.Node documents through the Encoder and Decoder.
package main

import (
	"fmt"
	"io"
	"strings"
	"time"

	"gopkg.in/yaml.v3"
)

type T struct {
	When  *time.Time        `yaml:"when"`
	Wait  *time.Duration    `yaml:"wait"`
	Data  []byte            `yaml:"data"`
	F32   float32           `yaml:"f32"`
	U     uint64            `yaml:"u"`
	I     int               `yaml:"i"`
	Keep  string            `yaml:"keep"`
	List  []int             `yaml:"list"`
	M     map[string]int    `yaml:"m"`
	Any   interface{}       `yaml:"any"`
	Named map[string]string `yaml:"named,omitempty"`
}

func main() {
	tm := time.Date(2023, 5, 6, 7, 8, 9, 0, time.UTC)
	d := 1500 * time.Millisecond
	out, err := yaml.Marshal(map[string]interface{}{"t": tm, "d": d, "tp": T{When: &tm, Wait: &d, Data: []byte{1, 2}}})
	fmt.Printf("%s%v\n", out, err)

	t := T{Keep: "kept", List: []int{9, 9, 9}, M: map[string]int{"old": 1}}
	err = yaml.Unmarshal([]byte("when: 2024-02-03T04:05:06Z\nwait: 2m\ndata: !!binary aGk=\nf32: 1e3\nu: 0o17\ni: 1e3\nlist: [1]\nm: {new: 2, nil: ~}\nany: {a: [1, {b: c}]}\n"), &t)
	fmt.Println(err)
	fmt.Println(t.When.Format(time.RFC3339), *t.Wait, t.Data, t.F32, t.U, t.I, t.Keep, t.List, t.M, t.Any)

	var bs struct{ B []byte }
	fmt.Println(yaml.Unmarshal([]byte("b: [104, 105]\n"), &bs), string(bs.B))

	var sb strings.Builder
	enc := yaml.NewEncoder(&sb)
	var doc yaml.Node
	yaml.Unmarshal([]byte("# top\nx: 1 # one\n"), &doc)
	fmt.Println(enc.Encode(&doc), enc.Encode(nil), enc.Encode(map[string]int{}))
	enc.Close()
	fmt.Print(sb.String())

	dec := yaml.NewDecoder(strings.NewReader("a: 1\n--- !!map\nb: 2\n...\n---\n[c]\n"))
	for {
		var n yaml.Node
		if err := dec.Decode(&n); err != nil {
			fmt.Println(err == io.EOF, err)
			break
		}
		fmt.Println(n.Kind, n.Content[0].Kind, n.Content[0].Tag, n.Content[0].Style, len(n.Content[0].Content))
	}
}
