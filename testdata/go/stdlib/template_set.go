// Template sets: define, template and block (with overrides through Clone),
// Lookup, Templates, New on a template, Delims, Funcs, AddParseTree,
// ParseFiles and ParseGlob, ExecuteTemplate, and the parse trees themselves.
package main

import (
	"errors"
	"fmt"
	"os"
	"path/filepath"
	"reflect"
	"sort"
	"strings"
	"sync"
	"text/template"
	"text/template/parse"
)

const base = `{{define "page"}}<{{template "title" .}}>{{block "body" .}}default body for {{.Name}}{{end}}</>{{end}}` +
	`{{define "title"}}{{.Name | printf "%q"}}{{end}}`

type Job struct {
	Name  string
	Steps []string
	Env   map[string]string
}

// limitWriter fails once n bytes are written.
type limitWriter struct {
	n   int
	buf strings.Builder
}

func (w *limitWriter) Write(p []byte) (int, error) {
	if w.buf.Len()+len(p) > w.n {
		return 0, errors.New("disk full")
	}
	return w.buf.Write(p)
}

func names(ts []*template.Template) string {
	var n []string
	for _, t := range ts {
		n = append(n, t.Name())
	}
	sort.Strings(n)
	return strings.Join(n, ",")
}

func exec(t *template.Template, name string, data interface{}) {
	var b strings.Builder
	err := t.ExecuteTemplate(&b, name, data)
	fmt.Printf("%s: %q", name, b.String())
	if err != nil {
		fmt.Printf(" error: %v", err)
	}
	fmt.Println()
}

func main() {
	job := Job{Name: "deploy", Steps: []string{"build", "push", "roll"}, Env: map[string]string{"B": "2", "A": "1"}}

	// Blocks and overrides: each clone redefines "body" without touching the base.
	root := template.Must(template.New("root").Parse(base))
	exec(root, "page", job)
	over := template.Must(template.Must(root.Clone()).Parse(`{{define "body"}}{{range $i, $s := .Steps}}{{if $i}};{{end}}{{$s}}{{end}}{{end}}`))
	exec(over, "page", job)
	exec(root, "page", job)
	fmt.Println(names(root.Templates()), "|", names(over.Templates()))
	fmt.Println(root.Lookup("title") != nil, root.Lookup("nope") == nil, root.Name())

	// New on a template shares the set; it joins it once parsed.
	sub := root.New("steps")
	fmt.Println(root.Lookup("steps") == nil)
	template.Must(sub.Parse(`{{range .Steps}}- {{.}}{{"\n"}}{{end}}`))
	exec(root, "steps", job)
	exec(sub, "title", job)
	exec(root, "missing", job)

	// Recursion through the set and dot passed to templates.
	tree := template.Must(template.New("tree").Parse(
		`{{define "node"}}{{.Name}}{{if .Kids}}({{range $i, $k := .Kids}}{{if $i}} {{end}}{{template "node" $k}}{{end}}){{end}}{{end}}{{template "node" .}}`))
	type Node struct {
		Name string
		Kids []Node
	}
	exec(tree, "tree", Node{"a", []Node{{"b", nil}, {"c", []Node{{"d", nil}}}}})

	// Delims, and Funcs added before parsing.
	d := template.Must(template.New("conf").Delims("[[", "]]").Funcs(template.FuncMap{
		"quote": func(s string) string { return `"` + s + `"` },
	}).Parse("name = [[ .Name | quote ]]\n[[- range $k, $v := .Env ]]\n[[ $k ]] = [[ $v ]][[ end ]]\n{{not an action}}\n"))
	exec(d, "conf", job)

	// Redefinition through a later Parse replaces the body.
	r := template.Must(template.New("r").Parse("one"))
	template.Must(r.Parse("two"))
	exec(r, "r", nil)
	template.Must(r.Parse("{{/* only a comment */}}  "))
	exec(r, "r", nil)

	// AddParseTree with a tree from the parse package.
	trees, err := parse.Parse("extra", "extra {{.Name}} {{upper .Name}}", "", "", map[string]interface{}{"upper": strings.ToUpper})
	fmt.Println(err, len(trees))
	add := template.New("host").Funcs(template.FuncMap{"upper": strings.ToUpper})
	if _, err := add.AddParseTree("extra", trees["extra"]); err != nil {
		fmt.Println(err)
	}
	exec(add, "extra", job)
	fmt.Printf("%q\n", trees["extra"].Root.String())
	cp := trees["extra"].Copy()
	fmt.Println(cp.Name, cp.Root.String() == trees["extra"].Root.String(), parse.IsEmptyTree(cp.Root))
	fmt.Println(template.Must(template.New("s").Parse(`{{if .A}}x{{else if .B}}y{{else}}z{{end}}{{range $i, $e := .L}}{{$e}}{{end}}{{with $x := 1}}{{$x}}{{end}}{{template "s" .}}{{(.F).G}} {{"q" | printf "%s"}}`)).Tree.Root.String())

	// ParseFiles and ParseGlob name templates after the files.
	dir, err := os.MkdirTemp("", "tmpl")
	if err != nil {
		panic(err)
	}
	defer os.RemoveAll(dir)
	files := map[string]string{
		"main.tmpl":   `main: {{template "part.tmpl" .}} {{template "shared" .}}`,
		"part.tmpl":   `part({{.Name}})`,
		"shared.tmpl": `{{define "shared"}}shared({{len .Steps}}){{end}}`,
		"other.txt":   `not matched`,
	}
	for name, text := range files {
		if err := os.WriteFile(filepath.Join(dir, name), []byte(text), 0o644); err != nil {
			panic(err)
		}
	}
	g, err := template.ParseGlob(filepath.Join(dir, "*.tmpl"))
	if err != nil {
		panic(err)
	}
	fmt.Println(g.Name(), names(g.Templates()))
	exec(g, "main.tmpl", job)
	f, err := template.ParseFiles(filepath.Join(dir, "part.tmpl"), filepath.Join(dir, "main.tmpl"), filepath.Join(dir, "shared.tmpl"))
	fmt.Println(err, f.Name())
	exec(f, "main.tmpl", job)
	_, err = template.ParseGlob(filepath.Join(dir, "*.none"))
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", 1))
	_, err = template.ParseFiles()
	fmt.Println(err)
	_, err = template.ParseFiles(filepath.Join(dir, "absent.tmpl"))
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", 1))
	m, err := template.New("m").ParseFiles(filepath.Join(dir, "part.tmpl"))
	fmt.Println(err, m.Name(), names(m.Templates()))

	// A failing writer's error comes back unwrapped; output so far stays.
	lw := &limitWriter{n: 12}
	err = template.Must(template.New("w").Parse("{{range .Steps}}{{.}}, {{end}}")).Execute(lw, job)
	fmt.Printf("%q %v %T\n", lw.buf.String(), err, err)

	// reflect.Value data is used as it is; templates run concurrently.
	exec(root, "title", reflect.ValueOf(job))
	var wg sync.WaitGroup
	results := make([]string, 8)
	for i := range results {
		wg.Add(1)
		go func(i int) {
			defer wg.Done()
			var b strings.Builder
			if err := over.ExecuteTemplate(&b, "page", Job{Name: fmt.Sprint("j", i), Steps: []string{"s"}}); err != nil {
				results[i] = err.Error()
				return
			}
			results[i] = b.String()
		}(i)
	}
	wg.Wait()
	fmt.Println(strings.Join(results, " "))

	// A rendered configuration file.
	cfg := template.Must(template.New("cfg").Parse(`# {{.Name}}
{{- range $i, $s := .Steps}}
step{{$i}}: {{$s}}
{{- end}}
{{with .Env}}env:{{range $k, $v := .}}
  {{$k}}: {{printf "%q" $v}}{{end}}{{end}}
`))
	if err := cfg.Execute(os.Stdout, job); err != nil {
		fmt.Println(err)
	}
}
