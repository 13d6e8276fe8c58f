// yaml.Node: decoding into it, its fields and methods, and encoding it back.
package main

import (
	"fmt"
	"strings"

	"gopkg.in/yaml.v3"
)

func dump(n *yaml.Node, indent string) {
	fmt.Printf("%skind=%d style=%d tag=%q value=%q anchor=%q line=%d col=%d short=%s long=%s alias=%v\n",
		indent, n.Kind, n.Style, n.Tag, n.Value, n.Anchor, n.Line, n.Column, n.ShortTag(), n.LongTag(), n.Alias != nil)
	for _, c := range n.Content {
		dump(c, indent+"  ")
	}
}

func main() {
	var doc yaml.Node
	src := "a: 1\nb: 'two'\nc: \"3\"\nd: [x, !!str 5]\ne: |\n  lit\nf: &anc {g: ~}\nh: *anc\ni: !custom val\n"
	err := yaml.Unmarshal([]byte(src), &doc)
	fmt.Println(err)
	dump(&doc, "")

	var zero yaml.Node
	fmt.Println(zero.IsZero(), zero.ShortTag(), zero.LongTag(), doc.IsZero())
	for _, v := range []string{"", "abc", "12", "1.5", "true", "~", "2024-01-02", "<<"} {
		n := yaml.Node{Kind: yaml.ScalarNode, Value: v}
		q := yaml.Node{Kind: yaml.ScalarNode, Value: v, Style: yaml.DoubleQuotedStyle}
		fmt.Printf("%q %s %s\n", v, n.ShortTag(), q.ShortTag())
	}
	fmt.Println((&yaml.Node{Kind: yaml.MappingNode}).ShortTag(), (&yaml.Node{Kind: yaml.SequenceNode}).LongTag(), (&yaml.Node{Tag: "!!int"}).LongTag(), (&yaml.Node{Tag: "!x"}).LongTag())

	var s yaml.Node
	s.SetString("plain")
	fmt.Println(s.Kind, s.Tag, s.Value, s.Style)
	s.SetString("two\nlines")
	fmt.Println(s.Kind, s.Tag, s.Style)
	s.SetString("\xff")
	fmt.Println(s.Tag, s.Value)

	var n yaml.Node
	fmt.Println(n.Encode(map[string]interface{}{"k": []int{1, 2}, "a": "b"}), n.Kind, len(n.Content), n.Content[0].Value)
	var back map[string]interface{}
	fmt.Println(n.Decode(&back), back)

	built := &yaml.Node{Kind: yaml.MappingNode, Content: []*yaml.Node{
		{Kind: yaml.ScalarNode, Value: "quoted"}, {Kind: yaml.ScalarNode, Value: "x", Style: yaml.DoubleQuotedStyle},
		{Kind: yaml.ScalarNode, Value: "single"}, {Kind: yaml.ScalarNode, Value: "y", Style: yaml.SingleQuotedStyle},
		{Kind: yaml.ScalarNode, Value: "lit"}, {Kind: yaml.ScalarNode, Value: "a\nb\n", Style: yaml.LiteralStyle},
		{Kind: yaml.ScalarNode, Value: "strnum"}, {Kind: yaml.ScalarNode, Value: "12", Tag: "!!str"},
		{Kind: yaml.ScalarNode, Value: "int"}, {Kind: yaml.ScalarNode, Value: "12", Tag: "!!int"},
		{Kind: yaml.ScalarNode, Value: "tagged"}, {Kind: yaml.ScalarNode, Value: "v", Tag: "!custom"},
		{Kind: yaml.ScalarNode, Value: "flow"}, {Kind: yaml.SequenceNode, Style: yaml.FlowStyle, Content: []*yaml.Node{
			{Kind: yaml.ScalarNode, Value: "1"}, {Kind: yaml.ScalarNode, Value: "2"}}},
		{Kind: yaml.ScalarNode, Value: "anchored"}, {Kind: yaml.ScalarNode, Value: "v", Anchor: "A"},
		{Kind: yaml.ScalarNode, Value: "ref"}, {Kind: yaml.AliasNode, Value: "A"},
	}}
	built.Content[len(built.Content)-1].Alias = built.Content[len(built.Content)-3]
	out, err := yaml.Marshal(built)
	fmt.Printf("%s%v\n", out, err)
	out, err = yaml.Marshal(&doc)
	fmt.Printf("%s%v\n", out, err)
	out, err = yaml.Marshal(map[string]*yaml.Node{"n": {Kind: yaml.ScalarNode, Value: "inner"}})
	fmt.Printf("%s%v\n", out, err)
	fmt.Println(strings.Count(string(out), "\n"))
}
