// The yaml.v2 form of UnmarshalYAML, which yaml.v3 still calls.
package main

import (
	"fmt"

	"gopkg.in/yaml.v3"
)

type Port struct{ N int }

func (p *Port) UnmarshalYAML(unmarshal func(interface{}) error) error {
	var s string
	if err := unmarshal(&s); err == nil && s == "http" {
		p.N = 80
		return nil
	}
	return unmarshal(&p.N)
}

type Cfg struct {
	A *Port `yaml:"a"`
	B *Port `yaml:"b"`
	C *Port `yaml:"c"`
}

func main() {
	var c Cfg
	err := yaml.Unmarshal([]byte("a: http\nb: 8080\nc: [1]\n"), &c)
	fmt.Println(err)
	fmt.Println(c.A.N, c.B.N, c.C.N)
}
