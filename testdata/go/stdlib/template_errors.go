// Parse and execution errors of text/template with Go's texts: lexer
// errors, misplaced keywords, undefined names, bad arguments, missing keys
// under each missingkey option, failing methods and functions.
package main

import (
	"errors"
	"fmt"
	"strings"
	"text/template"
)

type Base struct{ ID int }

func (b *Base) Ident() string { return fmt.Sprint("id", b.ID) }

type Item struct {
	*Base
	Name  string
	Price float64
	Next  *Item
	Props map[string]int
	hide  int
}

func (i Item) Fail() (string, error)  { return "", errors.New("lookup failed") }
func (i Item) Twice(n int) int        { return 2 * n }
func (i Item) Boom() string           { panic("exploded") }
func (i Item) Three() (int, int, int) { return 1, 2, 3 }

var funcs = template.FuncMap{
	"bad":  func() (int, error) { return 0, errors.New("bad thing") },
	"one":  func(s string) string { return s },
	"many": func(n int, ss ...string) int { return n + len(ss) },
}

var parseCases = []string{
	"{{.Name",
	"line one\n{{.Name\n\n",
	"{{\"open}}",
	"{{`open",
	"{{'x}}",
	"{{'xy'}}",
	"{{/* open",
	"{{/* c */ .Name}}",
	"{{.Name)}}",
	"{{(.Name}}",
	"{{.Name @}}",
	"{{.Name:}}",
	"{{3x}}",
	"{{.Name.}}",
	"{{$x := }}",
	"{{print 1,2}}",
	"{{|}}",
	"{{if .Name}}open",
	"{{if}}{{end}}",
	"{{end}}",
	"{{else}}",
	"{{if 1}}{{else}}{{else}}{{end}}",
	"{{range .Props}}{{else if 1}}{{end}}",
	"{{break}}",
	"{{continue}}",
	"{{range .Props}}{{break 1}}{{end}}",
	"{{$undefined}}",
	"{{range .Props}}{{$k := 1}}{{end}}{{$k}}",
	"{{range $a, $b, $c := .Props}}{{end}}",
	"{{$a, $b := 1}}",
	"{{nofunc 1}}",
	"{{1 | 2}}",
	"{{(1).Field}}",
	"{{99999999999999999999}}",
	"{{0b11+2i}}",
	"{{1e400}}",
	"{{'\\q'}}",
	"{{define \"a\"}}x{{end}}{{define \"a\"}}y{{end}}",
	"{{define}}",
	"{{define \"a\" 1}}{{end}}",
	"{{template .Name}}",
	"{{block \"b\"}}{{end}}",
	"{{with .Name}}{{else}}",
}

var execCases = []string{
	"{{.Missing}}",
	"{{.Name.Inner}}",
	"{{.hide}}",
	"{{.Next.Name}}",
	"{{.Name 1}}",
	"{{.Props.x 1}}",
	"{{.Twice}}",
	"{{.Twice 1 2}}",
	"{{.Twice \"x\"}}",
	"{{.Twice 1.5}}",
	"{{.Twice nil}}",
	"{{.Fail}}",
	"before {{.Boom}} after",
	"{{.Three}}",
	"{{bad}}",
	"{{one}}",
	"{{one 1}}",
	"{{many}}",
	"{{many 1 2}}",
	"{{template \"nowhere\"}}",
	"{{nil}}",
	"{{1 2}}",
	"{{.Name | .Price}}",
	"{{index .Name 10}}",
	"{{index .Price 0}}",
	"{{index .Props 1}}",
	"{{slice .Name 3 1}}",
	"{{len .Price}}",
	"{{lt .Name 1}}",
	"{{eq .Props .Props}}",
	"{{lt true false}}",
	"{{call .Name}}",
	"{{range .Price}}{{end}}",
	"{{if .Twice}}{{end}}",
	"{{printf \"%d %s\" .Name}}",
	"x\n\n  {{.Missing}}",
	"{{define \"sub\"}}\n{{.Missing}}{{end}}{{template \"sub\" .}}",
	"{{.Props.Deep.Deeper}}",
	"{{.ID}}",
	"{{.Base}}",
}

func run(t *template.Template, data interface{}) string {
	var b strings.Builder
	err := t.Execute(&b, data)
	if err != nil {
		return fmt.Sprintf("%q error: %v", b.String(), err)
	}
	return fmt.Sprintf("%q", b.String())
}

func main() {
	item := Item{Name: "lamp", Price: 9.5, Props: map[string]int{"w": 40}}
	fmt.Println("== parse")
	for _, text := range parseCases {
		_, err := template.New("p").Funcs(funcs).Parse(text)
		fmt.Printf("%q: %v\n", text, err)
	}
	fmt.Println("== exec")
	for _, text := range execCases {
		t, err := template.New("e").Funcs(funcs).Parse(text)
		if err != nil {
			fmt.Printf("%q: parse error %v\n", text, err)
			continue
		}
		fmt.Printf("%q: %s\n", text, run(t, item))
	}
	fmt.Println("== embedded")
	withBase := item
	withBase.Base = &Base{ID: 9}
	t := template.Must(template.New("b").Parse("{{.ID}} {{.Ident}} {{.Base.ID}}"))
	fmt.Println(run(t, withBase), run(t, &withBase))
	fmt.Println("== missingkey")
	data := []interface{}{
		map[string]int{"a": 1},
		map[string]interface{}{"a": nil},
		nil,
		(*Item)(nil),
	}
	for _, opt := range []string{"missingkey=default", "missingkey=zero", "missingkey=error"} {
		for _, text := range []string{"{{.a}} {{.b}}", "{{.b.c}}", "{{index . \"b\"}}"} {
			for _, d := range data {
				t := template.Must(template.New("m").Option(opt).Parse(text))
				fmt.Printf("%s %q %T: %s\n", opt, text, d, run(t, d))
			}
		}
	}
	fmt.Println("== wrapping")
	t = template.Must(template.New("w").Funcs(funcs).Parse("{{bad}}"))
	err := t.Execute(&strings.Builder{}, nil)
	var ee template.ExecError
	fmt.Println(errors.As(err, &ee), ee.Name, errors.Unwrap(errors.Unwrap(err)))
}
