package main

import (
	"fmt"
	"strings"
	"time"

	"gopkg.in/yaml.v3"
)

// Only *Duration and *Upper have the methods; the fields hold values.
type Duration struct{ D time.Duration }

func (d *Duration) UnmarshalYAML(n *yaml.Node) error {
	v, err := time.ParseDuration(n.Value)
	d.D = v
	return err
}

type Upper string

func (u *Upper) UnmarshalText(b []byte) error {
	*u = Upper(strings.ToUpper(string(b)))
	return nil
}

type Config struct {
	Timeout Duration
	Name    Upper
	Tags    []Upper
}

func main() {
	var c Config
	err := yaml.Unmarshal([]byte("timeout: 1m30s\nname: web\ntags: [a, b]\n"), &c)
	fmt.Println(err, c.Timeout.D, c.Name, c.Tags)
	fmt.Println(yaml.Unmarshal([]byte("timeout: soon\n"), &c))
}
