// Documents read into a yaml.Node and written back: styles, tags, anchors,
// aliases, keys and nesting come out as they went in.
package main

import (
	"fmt"

	"gopkg.in/yaml.v3"
)

func main() {
	docs := []string{
		"plain: text\nsingle: 'it''s'\ndouble: \"a\\tb\"\nempty: \"\"\nnull_value:\ntilde: ~\n",
		"- a\n- - b\n  - c\n- d: e\n  f: g\n- []\n- {}\n",
		"seq: &s\n  - 1\n  - 2\nmap: &m\n  k: v\nrefs: [*s, *m]\nnested:\n  - &item\n    x: 1\n  - *item\n",
		"? complex key\n: value\n\"quoted key\": 1\n'single key': 2\n123: int key\ntrue: bool key\n",
		"lit: |\n  line1\n  line2\nkeep: |+\n  text\n\nstrip: |-\n  text\nfold: >\n  a\n  b\n",
		"tags:\n  - !!str 123\n  - !!int \"42\"\n  - !!float 1\n  - !custom {a: 1}\n  - !seqtag [1]\n  - !!binary aGVsbG8=\n",
		"flow: {a: [1, 2, {b: c}], d: 'e'}\nflowseq: [x, \"y\", 'z', [1]]\n",
		"base: &b\n  x: 1\n  y: 2\nchild:\n  <<: *b\n  y: 3\nmulti:\n  <<: [*b]\n",
		"a:\n  b:\n    c:\n      d: deep\n  e: [1, 2]\nf: g\n",
		"unicode: ünïcödé\nemoji: \"\\U0001F600\"\nurl: http://x.y/z?a=b#frag\ncolon: 'a: b'\n",
		"--- !!map\na: 1\n",
		"&root\na: 1\n",
		"- &a x\n- *a\n- &b [1]\n- *b\n",
		"k: !!null ''\nk2: !!bool yes\n",
		"# Deployment\napiVersion: apps/v1\nkind: Deployment\nmetadata:\n  name: web # the name\n  labels:\n    app: web\nspec:\n  replicas: 3\n  template:\n    spec:\n      containers:\n      # main container\n      - name: web\n        image: nginx:1.25\n        ports:\n        - containerPort: 80\n          protocol: TCP\n        env:\n        - {name: A, value: \"1\"}\n",
	}
	for i, d := range docs {
		var n yaml.Node
		if err := yaml.Unmarshal([]byte(d), &n); err != nil {
			fmt.Println(i, "error:", err)
			continue
		}
		out, err := yaml.Marshal(&n)
		fmt.Printf("=== %d %v\n%s", i, err, out)
		var v interface{}
		if err := yaml.Unmarshal([]byte(d), &v); err != nil {
			fmt.Println("as a value:", err, v)
		}
		var back yaml.Node
		fmt.Println("reread:", yaml.Unmarshal(out, &back))
	}
}
