// Unmarshal through a target's own UnmarshalYAML(*yaml.Node) and
// UnmarshalText methods (pointer receivers, reached through pointer fields,
// elements and roots).
package main

import (
	"errors"
	"fmt"
	"strings"

	"gopkg.in/yaml.v3"
)

type Upper string

func (u *Upper) UnmarshalYAML(n *yaml.Node) error {
	var s string
	if err := n.Decode(&s); err != nil {
		return err
	}
	*u = Upper(strings.ToUpper(s))
	return nil
}

type Either struct {
	Names []string
}

func (e *Either) UnmarshalYAML(n *yaml.Node) error {
	switch n.Kind {
	case yaml.ScalarNode:
		e.Names = []string{n.Value}
		return nil
	case yaml.SequenceNode:
		return n.Decode(&e.Names)
	}
	return fmt.Errorf("line %d: cannot take %s", n.Line, n.ShortTag())
}

type Strict int

func (s *Strict) UnmarshalYAML(n *yaml.Node) error {
	if n.Value == "bad" {
		return errors.New("strict: bad value")
	}
	var i int
	err := n.Decode(&i)
	*s = Strict(i * 10)
	return err
}

type Level int

func (l *Level) UnmarshalText(b []byte) error {
	switch string(b) {
	case "low":
		*l = 1
	case "high":
		*l = 2
	default:
		return fmt.Errorf("unknown level %q", b)
	}
	return nil
}

type Doc struct {
	Name  *Upper  `yaml:"name"`
	Who   *Either `yaml:"who"`
	Many  *Either `yaml:"many"`
	Num   *Strict `yaml:"num"`
	Lvl   *Level  `yaml:"lvl"`
	Raw   yaml.Node `yaml:"raw"`
	RawP  *yaml.Node `yaml:"rawp"`
}

func main() {
	var u Upper
	fmt.Println(yaml.Unmarshal([]byte("root"), &u), u)
	var d Doc
	err := yaml.Unmarshal([]byte("name: bob\nwho: ann\nmany: [x, y]\nnum: 4\nlvl: high\nraw: [1, 2]\nrawp: {k: v}\n"), &d)
	fmt.Println(err, *d.Name, d.Who.Names, d.Many.Names, *d.Num, *d.Lvl, d.Raw.Kind, len(d.Raw.Content), d.RawP.Kind, len(d.RawP.Content))
	var e Doc
	fmt.Println(yaml.Unmarshal([]byte("who: {a: 1}\n"), &e))
	fmt.Println(yaml.Unmarshal([]byte("num: bad\n"), &e))
	fmt.Println(yaml.Unmarshal([]byte("num: abc\nname: x\n"), &e), *e.Num, *e.Name)
	fmt.Println(yaml.Unmarshal([]byte("lvl: mid\n"), &e))
	var list []*Upper
	fmt.Println(yaml.Unmarshal([]byte("[a, b]"), &list), *list[0], *list[1])
	var m map[string]*Either
	fmt.Println(yaml.Unmarshal([]byte("k: v\nl: [1, 2]\n"), &m), m["k"].Names, m["l"].Names)
}
