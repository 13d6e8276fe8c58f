// encoding/json with promoted methods, the package's interfaces, Token type
// switches, UseNumber values and decoding into existing containers.
package main

import (
	"encoding/json"
	"errors"
	"fmt"
	"io"
	"strings"
)

type Stamp struct{ S string }

func (s Stamp) MarshalJSON() ([]byte, error) { return []byte(`"stamp:` + s.S + `"`), nil }

type Event struct {
	Stamp
	Name string
}

type Wrapper struct {
	Event
	Extra int
}

type Opt struct {
	V *int `json:"v,omitempty"`
}

func main() {
	b, err := json.Marshal(Event{Stamp{"x"}, "n"})
	fmt.Println(string(b), err)
	b, err = json.Marshal(Wrapper{Event{Stamp{"y"}, "n"}, 1})
	fmt.Println(string(b), err)
	var m json.Marshaler = Stamp{"z"}
	b, err = json.Marshal(m)
	fmt.Println(string(b), err)
	var u json.Unmarshaler = new(json.RawMessage)
	fmt.Println(u.UnmarshalJSON([]byte("[1]")), string(*u.(*json.RawMessage)))
	dec := json.NewDecoder(strings.NewReader(`[1, {"a": "b"}]`))
	for {
		t, err := dec.Token()
		if errors.Is(err, io.EOF) {
			fmt.Println("eof")
			break
		}
		switch v := t.(type) {
		case json.Delim:
			fmt.Println("delim", v, v == '[')
		case float64:
			fmt.Println("num", v)
		case string:
			fmt.Println("str", v)
		}
	}
	var tok json.Token = 3
	fmt.Println(tok)
	b, _ = json.Marshal(Opt{})
	fmt.Println(string(b))
	var o Opt
	fmt.Println(json.Unmarshal([]byte(`{"v": 4}`), &o), *o.V)
	var anyv interface{}
	d := json.NewDecoder(strings.NewReader(`{"big": 123456789012345678901234567890, "f": 1.0}`))
	d.UseNumber()
	fmt.Println(d.Decode(&anyv))
	n := anyv.(map[string]interface{})["big"].(json.Number)
	_, e := n.Int64()
	fmt.Println(n, e)
	f, e := anyv.(map[string]interface{})["f"].(json.Number).Float64()
	fmt.Println(f, e)
	var se *json.SyntaxError
	err = json.Unmarshal([]byte("{"), &anyv)
	fmt.Println(errors.As(err, &se), se.Offset, se.Error())
	var mp map[string]*Event
	fmt.Println(json.Unmarshal([]byte(`{"a": {"Name": "q"}, "b": null}`), &mp), mp["a"].Name, mp["b"])
	type T struct{ A, B int }
	var ts []T
	fmt.Println(json.Unmarshal([]byte(`[{"A":1},{"B":2}]`), &ts), ts)
	var arr [3]string
	fmt.Println(json.Unmarshal([]byte(`["x"]`), &arr), arr)
	var iface interface{} = &T{}
	fmt.Println(json.Unmarshal([]byte(`{"A": 5}`), iface), iface)
	var s2 struct{ M map[int]string }
	fmt.Println(json.Unmarshal([]byte(`{"M": {"1": "a", "x": "b"}}`), &s2), s2.M)
	fmt.Println(json.Delim('é').String(), json.Delim(-1).String(), json.Delim('}'))
}
