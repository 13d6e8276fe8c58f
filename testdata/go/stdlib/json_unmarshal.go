// encoding/json's decoder on script values: structs, interface{}, maps,
// slices, arrays, pointers, methods, and the decoder's error values.
package main

import (
	"encoding/json"
	"errors"
	"fmt"
	"strings"
)

// Level decodes itself from a name through a pointer method.
type Level int

func (l *Level) UnmarshalJSON(b []byte) error {
	var s string
	if err := json.Unmarshal(b, &s); err != nil {
		return err
	}
	switch s {
	case "low":
		*l = 1
	case "high":
		*l = 2
	default:
		return fmt.Errorf("unknown level %q", s)
	}
	return nil
}

// Upper decodes from text (also as a map key).
type Upper string

func (u *Upper) UnmarshalText(b []byte) error {
	*u = Upper(strings.ToUpper(string(b)))
	return nil
}

type Inner struct {
	X, Y int
}

type Config struct {
	Name    string            `json:"name"`
	Level   *Level            `json:"level"`
	Levels  []*Level          `json:"levels"`
	Port    int               `json:"port,string"`
	Tags    []string          `json:"tags"`
	Env     map[string]string `json:"env"`
	Inner   Inner             `json:"inner"`
	PInner  *Inner            `json:"pinner"`
	Arr     [2]int            `json:"arr"`
	Any     any               `json:"any"`
	Keys    map[Upper]int     `json:"keys"`
	U       *Upper            `json:"u"`
	Raw     json.RawMessage   `json:"raw"`
	Num     json.Number       `json:"num"`
	Skip    string            `json:"-"`
	private int
}

func main() {
	var c Config
	err := json.Unmarshal([]byte(`{
		"name": "svc", "NAME": "case-insensitive wins last",
		"level": "high", "levels": ["low", "high"],
		"port": "8080", "tags": ["a", "b"], "env": {"K": "V"},
		"inner": {"X": 1, "y": 2, "z": 3}, "pinner": {"X": 5},
		"arr": [7, 8, 9], "any": {"n": 1.5, "l": [1, "s", null, false], "o": {}},
		"keys": {"ab": 1}, "u": "up", "raw": [1, 2 ,3], "num": 1e3,
		"Skip": "no", "private": 1, "unknown": true
	}`), &c)
	fmt.Println("err:", err)
	fmt.Println(c.Name, *c.Level, *c.Levels[0], *c.Levels[1], c.Port, c.Tags, c.Env, c.Inner, *c.PInner, c.Arr)
	fmt.Println(c.Any, c.Keys, *c.U, string(c.Raw), c.Num, c.Skip == "", c.private)
	m := c.Any.(map[string]any)
	fmt.Printf("%T %T %T %T\n", m["n"], m["l"], m["o"], m["l"].([]any)[2])

	var v any
	for _, in := range []string{`1`, `"s"`, `null`, `[1,{"a":[]}]`, `true`, ` {"b":1, "a":2} `} {
		err := json.Unmarshal([]byte(in), &v)
		fmt.Printf("%v %T %v\n", v, v, err)
	}

	// Decoding into existing values: maps are kept, slices reset, pointers reused.
	mm := map[string]int{"keep": 1}
	fmt.Println(json.Unmarshal([]byte(`{"new":2}`), &mm), mm)
	sl := []int{9, 9, 9}
	fmt.Println(json.Unmarshal([]byte(`[1]`), &sl), sl, len(sl))
	var pp *int
	fmt.Println(json.Unmarshal([]byte(`5`), &pp), *pp)
	fmt.Println(json.Unmarshal([]byte(`null`), &pp), pp == nil)

	// Errors.
	for _, in := range []string{`{"name": 5}`, `{"inner": {"X": "1"}}`, `{"port": "x"}`, `[1,2`, `{"a" 1}`, `{}x`, ``, `{"level": "mid"}`, `{"arr": [1.5]}`, `{"tags": {}}`} {
		var c Config
		err := json.Unmarshal([]byte(in), &c)
		fmt.Printf("%q: %T: %v\n", in, err, err)
		var se *json.SyntaxError
		if errors.As(err, &se) {
			fmt.Println("  offset", se.Offset)
		}
		var te *json.UnmarshalTypeError
		if errors.As(err, &te) {
			fmt.Println("  value", te.Value, "offset", te.Offset, "struct", te.Struct, "field", te.Field)
		}
	}
	var i8 int8
	fmt.Println(json.Unmarshal([]byte(`300`), &i8), i8)
	var u uint
	fmt.Println(json.Unmarshal([]byte(`-1`), &u), u)
	fmt.Println(json.Unmarshal([]byte(`1`), nil))
	fmt.Println(json.Unmarshal([]byte(`1`), c))
	var np *Config
	fmt.Println(json.Unmarshal([]byte(`1`), np))
	var iue *json.InvalidUnmarshalError
	fmt.Println(errors.As(json.Unmarshal([]byte(`1`), 3), &iue))

	var raw json.RawMessage
	fmt.Println(raw.UnmarshalJSON([]byte(`{"x":1}`)), string(raw))
	out, err := raw.MarshalJSON()
	fmt.Println(string(out), err)
	var nilRaw json.RawMessage
	out, err = nilRaw.MarshalJSON()
	fmt.Println(string(out), err)

	n := json.Number("42")
	i, err := n.Int64()
	f, err2 := n.Float64()
	fmt.Println(i, err, f, err2, n.String())
	_, err = json.Number("4.5").Int64()
	fmt.Println(err)
	_, err = json.Number("abc").Float64()
	fmt.Println(err)
	fmt.Println(json.Valid([]byte(`{"a":[1,2,{"b":null}]}`)), json.Valid([]byte(`{"a":}`)))
}
