package main

import (
	"encoding/json"
	"fmt"
	"strings"
	"time"
)

// Duration reads "1m30s" texts; only *Duration has the method, and the
// program never spells *Duration outside the method's receiver.
type Duration struct{ D time.Duration }

func (d *Duration) UnmarshalJSON(b []byte) error {
	var s string
	if err := json.Unmarshal(b, &s); err != nil {
		return err
	}
	v, err := time.ParseDuration(s)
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
	ByKey   map[string]Duration
}

func main() {
	var c Config
	err := json.Unmarshal([]byte(`{"Timeout":"1m30s","Name":"web","Tags":["a","b"],"ByKey":{"x":"2s"}}`), &c)
	fmt.Println(err, c.Timeout.D, c.Name, c.Tags, c.ByKey["x"].D)
	err = json.Unmarshal([]byte(`{"Timeout":"soon"}`), &c)
	fmt.Println(err)
}
