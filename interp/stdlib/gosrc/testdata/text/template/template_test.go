package template_test

import (
	"errors"
	"fmt"
	"strings"
	"testing"
	realtmpl "text/template"

	"gosrctest/text/template"
)

type inner struct {
	Name string
	Tags []string
	Nums map[string]int
}

type data struct {
	A       int
	S       string
	F       float64
	B       bool
	P       *inner
	NilP    *inner
	I       interface{}
	Empty   interface{}
	List    []int
	Strs    []string
	M       map[string]int
	IntKeys map[int]string
	Nested  map[string]map[string]string
	Ch      chan int
	Fn      func(int) int
	Err     error
	U       uint8
	priv    int
}

func (d data) Method(x int) int            { return d.A + x }
func (d data) Fail() (string, error)       { return "", errors.New("boom") }
func (d data) Ok() (string, error)         { return "fine", nil }
func (d *data) PtrMethod() string          { return "ptr:" + d.S }
func (d data) Variadic(xs ...int) int      { return len(xs) }
func (d data) Panics() string              { panic("oops") }
func (d data) Pair(a string, b int) string { return fmt.Sprint(a, b) }
func (i *inner) Greet(s string) string     { return "hi " + s + " from " + i.Name }

type stringer int

func (s stringer) String() string { return fmt.Sprintf("S(%d)", int(s)) }

func makeData() *data {
	ch := make(chan int, 3)
	ch <- 1
	ch <- 2
	close(ch)
	return &data{
		A: 7, S: "hello <world> & 'you'", F: 2.5, B: true,
		P:       &inner{Name: "in", Tags: []string{"x", "y"}, Nums: map[string]int{"b": 2, "a": 1}},
		I:       stringer(3),
		List:    []int{3, 1, 2},
		Strs:    []string{"a", "b", "c", "d"},
		M:       map[string]int{"z": 26, "a": 1, "m": 13},
		IntKeys: map[int]string{10: "ten", -1: "minus", 3: "three"},
		Nested:  map[string]map[string]string{"x": {"y": "xy"}},
		Ch:      ch,
		Fn:      func(x int) int { return x * 2 },
		Err:     errors.New("an error"),
		U:       200,
		priv:    1,
	}
}

var funcs = map[string]interface{}{
	"upper": strings.ToUpper,
	"join":  strings.Join,
	"add":   func(a, b int) int { return a + b },
	"fail":  func() (int, error) { return 0, errors.New("func failed") },
	"seq": func(n int) []int {
		s := make([]int, n)
		for i := range s {
			s[i] = i
		}
		return s
	},
}

// cases are templates run with both libraries on makeData(); outputs and
// error texts must agree.
var cases = []string{
	// text, trimming, comments
	"plain text",
	"a {{- .A -}} b",
	"a  {{- .A}}  b {{.A -}}\n\n c",
	"{{/* comment */}}x{{- /* trimmed */ -}}  y",
	"{{- /* c */}}",
	"{{3 -}} {{- 4}}",
	"{{.A}}{{.S}}{{.F}}{{.B}}",
	// fields, methods, chains
	"{{.P.Name}} {{.P.Tags}} {{.P.Nums}}",
	"{{.NilP}}",
	"{{.NilP.Name}}",
	"{{.Missing}}",
	"{{.A.B}}",
	"{{.priv}}",
	"{{.Method 3}} {{.Method .A}}",
	"{{.Method}}",
	"{{.Method 1 2}}",
	"{{.Fail}}",
	"{{.Ok}}",
	"{{.PtrMethod}}",
	"{{.Variadic}} {{.Variadic 1 2 3}}",
	"{{.Panics}}",
	"{{.Pair \"a\" 1}} {{1 | .Pair \"b\"}}",
	"{{.P.Greet \"bob\"}}",
	"{{(.P).Name}} {{(index .Strs 1)}}",
	"{{.I}} {{.Empty}} {{.Err}}",
	"{{.M.a}} {{.M.missing}} {{.Nested.x.y}}",
	"{{.A 1}}",
	"{{.Fn 3}}",
	"{{call .Fn 3}}",
	"{{call .Fn}}",
	"{{call .A}}",
	"{{call nil}}",
	// literals
	"{{1}} {{-1}} {{1.5}} {{1e3}} {{0x1F}} {{0o17}} {{0b101}} {{'a'}} {{1_000}} {{0x1p4}}",
	"{{1+2i}} {{2i}} {{\"q\\t\"}} {{`raw\\n`}} {{true}} {{false}}",
	"{{printf \"%T %T %T %T\" 1 1.0 'x' 1i}}",
	"{{99999999999999999999}}",
	"{{0x8000000000000000}}",
	"{{nil}}",
	"{{1 2}}",
	"{{print 1.0e400}}",
	// variables
	"{{$x := 1}}{{$x}}{{$x = 2}}{{$x}}",
	"{{$x := .A}}{{if true}}{{$x = 5}}{{$y := 6}}{{end}}{{$x}}",
	"{{$.A}}{{$.S}}{{with .P}}{{$.A}}{{.Name}}{{end}}",
	"{{$x}}",
	"{{$x = 1}}",
	"{{with $x := .P}}{{$x.Name}}{{end}}",
	"{{range $i, $e := .List}}{{$i}}={{$e}},{{end}}",
	"{{range $e := .List}}{{$e}}{{end}}",
	"{{range $i, $e, $f := .List}}{{end}}",
	"{{range $i, 3 := .List}}{{end}}",
	"{{$a, $b := 1}}",
	"{{range .List}}{{$x := .}}{{end}}{{$x}}",
	// control flow
	"{{if .B}}yes{{else}}no{{end}} {{if .A | not}}a{{else if .B}}b{{else}}c{{end}}",
	"{{if .Empty}}x{{else if eq .A 7}}seven{{end}}",
	"{{with .P}}{{.Name}}{{else}}none{{end}} {{with .NilP}}x{{else}}none{{end}}",
	"{{if .Fn}}f{{end}}{{if .Ch}}c{{end}}{{if .M}}m{{end}}{{if .List}}l{{end}}{{if .S}}s{{end}}{{if 0.0}}z{{end}}",
	"{{range .List}}{{.}}{{else}}empty{{end}} {{range .NilP}}{{end}}",
	"{{range .Strs}}{{if eq . \"c\"}}{{break}}{{end}}{{.}}{{end}}",
	"{{range .Strs}}{{if eq . \"b\"}}{{continue}}{{end}}{{.}}{{end}}",
	"{{range .M}}{{.}} {{end}}|{{range $k, $v := .M}}{{$k}}{{$v}}{{end}}",
	"{{range $k, $v := .IntKeys}}{{$k}}:{{$v}} {{end}}",
	"{{range .Ch}}{{.}}{{end}}",
	"{{range .A}}{{end}}",
	"{{range .Strs}}{{break}}{{else}}e{{end}}",
	"{{range seq 0}}x{{else}}none{{end}}{{range seq 3}}{{.}}{{end}}",
	"{{break}}",
	"{{if true}}{{continue}}{{end}}",
	"{{with .S}}{{.}}{{end}}",
	"{{if}}{{end}}",
	"{{if .A}}",
	"{{end}}",
	"{{else}}",
	"{{if .A}}{{else}}{{else}}{{end}}",
	"{{range .List}}{{else if .A}}{{end}}",
	"{{with .A}}{{end}}{{.A}}{{with}}",
	// define, template, block
	`{{define "t"}}T({{.}}){{end}}{{template "t" .A}}{{template "t"}}`,
	`{{template "nope"}}`,
	`{{block "b" .S}}[{{.}}]{{end}}`,
	`{{define "a"}}x{{end}}{{define "a"}}y{{end}}`,
	`{{define "r"}}{{if .}}{{.}}{{template "r" (slice . 1)}}{{end}}{{end}}{{template "r" "abc"}}`,
	`{{define}}`,
	`{{define "x" 3}}{{end}}`,
	`{{template .A}}`,
	`{{define "x"}}{{else}}{{end}}`,
	// builtins
	"{{and 1 0 2}} {{and 1 2}} {{or 0 \"\" 3}} {{or 0 false}} {{not 0}} {{not .S}}",
	"{{and .A .NilP.Name}}",
	"{{or .A .NilP.Name}}",
	"{{len .S}} {{len .List}} {{len .M}} {{len .P.Tags}}",
	"{{len .A}}",
	"{{len .NilP}}",
	"{{index .List 1}} {{index .M \"m\"}} {{index .M \"zz\"}} {{index .Nested \"x\" \"y\"}} {{index .S 0}}",
	"{{index .List 3}}",
	"{{index .List 5}}",
	"{{index .List -1}}",
	"{{index .A 1}}",
	"{{index nil 1}}",
	"{{index .List \"x\"}}",
	"{{index .M 1}}",
	"{{slice .Strs 1 3}} {{slice .S 2}} {{slice .Strs}} {{slice .Strs 1 2 3}}",
	"{{slice .S 1 2 3}}",
	"{{slice .Strs 3 1}}",
	"{{slice .Strs 9}}",
	"{{print 1 2 \"a\" \"b\" 3}} {{println 1 2}}{{printf \"%05.1f|%q\" 3.14159 \"x\"}}",
	"{{printf \"%d\" \"x\"}}",
	"{{html .S}} {{js .S}} {{urlquery .S}} {{html 1 \"<\"}} {{js \"\\u2028\\x01 é\"}}",
	"{{.S | html | printf \"%s!\"}} {{\"x\" | printf \"%s%s\" \"y\"}}",
	"{{eq 1 1}} {{eq 1 2 3 1}} {{eq .U 200}} {{eq \"a\" \"a\"}} {{ne 1 2}} {{lt 1 2}} {{le 2 2}} {{gt 1.5 2.5}} {{ge \"b\" \"a\"}}",
	"{{eq .A \"x\"}}",
	"{{lt true false}}",
	"{{eq 1}}",
	"{{lt .U -1}} {{gt .U -1}} {{eq -1 .U}}",
	"{{eq .NilP nil}} {{eq .Empty nil}} {{eq .P .P}}",
	"{{eq .List .List}}",
	"{{upper .S}} {{join .Strs \"-\"}} {{add 1 2}} {{.A | add 1}}",
	"{{fail}}",
	"{{nofunc}}",
	"{{add 1}}",
	"{{add 1 \"x\"}}",
	"{{add 1 2.5}}",
	"{{add nil 1}}",
	"{{upper 3}}",
	"{{join .List \",\"}}",
	// pipelines and parentheses
	"{{.A | printf \"%d-%d\" 1}} {{(add 1 2) | add 3}} {{printf \"%v\" (len .S)}}",
	"{{.A | 3}}",
	"{{(1).X}}",
	"{{(.P).Name}} {{(.P.Greet \"x\")}}",
	"{{nil.X}}",
	"{{(nil).X}}",
	"{{.A | .S}}",
	// lexer and parser errors
	"{{.A",
	"{{.A\n\n",
	"{{\"unterminated}}",
	"{{`raw",
	"{{'a}}",
	"{{'ab'}}",
	"{{/* unclosed",
	"{{/* c */ x}}",
	"{{.A)}}",
	"{{(.A}}",
	"{{.A @}}",
	"{{.A:}}",
	"{{3x}}",
	"{{.A.}}",
	"{{.A&}}",
	"{{$x := }}",
	"{{print 1,2}}",
	"{{|}}",
	"{{if .A}}x",
	"{{range}}{{end}}",
	"{{with .A}}{{else}}x",
	"{{1-2}}",
	"line1\nline2 {{.A}}\n{{.Missing}}",
	"{{define \"x\"}}\n\n{{.Missing}}{{end}}{{template \"x\" .}}",
	"{{.S | printf \"%s %% %d\"}}",
	"{{.Missing.Deeper.AndAVeryLongNameIndeed}}",
}

func newPair(name string) (*template.Template, *realtmpl.Template) {
	return template.New(name).Funcs(template.FuncMap(funcs)), realtmpl.New(name).Funcs(realtmpl.FuncMap(funcs))
}

func render(parse func(string) error, exec func(*strings.Builder) error, text string) string {
	if err := parse(text); err != nil {
		return "parse error: " + err.Error()
	}
	var b strings.Builder
	err := exec(&b)
	if err != nil {
		return b.String() + " | exec error: " + err.Error()
	}
	return b.String()
}

func TestAgainstReal(t *testing.T) {
	for _, text := range cases {
		mine, real := newPair("x")
		got := render(func(s string) error { _, err := mine.Parse(s); return err },
			func(b *strings.Builder) error { return mine.Execute(b, makeData()) }, text)
		want := render(func(s string) error { _, err := real.Parse(s); return err },
			func(b *strings.Builder) error { return real.Execute(b, makeData()) }, text)
		if got != want {
			t.Errorf("%q:\n got %q\nwant %q", text, got, want)
		}
	}
}

// TestMissingKey runs map lookups under each missingkey option.
func TestMissingKey(t *testing.T) {
	texts := []string{"{{.a}} {{.b}}", "{{.a.x}}", "{{index . \"b\"}}"}
	for _, opt := range []string{"missingkey=default", "missingkey=invalid", "missingkey=zero", "missingkey=error"} {
		for _, text := range texts {
			for _, d := range []interface{}{map[string]int{"a": 1}, map[string]interface{}{"a": nil}, nil} {
				mine, real := newPair("mk")
				mine.Option(opt)
				real.Option(opt)
				got := render(func(s string) error { _, err := mine.Parse(s); return err },
					func(b *strings.Builder) error { return mine.Execute(b, d) }, text)
				want := render(func(s string) error { _, err := real.Parse(s); return err },
					func(b *strings.Builder) error { return real.Execute(b, d) }, text)
				if got != want {
					t.Errorf("%s %q %#v:\n got %q\nwant %q", opt, text, d, got, want)
				}
			}
		}
	}
}

func catchPanic(f func()) (msg string) {
	defer func() {
		if r := recover(); r != nil {
			msg = fmt.Sprint(r)
		}
	}()
	f()
	return ""
}

// TestSetOperations covers the set: redefinition, Lookup, Clone, AddParseTree,
// Delims, ExecuteTemplate and the panics of Funcs and Option.
func TestSetOperations(t *testing.T) {
	check := func(what, got, want string) {
		t.Helper()
		if got != want {
			t.Errorf("%s: got %q want %q", what, got, want)
		}
	}
	run := func(tm *template.Template, name string) string {
		var b strings.Builder
		if err := tm.ExecuteTemplate(&b, name, 5); err != nil {
			return "error: " + err.Error()
		}
		return b.String()
	}
	root := template.Must(template.New("root").Parse(`{{define "a"}}A{{.}}{{end}}root{{template "a" .}}`))
	check("root", run(root, "root"), "rootA5")
	check("a", run(root, "a"), "A5")
	check("missing", run(root, "zz"), `error: template: no template "zz" associated with template "root"`)
	clone := template.Must(root.Clone())
	template.Must(clone.Parse(`{{define "a"}}B{{.}}{{end}}`))
	check("clone redefined", run(clone, "root"), "rootB5")
	check("original kept", run(root, "root"), "rootA5")
	template.Must(root.Parse(`{{define "a"}}   {{end}}`))
	check("empty does not replace", run(root, "a"), "A5")
	if root.Lookup("a") == nil || root.Lookup("zz") != nil || len(root.Templates()) != 2 {
		t.Errorf("Lookup/Templates wrong: %v", root.Templates())
	}
	check("defined", template.New("q").DefinedTemplates(), "")
	one := template.Must(template.New("one").Parse("x"))
	check("defined one", one.DefinedTemplates(), `; defined templates are: "one"`)
	unparsed := template.New("u")
	check("unparsed", run(unparsed, "u"), `error: template: no template "u" associated with template "u"`)
	var b strings.Builder
	err := unparsed.Execute(&b, nil)
	check("unparsed exec", fmt.Sprint(err), `template: u: "u" is an incomplete or empty template`)
	nt := root.New("other")
	if _, err := root.AddParseTree("other", root.Lookup("a").Tree); err != nil || nt.Lookup("other") == nil {
		t.Errorf("AddParseTree: %v", err)
	}
	check("added", run(root, "other"), "A5")
	d := template.Must(template.New("d").Delims("<<", ">>").Parse("<<.>> {{.}} <<- 1 ->> !"))
	check("delims", run(d, "d"), "5 {{.}}1!")
	check("bad name", catchPanic(func() { template.New("f").Funcs(template.FuncMap{"a-b": strings.ToUpper}) }), `function name "a-b" is not a valid identifier`)
	check("not func", catchPanic(func() { template.New("f").Funcs(template.FuncMap{"x": 3}) }), "value for x not a function")
	check("results", catchPanic(func() { template.New("f").Funcs(template.FuncMap{"x": func() {}}) }), `can't install method/function "x" with 0 results`)
	check("option", catchPanic(func() { template.New("f").Option("missingkey=bogus") }), "unrecognized option: missingkey=bogus")
	check("option empty", catchPanic(func() { template.New("f").Option("") }), "empty option string")
	// An ExecError unwraps to the error of a failing function.
	base := errors.New("base")
	ft := template.Must(template.New("e").Funcs(template.FuncMap{"f": func() (int, error) { return 0, base }}).Parse("{{f}}"))
	err = ft.Execute(&b, nil)
	var ee template.ExecError
	if !errors.As(err, &ee) || ee.Name != "e" || !errors.Is(err, base) {
		t.Errorf("ExecError: %#v", err)
	}
	// break and continue are ordinary functions when the map defines them.
	bt := template.Must(template.New("b").Funcs(template.FuncMap{"break": func() string { return "B" }}).Parse("{{break}}"))
	check("break func", run(bt, "b"), "B")
}

func TestEscapers(t *testing.T) {
	inputs := []string{"", "plain", "<a href='x'>\"&\"</a>", "\x00\x01\x1f=\\é\u2028\U0001F600\xff", "a b+c/d?e=f&g"}
	for _, in := range inputs {
		if got, want := template.HTMLEscapeString(in), realtmpl.HTMLEscapeString(in); got != want {
			t.Errorf("HTMLEscapeString(%q) = %q want %q", in, got, want)
		}
		if got, want := template.JSEscapeString(in), realtmpl.JSEscapeString(in); got != want {
			t.Errorf("JSEscapeString(%q) = %q want %q", in, got, want)
		}
		if got, want := template.URLQueryEscaper(in, 1), realtmpl.URLQueryEscaper(in, 1); got != want {
			t.Errorf("URLQueryEscaper(%q) = %q want %q", in, got, want)
		}
	}
	for _, v := range []interface{}{nil, 0, "", []int{}, struct{}{}, (*int)(nil), map[int]int{1: 1}, func() {}} {
		g1, g2 := template.IsTrue(v)
		w1, w2 := realtmpl.IsTrue(v)
		if g1 != w1 || g2 != w2 {
			t.Errorf("IsTrue(%#v) = %v %v want %v %v", v, g1, g2, w1, w2)
		}
	}
}
