// encoding/json's encoder on script values: tags, embedding, maps, methods,
// RawMessage and Number, and the encoder's errors.
package main

import (
	"encoding/json"
	"errors"
	"fmt"
	"math"
	"strings"
)

type Base struct {
	ID   int    `json:"id"`
	Kind string `json:"kind,omitempty"`
}

type Meta struct {
	Kind string
	Note string `json:"note"`
}

type Item struct {
	Base
	*Meta
	Name    string            `json:"name"`
	Price   float64           `json:"price,string"`
	Count   int               `json:",omitempty"`
	Secret  string            `json:"-"`
	Dash    string            `json:"-,"`
	Tags    []string          `json:"tags"`
	Attrs   map[string]string `json:"attrs,omitempty"`
	private int
	Ptr     *int   `json:"ptr"`
	Any     any    `json:"any"`
	Bytes   []byte `json:"bytes"`
}

// Celsius marshals itself through a value method.
type Celsius float64

func (c Celsius) MarshalJSON() ([]byte, error) {
	if c < -273.15 {
		return nil, errors.New("below absolute zero")
	}
	return []byte(fmt.Sprintf(`{"celsius":%g}`, float64(c))), nil
}

// Color marshals as text, so it also works as a map key.
type Color int

func (c Color) MarshalText() ([]byte, error) {
	return []byte([]string{"red", "green", "blue"}[c]), nil
}

// Counter has a pointer-receiver MarshalJSON: used only for addressable values.
type Counter struct{ N int }

func (c *Counter) MarshalJSON() ([]byte, error) { return []byte(fmt.Sprint(c.N * 100)), nil }

type Holder struct {
	C  Counter
	PC *Counter
}

type Bad struct{}

func (Bad) MarshalJSON() ([]byte, error) { return []byte("{not json"), nil }

type Node struct {
	Name string
	Next *Node
}

func show(v any) {
	b, err := json.Marshal(v)
	if err != nil {
		fmt.Printf("error %T: %v\n", err, err)
		return
	}
	fmt.Println(string(b))
}

func main() {
	n := 7
	it := Item{
		Base:   Base{ID: 1},
		Meta:   &Meta{Kind: "shadowed", Note: "n"},
		Name:   "widget <b>&</b>",
		Price:  9.5,
		Secret: "s",
		Dash:   "d",
		Tags:   nil,
		Ptr:    &n,
		Any:    map[string]any{"z": 1, "a": []any{true, nil, 2.5}},
		Bytes:  []byte("hi\x00"),
	}
	show(it)
	show(&it)
	it.Meta = nil
	it.Attrs = map[string]string{"b": "2", "a": "1"}
	it.Count = 3
	show(it)

	show(map[int]string{10: "ten", 2: "two", -1: "neg"})
	show(map[Color]int{2: 1, 0: 2})
	show([]Celsius{1.5, -3})
	show(map[string]Celsius{"x": 20})
	show(Celsius(-300))
	show([]Color{0, 1, 2})

	h := Holder{C: Counter{1}, PC: &Counter{2}}
	show(h)
	show(&h)
	show([]Counter{{3}})
	show(&[]Counter{{4}})

	show(Bad{})
	show(map[string]any{"ch": make(chan int)})
	show(math.NaN())
	show(math.Inf(-1))
	show(func() {})

	a := &Node{Name: "a"}
	a.Next = &Node{Name: "b", Next: a}
	show(a)

	raw := json.RawMessage(`{"pre":"computed"}`)
	show(struct {
		R json.RawMessage
		P *json.RawMessage
		E json.RawMessage
		N json.Number
		M json.Number `json:",omitempty"`
	}{R: raw, P: &raw, N: "12.50"})
	show(json.Number("1x"))

	show([]any{int8(-8), uint64(math.MaxUint64), float32(0.1), 1e21, 1e-7, "\u2028\t\"", [2]bool{true}})
	show(struct {
		A int `json:"a,string"`
		B bool `json:",string"`
		S string `json:"s,string"`
	}{5, true, "q"})

	b, err := json.MarshalIndent(map[string]any{"list": []int{1, 2}, "empty": []int{}, "obj": map[string]int{}}, ">", "\t")
	fmt.Println(string(b), err)

	var sb strings.Builder
	enc := json.NewEncoder(&sb)
	enc.SetEscapeHTML(false)
	enc.Encode("<&>")
	enc.SetIndent("", "  ")
	enc.Encode(map[string]int{"k": 1})
	fmt.Print(sb.String())

	_, err = json.Marshal(Celsius(-300))
	var me *json.MarshalerError
	if errors.As(err, &me) {
		fmt.Println("MarshalerError unwraps to:", errors.Unwrap(err))
	}
	_, err = json.Marshal(make(chan int))
	if te, ok := err.(*json.UnsupportedTypeError); ok {
		fmt.Println("unsupported type:", te.Error())
	}
	_, err = json.Marshal(math.NaN())
	if ve, ok := err.(*json.UnsupportedValueError); ok {
		fmt.Println("unsupported value:", ve.Str)
	}
}
