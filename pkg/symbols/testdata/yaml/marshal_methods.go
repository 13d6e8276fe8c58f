// Marshal through a value's own methods: MarshalYAML, MarshalText, IsZero.
package main

import (
	"errors"
	"fmt"

	"gopkg.in/yaml.v3"
)

type Celsius float64

func (c Celsius) MarshalYAML() (interface{}, error) {
	return fmt.Sprintf("%.1fC", float64(c)), nil
}

type Secret struct{ V string }

func (s *Secret) MarshalYAML() (interface{}, error) {
	return map[string]string{"redacted": "yes"}, nil
}

type Broken struct{}

func (Broken) MarshalYAML() (interface{}, error) { return nil, errors.New("broken value") }

type Nothing struct{}

func (Nothing) MarshalYAML() (interface{}, error) { return nil, nil }

type Color int

func (c Color) MarshalText() ([]byte, error) {
	return []byte([]string{"red", "green"}[c]), nil
}

type Maybe struct{ Set bool }

func (m Maybe) IsZero() bool { return !m.Set }

type Doc struct {
	Temp   Celsius `yaml:"temp"`
	Sec    *Secret `yaml:"sec"`
	SecVal Secret  `yaml:"secval"`
	Col    Color   `yaml:"col"`
	Cols   map[Color]int
	M1     Maybe  `yaml:"m1,omitempty"`
	M2     Maybe  `yaml:"m2,omitempty"`
	M3     *Maybe `yaml:"m3,omitempty"`
	No     Nothing
}

func show(v interface{}) {
	out, err := yaml.Marshal(v)
	if err != nil {
		fmt.Println("error:", err)
		return
	}
	fmt.Printf("%s---\n", out)
}

func main() {
	show(Doc{Temp: 21.5, Sec: &Secret{"pw"}, SecVal: Secret{"pw"}, Col: 1, Cols: map[Color]int{1: 2, 0: 1}, M2: Maybe{true}})
	show(Celsius(-4))
	show([]interface{}{Celsius(1), Color(0), &Secret{}})
	show(Broken{})
	show(map[string]interface{}{"x": Broken{}})
}
