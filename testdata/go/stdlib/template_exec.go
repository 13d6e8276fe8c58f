// Templates executed over structs, maps, slices and channels: trimming,
// field and method access, variables and their scopes, range in all its
// forms, break and continue, and every builtin function.
package main

import (
	"errors"
	"fmt"
	"os"
	"strings"
	"text/template"
)

type Server struct {
	Host  string
	Port  int
	TLS   bool
	Tags  []string
	Extra map[string]string
	Up    *Server
}

func (s Server) Addr() string              { return fmt.Sprintf("%s:%d", s.Host, s.Port) }
func (s *Server) URL(scheme string) string { return scheme + "://" + s.Addr() }
func (s Server) Check() (string, error)    { return "", errors.New("unreachable host") }
func (s Server) Count(xs ...string) int    { return len(xs) }

type Level int

func (l Level) String() string { return [...]string{"low", "mid", "high"}[l] }

type Config struct {
	Name     string
	Servers  []Server
	Env      map[string]string
	Ports    map[int]bool
	Weights  map[float64]string
	Flags    map[bool]int
	Levels   []Level
	Level    Level
	Nothing  interface{}
	Any      interface{}
	Events   chan string
	Matrix   [2][3]int
	Ptr      *int
	Fn       func(string) string
	Children []*Config
}

func config() Config {
	n := 42
	ev := make(chan string, 3)
	ev <- "start"
	ev <- "stop"
	close(ev)
	return Config{
		Name: "prod",
		Servers: []Server{
			{Host: "a.example", Port: 80, Tags: []string{"web", "edge"}, Extra: map[string]string{"zone": "eu"}},
			{Host: "b.example", Port: 443, TLS: true, Up: &Server{Host: "gw", Port: 1}},
		},
		Env:      map[string]string{"PATH": "/bin", "HOME": "/root", "EDITOR": "vi"},
		Ports:    map[int]bool{8080: true, 22: false, 443: true},
		Weights:  map[float64]string{2.5: "b", -1: "a", 10: "c"},
		Flags:    map[bool]int{true: 1, false: 0},
		Levels:   []Level{2, 0, 1},
		Level:    1,
		Any:      []int{7, 8},
		Events:   ev,
		Matrix:   [2][3]int{{1, 2, 3}, {4, 5, 6}},
		Ptr:      &n,
		Fn:       strings.ToUpper,
		Children: []*Config{{Name: "child1"}, {Name: "child2"}},
	}
}

var funcs = template.FuncMap{
	"upper":  strings.ToUpper,
	"repeat": strings.Repeat,
	"join":   strings.Join,
	"add":    func(a, b int) int { return a + b },
	"seq": func(n int) []int {
		s := make([]int, n)
		for i := range s {
			s[i] = i
		}
		return s
	},
	"kv": func(kv ...string) map[string]string {
		m := map[string]string{}
		for i := 0; i+1 < len(kv); i += 2 {
			m[kv[i]] = kv[i+1]
		}
		return m
	},
}

var cases = []string{
	// trimming and comments
	"a  {{- .Name -}}  b",
	"[{{- /* gone */ -}}]",
	"x\n  {{- if true}}\n  y\n  {{- end}}\nz",
	"{{3 -}}\n\n{{- 4}} {{- 5 }} {{ 6 -}} !",
	// fields, methods, chains
	"{{.Name}} {{len .Servers}} {{(index .Servers 1).Host}} {{(index .Servers 1).Up.Host}}",
	"{{range .Servers}}{{.Addr}} {{.URL \"https\"}} {{.Count}} {{.Count \"a\" \"b\"}}|{{end}}",
	"{{with index .Servers 0}}{{.Extra.zone}} {{.Extra.none}} {{index .Tags 1}}{{end}}",
	"{{.Level}} {{.Levels}} {{range .Levels}}{{.}},{{end}} {{printf \"%d\" .Level}}",
	"{{.Ptr}} {{.Nothing}} {{.Any}} {{index .Any 1}} {{.Matrix}} {{index .Matrix 1 2}}",
	"{{call .Fn \"call\"}} {{\"piped\" | call .Fn}}",
	"{{.Fn \"shout\"}}",
	"{{range .Children}}{{.Name}} {{end}}",
	// variables
	"{{$n := .Name}}{{range .Servers}}{{$n}}/{{.Host}} {{end}}{{$n = \"changed\"}}{{$n}}",
	"{{$x := 1}}{{if true}}{{$x = 2}}{{$y := 3}}{{$y}}{{end}}{{$x}}",
	"{{with $s := index .Servers 1}}{{$s.Port}} {{$.Name}}{{end}}",
	"{{range $i, $s := .Servers}}{{if $i}}, {{end}}{{$i}}:{{$s.Host}}{{end}}",
	"{{range $s := .Servers}}{{$s.Port}} {{end}}",
	// range over maps (sorted keys), channels, empty things
	"{{range $k, $v := .Env}}{{$k}}={{$v}};{{end}}",
	"{{range $k, $v := .Ports}}{{$k}}:{{$v}} {{end}}",
	"{{range $k, $v := .Weights}}{{$k}}={{$v}} {{end}}{{range $k, $v := .Flags}}{{$k}}{{$v}}{{end}}",
	"{{range .Env}}{{.}} {{end}}",
	"{{range $i, $e := .Events}}{{$i}}{{$e}} {{end}}",
	"{{range .Nothing}}x{{else}}nothing{{end}} {{range .Children}}{{range .Servers}}x{{else}}none {{end}}{{end}}",
	"{{range seq 4}}{{.}}{{end}} {{range $i, $v := seq 3}}{{$i}}{{$v}}{{end}}",
	// break and continue
	"{{range seq 10}}{{if eq . 5}}{{break}}{{end}}{{.}}{{end}}",
	"{{range seq 6}}{{if eq (len (printf \"%d\" .)) 1}}{{if lt . 3}}{{continue}}{{end}}{{end}}{{.}}{{end}}",
	"{{range $k, $v := .Env}}{{if eq $k \"HOME\"}}{{break}}{{end}}{{$k}}{{end}}",
	"{{range seq 3}}{{range seq 3}}{{if eq . 1}}{{break}}{{end}}{{.}}{{end}}|{{end}}",
	// if, else if, with
	"{{if .Nothing}}a{{else if .Any}}b{{else}}c{{end}} {{if not .Servers}}none{{else}}some{{end}}",
	"{{with .Nothing}}x{{else}}no{{end}} {{with .Env.HOME}}{{.}}{{end}} {{with .Ptr}}{{.}}{{end}}",
	"{{if and .Name (gt (len .Servers) 1)}}many{{end}} {{if or .Nothing .Name}}either{{end}}",
	"{{and 1 0 \"x\"}} {{and 1 2}} {{or 0 \"\" 3}} {{or 0 false}} {{not .Nothing}}",
	// builtins
	"{{len .Name}} {{len .Env}} {{len .Events}} {{len .Matrix}}",
	"{{index .Env \"HOME\"}} {{index .Env \"NONE\"}}|{{index .Ports 22}} {{index .Ports 9}}",
	"{{slice .Name 1}} {{slice .Name 1 3}} {{slice .Levels 1}} {{len (slice (seq 5) 1 2 4)}}",
	"{{print 1 2 \"a\" \"b\" 3.5}} {{println \"x\" 1}}{{printf \"%05.2f|%-4s|%q|%v\" 3.14159 \"ab\" \"q\" .Levels}}",
	"{{html \"<a href='x'>&\\\"\"}} {{js \"it's <b> \\\"q\\\" =\"}} {{urlquery \"a b&c=d/é\"}}",
	"{{\"<\" | html}} {{printf \"%s\" \"x\" | urlquery}} {{html 1 \"<\" 2}}",
	"{{eq 1 1}} {{eq 1 2 3 1}} {{eq \"a\" \"b\"}} {{ne 1 2}} {{lt 1 2}} {{le 2 2}} {{gt 2.5 1.5}} {{ge \"a\" \"b\"}}",
	"{{eq .Level 1}} {{lt .Level 2}} {{eq .Nothing nil}} {{eq .Ptr nil}}",
	"{{upper .Name}} {{repeat \"ab\" 3}} {{join (index .Servers 0).Tags \"+\"}} {{add 2 3 | add 4}}",
	"{{$m := kv \"b\" \"2\" \"a\" \"1\"}}{{range $k, $v := $m}}{{$k}}{{$v}}{{end}} {{$m.a}}",
	// literals
	"{{1}} {{-2}} {{1.5}} {{1e3}} {{0x1F}} {{0o17}} {{0b101}} {{'a'}} {{1_000}} {{1+2i}} {{2i}}",
	"{{printf \"%T %T %T %T %T\" 1 1.0 'x' 1i \"s\"}} {{`raw {{ }}`}} {{\"esc\\t\\u00e9\"}} {{true}} {{false}}",
}

func main() {
	for _, text := range cases {
		t, err := template.New("case").Funcs(funcs).Parse(text)
		if err != nil {
			fmt.Printf("%q\n  parse error: %v\n", text, err)
			continue
		}
		var b strings.Builder
		err = t.Execute(&b, config())
		fmt.Printf("%q\n  => %q\n", text, b.String())
		if err != nil {
			fmt.Printf("  error: %v\n", err)
		}
	}
	// A pointer as data reaches pointer methods; Execute writes straight to the writer.
	c := config()
	t := template.Must(template.New("ptr").Parse("{{(index .Servers 0).URL \"http\"}} {{.Name}}\n"))
	if err := t.Execute(os.Stdout, &c); err != nil {
		fmt.Println(err)
	}
}
