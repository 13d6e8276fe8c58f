// Comments: where decoding puts them in a yaml.Node tree and how encoding
// writes them back.
package main

import (
	"fmt"

	"gopkg.in/yaml.v3"
)

func dump(n *yaml.Node, ind string) {
	fmt.Printf("%s%d %q H=%q L=%q F=%q\n", ind, n.Kind, n.Value, n.HeadComment, n.LineComment, n.FootComment)
	for _, c := range n.Content {
		dump(c, ind+"  ")
	}
}

func main() {
	for _, src := range []string{
		"# head\na: 1 # line\nb: [x, y]\n",
		"# doc head\n\n# key head\na: 1\n# foot of a\n\nb:\n  # inner head\n  c: 2 # c line\n  d: 3\n# tail\n",
		"- 1 # one\n# before two\n- 2\n",
		"a: # after key\n  b: 1\n",
		"s: \"not # a comment\" # real\nt: a#b\nu: |\n  # inside\n  text\n",
		"a: ü # c\nb: 'x # ü' # d\nc: ü#nope\nd: ééé\n# after d\n",
		"a:\n  b: 1\n  # end of a\nc: 2\n",
		"a:\n  b: 1\n# dedented\nc: 2\n",
		"a: 1\n\n# between\n\nb: 2\n",
		"- a\n# after a\n\n- b\n",
		"k: v\n# trailing\n",
		"k: [a, b] # flow line\n",
		"# only\n",
		"list:\n  # first\n  # second\n  - name: x # x line\n    v: 1\n  - name: y\n",
	} {
		var n yaml.Node
		fmt.Println(yaml.Unmarshal([]byte(src), &n))
		dump(&n, "")
		out, _ := yaml.Marshal(&n)
		fmt.Printf("%s---\n", out)
	}
	built := &yaml.Node{Kind: yaml.DocumentNode, HeadComment: "# built", Content: []*yaml.Node{{Kind: yaml.MappingNode, Content: []*yaml.Node{
		{Kind: yaml.ScalarNode, Value: "k", HeadComment: "# about k", FootComment: "# after k"},
		{Kind: yaml.ScalarNode, Value: "v", LineComment: "# v"},
		{Kind: yaml.ScalarNode, Value: "seq"},
		{Kind: yaml.SequenceNode, Content: []*yaml.Node{{Kind: yaml.ScalarNode, Value: "1", LineComment: "# one"}, {Kind: yaml.ScalarNode, Value: "2", HeadComment: "# two"}}},
	}}}}
	out, err := yaml.Marshal(built)
	fmt.Printf("%s%v\n", out, err)
}
