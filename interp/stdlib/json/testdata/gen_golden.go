// gen_golden prints json_golden.txt: one case per line, tab-separated
// fields each in Go's strconv.Quote form: the operation, its input, the
// result, and the error text ("" when none). Run with Go 1.19:
//
//	go run gen_golden.go > json_golden.txt
package main

import (
	"bytes"
	"encoding/json"
	"errors"
	"fmt"
	"io"
	"math"
	"strconv"
	"strings"
)

// Types with methods; methods_test.cpp gives their descriptors the same
// behaviour through its Methods implementation.
type Celsius float64

func (c Celsius) MarshalJSON() ([]byte, error) {
	if c < -273 {
		return nil, errors.New("below absolute zero")
	}
	return []byte(fmt.Sprintf(`{ "c" : %g }`, float64(c))), nil
}

type Bad int

func (Bad) MarshalJSON() ([]byte, error) { return []byte(`{x`), nil }

type Level int

func (l *Level) MarshalText() ([]byte, error) { return []byte(fmt.Sprintf("L%d", int(*l))), nil }
func (l *Level) UnmarshalText(b []byte) error {
	if len(b) < 2 || b[0] != 'L' {
		return errors.New("bad level " + string(b))
	}
	n, _ := strconv.Atoi(string(b[1:]))
	*l = Level(n)
	return nil
}

type Upper string

func (u Upper) MarshalText() ([]byte, error) { return []byte(strings.ToUpper(string(u))), nil }

type Raw struct{ V string }

func (r *Raw) UnmarshalJSON(b []byte) error { r.V = string(b); return nil }

type M struct {
	C    Celsius
	PC   *Celsius
	L    Level
	PL   *Level
	R    Raw
	Keys map[Upper]int
}

type Inner struct {
	A int    `json:"a"`
	B string `json:"b,omitempty"`
}

type Deep struct {
	A int `json:"a"` // hidden by Inner.A? no: deeper, so Inner's wins
	Z int
}

type Mid struct {
	Deep
}

type T struct {
	Name    string            `json:"name"`
	Count   int               `json:"count,string"`
	Skip    int               `json:"-"`
	Dash    int               `json:"-,"`
	Opt     *int              `json:"opt,omitempty"`
	F       float64
	Tags    []string          `json:"tags"`
	Raw     []byte            `json:"raw"`
	M       map[string]int    `json:"m"`
	I       interface{}       `json:"i"`
	Arr     [2]int8           `json:"arr"`
	U       uint16            `json:"u,omitempty"`
	Flag    bool              `json:"flag,string"`
	Inner
	Mid
	private int
}

// Embedding conflicts: X ties at depth 1 and vanishes, the tagged W wins,
// y and Y are different names, and unexp is an unexported embedded pointer.
type E1 struct {
	X int
	Y int `json:"y"`
	W int
}

type E2 struct {
	X int
	Y int
	W int `json:"W"`
}

type unexp struct{ U int }

type Conflict struct {
	E1
	E2
	*unexp
	V int
}

func q(s string) string { return strconv.Quote(s) }

func line(op, in, out string, err error) {
	e := ""
	if err != nil {
		e = err.Error()
	}
	fmt.Printf("%s\t%s\t%s\t%s\n", op, q(in), q(out), q(e))
}

var syntaxInputs = []string{
	``, ` `, `1`, `-`, `-0`, `-01`, `01`, `1.`, `1.5`, `1e`, `1e+`, `1e+5`, `1E-05`, `.5`, `+1`,
	`tru`, `true`, `truex`, `fals`, `nul`, `nulL`, `"abc`, `"a\qb"`, `"\u12G4"`, `"\u1234"`, "\"a\x01\"",
	`[`, `[1`, `[1,`, `[1,]`, `[1 2]`, `[]`, `[ ]`, `{`, `{"a"`, `{"a":`, `{"a":1`, `{"a":1,`, `{"a" 1}`,
	`{"a":1 "b":2}`, `{1:2}`, `{,}`, `{}`, `{ }`, `1 2`, `1 x`, "\t[1, {\"a\" : [true,false,null]}]\n",
	`"\/\b\f\n\r\t\\\""`, `'a'`, "\x80", `{"a":1}}`, `[1]]`, `"é"`, `nan`, `-x`, `1.x`, `1ex`, `"\`,
	strings.Repeat("[", 10001), strings.Repeat("[", 10000) + strings.Repeat("]", 10000),
	" \"<a&b>\u2028\u2029\" ",
}

func main() {
	for _, in := range syntaxInputs {
		out := ""
		if len(in) > 100 {
			out = fmt.Sprint(len(in))
		}
		line("valid", in, fmt.Sprint(json.Valid([]byte(in))), nil)
		var b bytes.Buffer
		err := json.Compact(&b, []byte(in))
		if len(in) > 100 {
			line("compact_len", in, fmt.Sprint(b.Len()), err)
		} else {
			line("compact", in, b.String(), err)
		}
		b.Reset()
		err = json.Indent(&b, []byte(in), ">", "  ")
		if len(in) > 100 {
			line("indent_len", in, fmt.Sprint(b.Len()), err)
		} else {
			line("indent", in, b.String(), err)
		}
		var v interface{}
		err = json.Unmarshal([]byte(in), &v)
		if se, ok := err.(*json.SyntaxError); ok && len(in) < 100 {
			line("offset", in, fmt.Sprint(se.Offset), nil)
		}
		if err == nil {
			o, merr := json.Marshal(v)
			if len(in) > 100 {
				line("any_len", in, fmt.Sprint(len(o)), merr)
			} else {
				line("any", in, string(o), merr)
			}
		} else {
			line("any", in, out, err)
		}
		_ = out
	}
	var b bytes.Buffer
	json.HTMLEscape(&b, []byte(`{"a":"<x>&\u2028"}`+"\u2028\u2029<"))
	line("htmlescape", `{"a":"<x>&\u2028"}`+"\u2028\u2029<", b.String(), nil)

	// Round trips through interface{}: numbers, strings, escapes, HTML.
	for _, in := range []string{
		`[1, 1.5, -0, 0.000001, 0.0000001, 1e20, 1e21, 123456789012345678, 1e-7, 5e-324, 1.7976931348623157e308]`,
		`1e400`, `[1e400]`, `{"a":-1e999}`,
		`"\u003c\u003e\u0026 <>& \u2028 \u2029 \ud83d\ude00 \ud83d x \udc00 \u00e9 \u0000\u001f\b\f"`,
		"\"\xff\xfe ok \xe2\x82\"",
		`{"b":1,"a":[{"z":null,"y":true}],"c":{}}`,
		`{"a":1,"a":2}`,
		`{"é":1,"e":2,"E":3,"aa":4,"a":5}`,
	} {
		var v interface{}
		err := json.Unmarshal([]byte(in), &v)
		if err != nil {
			line("any", in, "", err)
			continue
		}
		o, err := json.Marshal(v)
		line("any", in, string(o), err)
		d := json.NewDecoder(strings.NewReader(in))
		d.UseNumber()
		var n interface{}
		err = d.Decode(&n)
		o, _ = json.Marshal(n)
		line("any_number", in, string(o), err)
	}

	// Floats by bit pattern, both sizes.
	for _, f := range []float64{0, math.Copysign(0, -1), 1, -1.5, 1e20, 1e21, 1e-6, 9.99e-7, 1e-7, 123456789, 1.0 / 3,
		math.MaxFloat64, math.SmallestNonzeroFloat64, 100, 1e100, 3.4e38, 1e-40, math.NaN(), math.Inf(1), math.Inf(-1)} {
		o, err := json.Marshal(f)
		line("float64", fmt.Sprintf("%016x", math.Float64bits(f)), string(o), err)
		o, err = json.Marshal(float32(f))
		line("float32", fmt.Sprintf("%016x", math.Float64bits(f)), string(o), err)
	}

	// Strings, with and without HTML escaping.
	for _, s := range []string{"plain", "<a href=\"x\">&amp;</a>", "tab\tnl\ncr\r\x00\x1f\x7f", "\u2028\u2029",
		"\xff", "é\u00e9€😀", `back\slash "quote"`} {
		o, err := json.Marshal(s)
		line("string", s, string(o), err)
		var b bytes.Buffer
		e := json.NewEncoder(&b)
		e.SetEscapeHTML(false)
		err = e.Encode(s)
		line("string_nohtml", s, b.String(), err)
	}

	// The struct type T: decoding into a fresh T, then encoding it.
	for _, in := range []string{
		`{}`,
		`{"name":"n","count":"12","F":2.5,"tags":["x","y"],"raw":"aGVsbG8=","m":{"b":2,"a":1},"i":[1,"s",null],"arr":[1,2,3],"u":7,"flag":"true","a":5,"b":"bee","Z":9}`,
		`{"NAME":"upper","f":1,"A":3,"z":4}`,
		`{"name":5}`,
		`{"count":12}`,
		`{"count":"x"}`,
		`{"count":"12x"}`,
		`{"flag":"yes"}`,
		`{"arr":[300]}`,
		`{"u":-1}`,
		`{"u":70000}`,
		`{"m":{"a":"x"}}`,
		`{"tags":"x"}`,
		`{"tags":null,"m":null,"i":null,"opt":null}`,
		`{"opt":3}`,
		`{"raw":"!!"}`,
		`{"raw":"aGVsbG8"}`,
		`{"raw":"aGVsbA=="}`,
		`{"F":"1"}`,
		`{"name":"x","name":"y"}`,
		`{"Skip":1,"-":2,"Dash":3}`,
		`{"private":1}`,
		`{"a":1.5}`,
		`{"i":{"k":[true]}}`,
		`[1]`,
		`"str"`,
		`null`,
		`{"name":"a"} x`,
	} {
		var t T
		err := json.Unmarshal([]byte(in), &t)
		o, _ := json.Marshal(t)
		line("T", in, string(o), err)
		if te, ok := err.(*json.UnmarshalTypeError); ok {
			line("T_offset", in, fmt.Sprint(te.Offset), nil)
		}
		var t2 T
		d := json.NewDecoder(strings.NewReader(in))
		d.DisallowUnknownFields()
		err = d.Decode(&t2)
		o, _ = json.Marshal(t2)
		line("T_strict", in, string(o), err)
	}
	one := 1
	t := T{Name: "<n>", Count: 3, Opt: &one, Tags: []string{}, M: map[string]int{"z": 1, "a": 2}, I: 1.5,
		Inner: Inner{A: 1}, Flag: true}
	o, err := json.Marshal(t)
	line("marshal_T", "", string(o), err)
	o, err = json.MarshalIndent(t, "#", "\t")
	line("marshal_T_indent", "", string(o), err)

	// Maps with integer keys, sorted as text.
	o, err = json.Marshal(map[int]string{10: "a", 9: "b", -1: "c", 100: "d"})
	line("map_int", "", string(o), err)
	o, err = json.Marshal(map[uint8]bool{2: true, 10: false})
	line("map_uint8", "", string(o), err)
	var mi map[int]string
	err = json.Unmarshal([]byte(`{"10":"a","-3":"b"}`), &mi)
	o, _ = json.Marshal(mi)
	line("unmarshal_map_int", `{"10":"a","-3":"b"}`, string(o), err)
	var m8 map[int8]int
	err = json.Unmarshal([]byte(`{"1":1,"300":2,"x":3}`), &m8)
	line("unmarshal_map_int8_offset", "", fmt.Sprint(err.(*json.UnmarshalTypeError).Offset), nil)
	o, _ = json.Marshal(m8)
	line("unmarshal_map_int8", `{"1":1,"300":2,"x":3}`, string(o), err)

	// Errors of Marshal and Unmarshal's argument.
	_, err = json.Marshal(func() {})
	line("marshal_func", "", "", err)
	_, err = json.Marshal(map[bool]int{})
	line("marshal_map_bool", "", "", err)
	_, err = json.Marshal(complex(1, 2))
	line("marshal_complex", "", "", err)
	type Node struct {
		Next *Node
	}
	n := &Node{}
	n.Next = n
	_, err = json.Marshal(n)
	line("marshal_cycle", "", "", err)
	o, err = json.Marshal([]interface{}{nil, []int(nil), map[string]int(nil), []byte(nil), []byte{}, [0]int{}, (*int)(nil)})
	line("marshal_nils", "", string(o), err)
	o, err = json.Marshal(json.Number(""))
	line("marshal_number_empty", "", string(o), err)
	o, err = json.Marshal(json.Number("1x"))
	line("marshal_number_bad", "", string(o), err)
	o, err = json.Marshal(json.RawMessage(`{ "a" : 1 }`))
	line("marshal_raw", "", string(o), err)
	o, err = json.Marshal(json.RawMessage(`{x`))
	line("marshal_raw_bad", "", string(o), err)
	o, err = json.Marshal(json.RawMessage{})
	line("marshal_raw_empty", "", string(o), err)
	var rm struct{ R json.RawMessage }
	err = json.Unmarshal([]byte(`{"R": [1, {"a" : null}] }`), &rm)
	line("unmarshal_raw", `{"R": [1, {"a" : null}] }`, string(rm.R), err)
	err = json.Unmarshal([]byte(`1`), nil)
	line("unmarshal_nil", "1", "", err)
	var x int
	err = json.Unmarshal([]byte(`1`), x)
	line("unmarshal_nonpointer", "1", "", err)
	err = json.Unmarshal([]byte(`1`), (*int)(nil))
	line("unmarshal_nilpointer", "1", "", err)
	err = json.Unmarshal([]byte(`"x"`), &x)
	line("unmarshal_int_string", `"x"`, "", err)
	err = json.Unmarshal([]byte(`{"a":1`), &x)
	line("unmarshal_int_eof", `{"a":1`, "", err)

	// Pointers allocated on the way, and null resetting them.
	var pp **int
	err = json.Unmarshal([]byte(`7`), &pp)
	line("unmarshal_ptrptr", "7", fmt.Sprint(**pp), err)
	err = json.Unmarshal([]byte(`null`), &pp)
	line("unmarshal_ptrptr_null", "null", fmt.Sprint(pp == nil), err)
	// A slice is reset and refilled; an array's rest is zeroed.
	s := []int{9, 9, 9, 9}
	err = json.Unmarshal([]byte(`[1,2]`), &s)
	line("unmarshal_slice_reuse", "[1,2]", fmt.Sprint(s, len(s), cap(s)), err)
	arr := [3]int{9, 9, 9}
	err = json.Unmarshal([]byte(`[1]`), &arr)
	line("unmarshal_array_rest", "[1]", fmt.Sprint(arr), err)
	var es []int
	err = json.Unmarshal([]byte(`[]`), &es)
	line("unmarshal_empty_slice", "[]", fmt.Sprint(es != nil, len(es)), err)
	o, err = json.Marshal(Conflict{E1: E1{1, 2, 3}, E2: E2{4, 5, 6}, V: 7})
	line("conflict_marshal", "", string(o), err)
	var cf Conflict
	err = json.Unmarshal([]byte(`{"X":1,"y":2,"Y":3,"w":4,"U":5,"V":6}`), &cf)
	o, _ = json.Marshal(cf)
	line("conflict_unmarshal", `{"X":1,"y":2,"Y":3,"w":4,"U":5,"V":6}`, string(o), err)

	// Methods: value and pointer receivers, errors, text keys.
	lvl := Level(4)
	mv := M{C: 1.5, L: 3, PL: &lvl, Keys: map[Upper]int{"ab": 1, "c": 2}}
	o, err = json.Marshal(mv)
	line("methods_value", "", string(o), err)
	o, err = json.Marshal(&mv)
	line("methods_pointer", "", string(o), err)
	_, err = json.Marshal(Celsius(-300))
	line("methods_error", "", "", err)
	_, err = json.Marshal(Bad(1))
	line("methods_bad_json", "", "", err)
	for _, in := range []string{
		`{"L":"L7","PL":"L8","R":{"a": [1, 2]},"C":5,"PC":6,"Keys":{"x":1}}`,
		`{"L":"X"}`,
		`{"L":5}`,
		`{"PL":null,"R":null}`,
	} {
		var m M
		err := json.Unmarshal([]byte(in), &m)
		pl, pc := "nil", "nil"
		if m.PL != nil {
			pl = fmt.Sprint(int(*m.PL))
		}
		if m.PC != nil {
			pc = fmt.Sprint(float64(*m.PC))
		}
		line("methods_unmarshal", in, fmt.Sprintf("%v %s %d %s %q %v", float64(m.C), pc, int(m.L), pl, m.R.V, m.Keys), err)
	}

	// The token stream and the value stream of one input.
	stream := ` {"a":[1,"x",true,null,{"b":2}]} [3] 4 x`
	d := json.NewDecoder(strings.NewReader(stream))
	var toks []string
	for {
		t, err := d.Token()
		if err != nil {
			toks = append(toks, "err:"+err.Error())
			break
		}
		switch x := t.(type) {
		case json.Delim:
			toks = append(toks, "D"+x.String()+fmt.Sprint(d.More()))
		default:
			toks = append(toks, fmt.Sprintf("%T:%v", t, t))
		}
	}
	line("tokens", stream, strings.Join(toks, " "), nil)
	for _, in := range []string{`[1 2]`, `{"a" 1}`, `{"a":1 "b":2}`, `{1:2}`, `]`, `[1,]`, `{"a":1,}`, `[1,,2]`, `"x" {`} {
		d := json.NewDecoder(strings.NewReader(in))
		var toks []string
		for {
			t, err := d.Token()
			if err != nil {
				toks = append(toks, "err:"+err.Error())
				break
			}
			switch x := t.(type) {
			case json.Delim:
				toks = append(toks, "D"+x.String()+fmt.Sprint(d.More()))
			default:
				toks = append(toks, fmt.Sprintf("%T:%v", t, t))
			}
		}
		line("tokens", in, strings.Join(toks, " "), nil)
	}
	d = json.NewDecoder(strings.NewReader(stream))
	var vals []string
	for {
		var v interface{}
		err := d.Decode(&v)
		if err != nil {
			vals = append(vals, "err:"+err.Error())
			break
		}
		o, _ := json.Marshal(v)
		b, _ := io.ReadAll(d.Buffered())
		vals = append(vals, fmt.Sprintf("%s@%d+%d", o, d.InputOffset(), len(b)))
	}
	line("values", stream, strings.Join(vals, " "), nil)
	for _, in := range []string{`[1,2`, `{"a":1} {"b"`, ` `, `[1]]`, `{"a" 1}`} {
		d := json.NewDecoder(strings.NewReader(in))
		var vals []string
		for {
			var v interface{}
			err := d.Decode(&v)
			if err != nil {
				vals = append(vals, "err:"+err.Error())
				break
			}
			o, _ := json.Marshal(v)
			vals = append(vals, string(o))
		}
		line("values", in, strings.Join(vals, " "), nil)
	}
	var eb bytes.Buffer
	enc := json.NewEncoder(&eb)
	enc.SetIndent(">", "..")
	enc.Encode(map[string]interface{}{"a": []int{1, 2}, "b": map[string]int{}})
	enc.Encode("<&>")
	line("encoder_indent", "", eb.String(), nil)

	// interface{} holding a pointer is decoded through it.
	var target int
	var iface interface{} = &target
	err = json.Unmarshal([]byte(`42`), &iface)
	line("unmarshal_iface_ptr", "42", fmt.Sprint(target), err)
}
