// The package's constants and types as scripts see them.
package main

import (
	"fmt"

	"gopkg.in/yaml.v3"
)

type custom struct{ v bool }

func (c custom) IsZero() bool { return !c.v }

func main() {
	fmt.Printf("%T %v %v %v %v %v\n", yaml.DocumentNode, yaml.DocumentNode, yaml.SequenceNode, yaml.MappingNode, yaml.ScalarNode, yaml.AliasNode)
	fmt.Printf("%T %v %v %v %v %v %v\n", yaml.FlowStyle, yaml.TaggedStyle, yaml.DoubleQuotedStyle, yaml.SingleQuotedStyle, yaml.LiteralStyle, yaml.FoldedStyle, yaml.FlowStyle)
	var k yaml.Kind = 3
	var s yaml.Style = yaml.FlowStyle | yaml.TaggedStyle
	fmt.Println(k, s, uint32(s))
	var z yaml.IsZeroer = custom{}
	fmt.Println(z.IsZero())
	var te error = &yaml.TypeError{Errors: []string{"line 1: one", "line 2: two"}}
	fmt.Println(te)
	var m yaml.Marshaler
	var u yaml.Unmarshaler
	fmt.Println(m == nil, u == nil)
	var d *yaml.Decoder
	var e *yaml.Encoder
	fmt.Println(d == nil, e == nil)
}
