// gen_golden prints to_go_golden.txt: YAML documents decoded by yaml.v3
// into interface{} (dumped with their Go types) and into the struct Y
// (shown as encoding/json writes it), with the error texts. Each line is
// tab-separated strconv.Quote fields: op, input, result, error. Run with
// Go 1.19 in GOPATH mode with Debian's golang-gopkg-yaml.v3-dev:
//
//	GOPATH=/usr/share/gocode GO111MODULE=off go run gen_golden.go > to_go_golden.txt
package main

import (
	"encoding/json"
	"errors"
	"fmt"
	"sort"
	"strconv"
	"strings"
	"time"

	"gopkg.in/yaml.v3"
)

type Sub struct {
	X int `yaml:"x"`
}

type Y struct {
	Name  string
	Count int `yaml:"count"`
	Ratio float64
	On    bool
	Tags  []string
	M     map[string]int
	D     time.Duration
	P     *Sub
	Sub   `yaml:",inline"`
	Skip  int `yaml:"-"`
	U     uint8
	Arr   [2]int
	Any   interface{}
	F32   float32
	Keys  map[int]string
}

// Types with methods and a yaml.Node field; to_go_test.cpp's hooks give
// their descriptors the same behaviour.
type Level int

func (l *Level) UnmarshalText(b []byte) error {
	if len(b) < 2 || b[0] != 'L' {
		return errors.New("bad level " + string(b))
	}
	n, _ := strconv.Atoi(string(b[1:]))
	*l = Level(n)
	return nil
}

type Pair struct{ A, B int }

func (p *Pair) UnmarshalYAML(n *yaml.Node) error {
	if n.Kind != yaml.ScalarNode {
		return &yaml.TypeError{Errors: []string{fmt.Sprintf("line %d: pair wants a scalar", n.Line)}}
	}
	parts := strings.Split(n.Value, ",")
	if len(parts) != 2 {
		return errors.New("bad pair " + n.Value)
	}
	p.A, _ = strconv.Atoi(parts[0])
	p.B, _ = strconv.Atoi(parts[1])
	return nil
}

type TT struct {
	T time.Time
	I interface{}
}

type H struct {
	L  Level
	PL *Level
	P  Pair
	N  yaml.Node
	Ls []Level
}

func dump(v interface{}) string {
	switch x := v.(type) {
	case nil:
		return "nil"
	case int:
		return fmt.Sprintf("int(%d)", x)
	case uint64:
		return fmt.Sprintf("uint64(%d)", x)
	case float64:
		return "float64(" + strconv.FormatFloat(x, 'g', -1, 64) + ")"
	case string:
		return "string(" + strconv.Quote(x) + ")"
	case bool:
		return fmt.Sprintf("bool(%v)", x)
	case []interface{}:
		var parts []string
		for _, e := range x {
			parts = append(parts, dump(e))
		}
		return "[" + strings.Join(parts, ",") + "]"
	case map[string]interface{}:
		var parts []string
		for k, e := range x {
			parts = append(parts, strconv.Quote(k)+":"+dump(e))
		}
		sort.Strings(parts)
		return "{" + strings.Join(parts, ",") + "}"
	case map[interface{}]interface{}:
		var parts []string
		for k, e := range x {
			parts = append(parts, dump(k)+":"+dump(e))
		}
		sort.Strings(parts)
		return "M{" + strings.Join(parts, ",") + "}"
	}
	return fmt.Sprintf("?%T", v)
}

func line(op, in, out string, err error) {
	e := ""
	if err != nil {
		e = err.Error()
	}
	fmt.Printf("%s\t%s\t%s\t%s\n", op, strconv.Quote(in), strconv.Quote(out), strconv.Quote(e))
}

func main() {
	for _, in := range []string{
		"a: 1\nb: [x, 2.5, true, ~]\n",
		"1: a\ntrue: b\n",
		"- 0x1F\n- 0o17\n- 017\n- 1_000\n- +12\n- 1.0\n- -.5\n- .inf\n- 9223372036854775808\n- 99999999999999999999\n",
		"- yes\n- no\n- on\n- 'true'\n- \"1\"\n- !!str 12\n- 1m30s\n- 1:30\n- !!binary aGVsbG8=\n",
		"base: &b {x: 1, y: 2}\nderived:\n  <<: *b\n  y: 3\n",
		"a:\n  b:\n    c: [1, [2, {d: e}]]\n",
		"{}",
		"[]",
		"~",
		"plain text",
		"{~: x}",
	} {
		var v interface{}
		err := yaml.Unmarshal([]byte(in), &v)
		line("any", in, dump(v), err)
	}
	for _, in := range []string{
		"name: n\ncount: 3\nratio: 1.5\non: yes\ntags: [a, b]\nm: {a: 1}\nd: 1m30s\np: {x: 7}\nx: 9\nskip: 4\nu: 200\narr: [1, 2]\nany: {k: [1]}\nf32: 0.1\nkeys: {1: one, 2: two}\n",
		"count: x\n",
		"count: 1.9\nu: 300\non: maybe\nratio: abc\n",
		"tags: x\nm: [1]\nname: [a]\n",
		"tags: [a, [b], c]\n",
		"d: 90\n",
		"d: 1h2m3.5s\n",
		"p: ~\ntags: ~\nname: ~\n",
		"name: 123\nratio: 2\n",
		"Name: upper\nCOUNT: 5\n",
		"arr: [1, 2, 3]\n",
		"keys: {x: 1}\n",
		"unknown: 1\nname: k\n",
		"count: 99999999999999999999\n",
		"name: a very long string value here\ncount: a very long string value here\n",
		"[1, 2]\n",
		"m: {a: x, b: 2}\n",
	} {
		var y Y
		err := yaml.Unmarshal([]byte(in), &y)
		o, jerr := json.Marshal(y)
		if jerr != nil {
			panic(jerr)
		}
		line("Y", in, string(o), err)
		var y2 Y
		d := yaml.NewDecoder(strings.NewReader(in))
		d.KnownFields(true)
		err = d.Decode(&y2)
		o, _ = json.Marshal(y2)
		line("Y_known", in, string(o), err)
	}
	for _, in := range []string{
		"l: L3\npl: L4\np: 1,2\nn: hello\nls: [L1, L2]\n",
		"l: X\n",
		"p: [1]\nl: L5\n",
		"p: 1\n",
		"l: ~\npl: ~\np: ~\n",
		"n: [a, b]\n",
	} {
		var h H
		err := yaml.Unmarshal([]byte(in), &h)
		pl := "nil"
		if h.PL != nil {
			pl = fmt.Sprint(int(*h.PL))
		}
		line("H", in, fmt.Sprintf("%d %s %d,%d %d:%d:%s %v", h.L, pl, h.P.A, h.P.B, h.N.Line, h.N.Kind, h.N.Value, h.Ls), err)
	}
	for _, in := range []string{
		"t: 2024-01-02T03:04:05Z\ni: 2024-01-02\n",
		"t: \"2024-01-02\"\n",
		"t: 5\n",
	} {
		var tt TT
		err := yaml.Unmarshal([]byte(in), &tt)
		line("TT", in, fmt.Sprintf("%s %T", tt.T.Format(time.RFC3339Nano), tt.I), err)
	}
}
