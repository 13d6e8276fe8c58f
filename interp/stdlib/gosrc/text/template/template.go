// Package template renders text from templates and data, with Go 1.19's
// syntax, semantics and error texts.
//
// template.go holds the Template type and its set: templates made from one
// another by New, Parse and Funcs share a common part (the name table, the
// function maps and the options), so that {{template "x"}} finds any of them.
package template

import (
	"fmt"
	"reflect"
	"strings"
	"sync"
	"text/template/parse"
)

// common is the part shared by every template of a set.
type common struct {
	tmpl       map[string]*Template // the set's templates by name
	muTmpl     sync.RWMutex
	option     option
	muFuncs    sync.RWMutex
	parseFuncs FuncMap                  // the names the parser accepts
	execFuncs  map[string]reflect.Value // the same functions, ready to call
}

// Template is a parsed template; the zero value is ready for Parse.
type Template struct {
	name string
	*parse.Tree
	*common
	leftDelim  string
	rightDelim string
}

// FuncMap maps names to the functions templates may call. A function
// returns one result, or two of which the second is an error.
type FuncMap map[string]any

// New makes an empty template, the first of a new set.
func New(name string) *Template {
	t := &Template{name: name}
	t.init()
	return t
}

// Name returns the template's name.
func (t *Template) Name() string { return t.name }

// New makes a template of the same set, with t's delimiters. It is not
// part of the set until it is parsed.
func (t *Template) New(name string) *Template {
	t.init()
	return &Template{name: name, common: t.common, leftDelim: t.leftDelim, rightDelim: t.rightDelim}
}

func (t *Template) init() {
	if t.common == nil {
		c := new(common)
		c.tmpl = make(map[string]*Template)
		c.parseFuncs = make(FuncMap)
		c.execFuncs = make(map[string]reflect.Value)
		t.common = c
	}
}

// Clone copies the template and its set; the copies share the parse trees,
// so later Parse calls on either side do not affect the other.
func (t *Template) Clone() (*Template, error) {
	nt := t.copy(nil)
	nt.init()
	if t.common == nil {
		return nt, nil
	}
	t.muTmpl.RLock()
	defer t.muTmpl.RUnlock()
	for k, v := range t.tmpl {
		if k == t.name {
			nt.tmpl[t.name] = nt
			continue
		}
		nt.tmpl[k] = v.copy(nt.common)
	}
	t.muFuncs.RLock()
	defer t.muFuncs.RUnlock()
	for k, v := range t.parseFuncs {
		nt.parseFuncs[k] = v
	}
	for k, v := range t.execFuncs {
		nt.execFuncs[k] = v
	}
	return nt, nil
}

func (t *Template) copy(c *common) *Template {
	return &Template{name: t.name, Tree: t.Tree, common: c, leftDelim: t.leftDelim, rightDelim: t.rightDelim}
}

// AddParseTree associates tree with the template called name in t's set,
// making that template if needed.
func (t *Template) AddParseTree(name string, tree *parse.Tree) (*Template, error) {
	t.init()
	t.muTmpl.Lock()
	defer t.muTmpl.Unlock()
	nt := t
	if name != t.name {
		nt = t.New(name)
	}
	if t.associate(nt, tree) || nt.Tree == nil {
		nt.Tree = tree
	}
	return nt, nil
}

// associate enters nt in the set unless that would replace a template with
// a body by an empty one; it reports whether it did.
func (t *Template) associate(nt *Template, tree *parse.Tree) bool {
	if nt.common != t.common {
		panic("internal error: associate not common")
	}
	if old := t.tmpl[nt.name]; old != nil && parse.IsEmptyTree(tree.Root) && old.Tree != nil {
		return false
	}
	t.tmpl[nt.name] = nt
	return true
}

// Templates returns the templates of t's set, in no particular order.
func (t *Template) Templates() []*Template {
	if t.common == nil {
		return nil
	}
	t.muTmpl.RLock()
	defer t.muTmpl.RUnlock()
	m := make([]*Template, 0, len(t.tmpl))
	for _, v := range t.tmpl {
		m = append(m, v)
	}
	return m
}

// Delims sets the action delimiters for later Parse calls; empty means
// the default {{ or }}.
func (t *Template) Delims(left, right string) *Template {
	t.init()
	t.leftDelim = left
	t.rightDelim = right
	return t
}

// Funcs adds the functions of funcMap to the set's function map. It
// panics on a name that is not an identifier or a value that is not a
// usable function.
func (t *Template) Funcs(funcMap FuncMap) *Template {
	t.init()
	t.muFuncs.Lock()
	defer t.muFuncs.Unlock()
	addValueFuncs(t.execFuncs, funcMap)
	for k, v := range funcMap {
		t.parseFuncs[k] = v
	}
	return t
}

// Lookup returns the template of t's set called name, or nil.
func (t *Template) Lookup(name string) *Template {
	if t.common == nil {
		return nil
	}
	t.muTmpl.RLock()
	defer t.muTmpl.RUnlock()
	return t.tmpl[name]
}

// Parse parses text as the body of t; {{define}} and {{block}} in it add
// or redefine templates of the set.
func (t *Template) Parse(text string) (*Template, error) {
	t.init()
	t.muFuncs.RLock()
	trees, err := parse.Parse(t.name, text, t.leftDelim, t.rightDelim, t.parseFuncs, builtins())
	t.muFuncs.RUnlock()
	if err != nil {
		return nil, err
	}
	for name, tree := range trees {
		if _, err := t.AddParseTree(name, tree); err != nil {
			return nil, err
		}
	}
	return t, nil
}

// DefinedTemplates lists the set's templates with a body, for error messages.
func (t *Template) DefinedTemplates() string {
	if t.common == nil {
		return ""
	}
	var b strings.Builder
	t.muTmpl.RLock()
	defer t.muTmpl.RUnlock()
	for name, tmpl := range t.tmpl {
		if tmpl.Tree == nil || tmpl.Root == nil {
			continue
		}
		if b.Len() == 0 {
			b.WriteString("; defined templates are: ")
		} else {
			b.WriteString(", ")
		}
		fmt.Fprintf(&b, "%q", name)
	}
	return b.String()
}

// missingKeyAction is what a map lookup of an absent key gives.
type missingKeyAction int

const (
	mapInvalid   missingKeyAction = iota // "<no value>"
	mapZeroValue                         // the element type's zero value
	mapError                             // an execution error
)

type option struct {
	missingKey missingKeyAction
}

// Option sets options of the set: "missingkey=default" (or "invalid"),
// "missingkey=zero", "missingkey=error". It panics on anything else.
func (t *Template) Option(opt ...string) *Template {
	t.init()
	for _, s := range opt {
		t.setOption(s)
	}
	return t
}

func (t *Template) setOption(opt string) {
	if opt == "" {
		panic("empty option string")
	}
	if key, value, ok := strings.Cut(opt, "="); ok && key == "missingkey" {
		switch value {
		case "invalid", "default":
			t.option.missingKey = mapInvalid
			return
		case "zero":
			t.option.missingKey = mapZeroValue
			return
		case "error":
			t.option.missingKey = mapError
			return
		}
	}
	panic("unrecognized option: " + opt)
}
