package template_test

import (
	"math/rand"
	"strings"
	"testing"
	realtmpl "text/template"

	"gosrctest/text/template"
	"gosrctest/text/template/parse"
	realparse "text/template/parse"
)

// pieces are glued at random into templates, mostly malformed, so that
// the lexer's and parser's error paths and positions get compared too.
var pieces = []string{
	"{{", "}}", "{{- ", " -}}", "{{-", "-}}", " ", " ", "\n", "\t", "text", "é",
	".A", ".S", ".P", ".Name", ".M.a", ".List", ".", "$", "$x", "$i", ":=", "=", ",", "|", "(", ")",
	`"s"`, "`r\n`", "'c'", `'\n'`, "1", "-2", "+3", "0x1F", "1.5", "1e3", "2i", "1+2i", "0b1", "08", "1_0",
	"if", "else", "end", "range", "with", "break", "continue", "nil", "true", "false",
	`define "d"`, `block "b"`, `template "x"`, "print", "len", "index", "not", "and", "printf",
	"/*", "*/", "{{/* c */}}", "@", ":", "\\", "\"", "`",
}

func randomText(rng *rand.Rand) string {
	var b strings.Builder
	for n := rng.Intn(14); n >= 0; n-- {
		b.WriteString(pieces[rng.Intn(len(pieces))])
	}
	return b.String()
}

// plain holds no pointers, so that printing it is the same in both runs.
type plain struct {
	A    int
	S    string
	Name string
	List []int
	M    map[string]int
	P    struct{ Name string }
}

func plainData() plain {
	return plain{A: 3, S: "s<", Name: "n", List: []int{1, 2}, M: map[string]int{"a": 1, "b": 2}}
}

func TestRandomAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(7))
	for i := 0; i < 30000; i++ {
		text := randomText(rng)
		mine, real := newPair("r")
		got := render(func(s string) error { _, err := mine.Parse(s); return err },
			func(b *strings.Builder) error { return mine.Execute(b, plainData()) }, text)
		want := render(func(s string) error { _, err := real.Parse(s); return err },
			func(b *strings.Builder) error { return real.Execute(b, plainData()) }, text)
		if got != want {
			t.Fatalf("%q:\n got %q\nwant %q", text, got, want)
		}
	}
}

// TestTreesAgainstReal compares the parse trees as text, with comments kept,
// and the delimiters changed.
func TestTreesAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(8))
	for i := 0; i < 20000; i++ {
		text := randomText(rng)
		left, right := "", ""
		if i%3 == 0 {
			left, right = "<<", ">>"
			text = strings.NewReplacer("{{", "<<", "}}", ">>").Replace(text)
		}
		fm := map[string]interface{}{"print": 1, "len": 1, "index": 1, "not": 1, "and": 1, "printf": 1}
		mt := parse.New("t")
		mt.Mode = parse.ParseComments
		rt := realparse.New("t")
		rt.Mode = realparse.ParseComments
		gotSet, wantSet := map[string]*parse.Tree{}, map[string]*realparse.Tree{}
		_, gerr := mt.Parse(text, left, right, gotSet, fm)
		_, werr := rt.Parse(text, left, right, wantSet, fm)
		if (gerr == nil) != (werr == nil) || gerr != nil && gerr.Error() != werr.Error() {
			t.Fatalf("%q: error %v, want %v", text, gerr, werr)
		}
		if gerr != nil {
			continue
		}
		if len(gotSet) != len(wantSet) {
			t.Fatalf("%q: %d trees, want %d", text, len(gotSet), len(wantSet))
		}
		for name, w := range wantSet {
			g := gotSet[name]
			if g == nil || g.Root.String() != w.Root.String() || parse.IsEmptyTree(g.Root) != realparse.IsEmptyTree(w.Root) {
				t.Fatalf("%q: tree %q differs", text, name)
			}
			if g.Copy().Root.String() != w.Root.String() {
				t.Fatalf("%q: copy of %q differs", text, name)
			}
		}
	}
}

var _ = realtmpl.New
var _ = template.New
