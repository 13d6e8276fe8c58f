// Random templates, mostly malformed, glued from pieces by a fixed
// generator: every parse error and every output must be Go's.
package main

import (
	"fmt"
	"strings"
	"text/template"
)

var pieces = []string{
	"{{", "}}", "{{- ", " -}}", "{{-", "-}}", " ", " ", "\n", "\t", "text", "é",
	".A", ".S", ".P", ".Name", ".M.a", ".List", ".", "$", "$x", "$i", ":=", "=", ",", "|", "(", ")",
	`"s"`, "`r\n`", "'c'", `'\n'`, "1", "-2", "+3", "0x1F", "1.5", "1e3", "2i", "1+2i", "0b1", "08", "1_0",
	"if", "else", "end", "range", "with", "break", "continue", "nil", "true", "false",
	`define "d"`, `block "b"`, `template "x"`, "print", "len", "index", "not", "and", "printf",
	"/*", "*/", "{{/* c */}}", "@", ":", "\\", "\"", "`",
}

type Data struct {
	A    int
	S    string
	Name string
	List []int
	M    map[string]int
	P    struct{ Name string }
}

// state is a 64-bit linear congruential generator.
var state uint64 = 12345

func next(n int) int {
	state = state*6364136223846793005 + 1442695040888963407
	return int((state >> 33) % uint64(n))
}

func main() {
	data := Data{A: 3, S: "s<", Name: "n", List: []int{1, 2}, M: map[string]int{"a": 1, "b": 2}}
	parsed, failed := 0, 0
	for i := 0; i < 2000; i++ {
		var b strings.Builder
		if i%2 == 0 {
			b.WriteString("{{")
		}
		for n := next(14); n >= 0; n-- {
			b.WriteString(pieces[next(len(pieces))])
		}
		text := b.String()
		t, err := template.New("r").Parse(text)
		if err != nil {
			failed++
			fmt.Printf("%q: %v\n", text, err)
			continue
		}
		parsed++
		var out strings.Builder
		err = t.Execute(&out, data)
		fmt.Printf("%q => %q %v\n", text, out.String(), err)
	}
	fmt.Println(parsed, failed)
}
