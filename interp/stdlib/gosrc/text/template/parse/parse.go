// parse.go: the recursive-descent parser. A Tree reads items from the lexer
// and builds its ListNode; {{define}} and {{block}} start trees of their own
// on the same lexer, all collected in one tree set. Errors unwind the parse
// by panicking with an error that Parse recovers.
package parse

import (
	"bytes"
	"fmt"
	"runtime"
	"strconv"
	"strings"
)

// Tree is the parsed form of one named template.
type Tree struct {
	Name      string // the template this tree defines
	ParseName string // the template whose text held it; errors name it
	Root      *ListNode
	Mode      Mode
	text      string // the text parsed, for ErrorContext
	// Set only while parsing:
	funcs      []map[string]any
	lex        *lexer
	vars       []string // variables in scope, innermost last
	treeSet    map[string]*Tree
	actionLine int // line of the {{ of the action being read, 0 outside one
	rangeDepth int
}

// Mode holds flags that change how a tree is parsed.
type Mode uint

const (
	ParseComments Mode = 1 << iota // keep comments as CommentNodes
	SkipFuncCheck                  // accept function names without checking they exist
)

// Copy returns a copy of the tree; the parse state is not copied.
func (t *Tree) Copy() *Tree {
	if t == nil {
		return nil
	}
	return &Tree{Name: t.Name, ParseName: t.ParseName, Root: t.Root.CopyList(), text: t.text}
}

// Parse parses text as the template name and returns the trees it
// defines, keyed by name. The function maps only answer whether a name is
// a function.
func Parse(name, text, leftDelim, rightDelim string, funcs ...map[string]any) (map[string]*Tree, error) {
	treeSet := make(map[string]*Tree)
	t := New(name)
	t.text = text
	_, err := t.Parse(text, leftDelim, rightDelim, treeSet, funcs...)
	return treeSet, err
}

// New makes an empty tree; funcs are the names its parse will accept.
func New(name string, funcs ...map[string]any) *Tree {
	return &Tree{Name: name, funcs: funcs}
}

// ErrorContext returns "name:line:col" for the node (col counting bytes
// from 0) and the node's text.
func (t *Tree) ErrorContext(n Node) (location, context string) {
	pos := int(n.Position())
	tree := n.tree()
	if tree == nil {
		tree = t
	}
	text := tree.text
	if pos > len(text) {
		pos = len(text)
	}
	text = text[:pos]
	col := strings.LastIndex(text, "\n")
	if col < 0 {
		col = pos
	} else {
		col = pos - (col + 1)
	}
	line := 1 + strings.Count(text, "\n")
	return fmt.Sprintf("%s:%d:%d", tree.ParseName, line, col), n.String()
}

// parseError is the panic value that carries a parse error to Parse.
type parseError struct{ err error }

func (t *Tree) errorf(format string, args ...any) {
	t.Root = nil
	line := 1
	if t.lex != nil {
		line = t.lex.lastLine()
	}
	format = fmt.Sprintf("template: %s:%d: %s", t.ParseName, line, format)
	panic(parseError{fmt.Errorf(format, args...)})
}

func (t *Tree) error(err error) { t.errorf("%s", err) }

// expect consumes the next non-space item, which must be of the given kind.
func (t *Tree) expect(expected itemType, context string) item {
	token := t.nextNonSpace()
	if token.typ != expected {
		t.unexpected(token, context)
	}
	return token
}

func (t *Tree) expectOneOf(expected1, expected2 itemType, context string) item {
	token := t.nextNonSpace()
	if token.typ != expected1 && token.typ != expected2 {
		t.unexpected(token, context)
	}
	return token
}

// unexpected reports a wrong item; a lexer error inside an action that
// began on an earlier line names where it began.
func (t *Tree) unexpected(token item, context string) {
	if token.typ == itemError {
		extra := ""
		if t.actionLine != 0 && t.actionLine != token.line {
			extra = fmt.Sprintf(" in action started at %s:%d", t.ParseName, t.actionLine)
			if strings.HasSuffix(token.val, " action") {
				extra = extra[len(" in action"):]
			}
		}
		t.errorf("%s%s", token, extra)
	}
	t.errorf("unexpected %s in %s", token, context)
}

// recover turns a parse panic into the returned error; other panics go on.
func (t *Tree) recover(errp *error) {
	e := recover()
	if e == nil {
		return
	}
	if _, ok := e.(runtime.Error); ok {
		panic(e)
	}
	pe, ok := e.(parseError)
	if !ok {
		panic(e)
	}
	if t != nil {
		t.stopParse()
	}
	*errp = pe.err
}

func (t *Tree) startParse(funcs []map[string]any, lex *lexer, treeSet map[string]*Tree) {
	t.Root = nil
	t.lex = lex
	t.vars = []string{"$"}
	t.funcs = funcs
	t.treeSet = treeSet
}

func (t *Tree) stopParse() {
	t.lex = nil
	t.vars = nil
	t.funcs = nil
	t.treeSet = nil
}

// Parse parses the template text into t (and the trees its definitions
// make into treeSet).
func (t *Tree) Parse(text, leftDelim, rightDelim string, treeSet map[string]*Tree, funcs ...map[string]any) (tree *Tree, err error) {
	defer t.recover(&err)
	t.ParseName = t.Name
	t.funcs = funcs
	lexer := lex(text, leftDelim, rightDelim, t.Mode&ParseComments != 0, !t.hasFunction("break"), !t.hasFunction("continue"))
	t.startParse(funcs, lexer, treeSet)
	t.text = text
	t.parse()
	t.add()
	t.stopParse()
	return t, nil
}

// add puts the tree in the tree set: an empty tree never replaces a
// non-empty one, and two non-empty trees of one name are an error.
func (t *Tree) add() {
	tree := t.treeSet[t.Name]
	if tree == nil || IsEmptyTree(tree.Root) {
		t.treeSet[t.Name] = t
		return
	}
	if !IsEmptyTree(t.Root) {
		t.errorf("template: multiple definition of template %q", t.Name)
	}
}

// IsEmptyTree reports whether the node holds nothing but white space and comments.
func IsEmptyTree(n Node) bool {
	switch n := n.(type) {
	case nil:
		return true
	case *ActionNode, *IfNode, *RangeNode, *TemplateNode, *WithNode:
		return false
	case *CommentNode:
		return true
	case *ListNode:
		for _, node := range n.Nodes {
			if !IsEmptyTree(node) {
				return false
			}
		}
		return true
	case *TextNode:
		return len(bytes.TrimSpace(n.Text)) == 0
	default:
		panic("unknown node: " + n.String())
	}
}

func (t *Tree) hasFunction(name string) bool {
	for _, m := range t.funcs {
		if m != nil && m[name] != nil {
			return true
		}
	}
	return false
}

func (t *Tree) popVars(n int) { t.vars = t.vars[:n] }

// Token access. The lexer holds every item, so backing up is moving its
// cursor.

func (t *Tree) next() item { return t.lex.next() }

func (t *Tree) backup() { t.lex.cursor-- }

func (t *Tree) peek() item {
	it := t.lex.next()
	t.lex.cursor--
	return it
}

func (t *Tree) nextNonSpace() item {
	for {
		if it := t.next(); it.typ != itemSpace {
			return it
		}
	}
}

func (t *Tree) peekNonSpace() item {
	it := t.nextNonSpace()
	t.backup()
	return it
}

// parse reads the top level:
//
//	template := (text | action | define)* EOF
func (t *Tree) parse() {
	t.Root = t.newList(t.peek().pos)
	for t.peek().typ != itemEOF {
		if t.peek().typ == itemLeftDelim {
			mark := t.lex.cursor
			t.next()
			if t.nextNonSpace().typ == itemDefine {
				def := New("definition")
				def.text = t.text
				def.Mode = t.Mode
				def.ParseName = t.ParseName
				def.startParse(t.funcs, t.lex, t.treeSet)
				def.parseDefinition()
				continue
			}
			t.lex.cursor = mark
		}
		switch n := t.textOrAction(); n.Type() {
		case nodeEnd, nodeElse:
			t.errorf("unexpected %s", n)
		default:
			t.Root.append(n)
		}
	}
}

// parseDefinition reads a definition after {{define:
//
//	define := "name" }} itemList {{end}}
func (t *Tree) parseDefinition() {
	const context = "define clause"
	name := t.expectOneOf(itemString, itemRawString, context)
	var err error
	t.Name, err = strconv.Unquote(name.val)
	if err != nil {
		t.error(err)
	}
	t.expect(itemRightDelim, context)
	var end Node
	t.Root, end = t.itemList()
	if end.Type() != nodeEnd {
		t.errorf("unexpected %s in %s", end, context)
	}
	t.add()
	t.stopParse()
}

// itemList reads nodes up to an {{end}} or {{else}}, which it returns too:
//
//	itemList := textOrAction* (end | else)
func (t *Tree) itemList() (list *ListNode, next Node) {
	list = t.newList(t.peekNonSpace().pos)
	for t.peekNonSpace().typ != itemEOF {
		n := t.textOrAction()
		if n.Type() == nodeEnd || n.Type() == nodeElse {
			return list, n
		}
		list.append(n)
	}
	t.errorf("unexpected EOF")
	return
}

// textOrAction reads text, a comment, or an action.
func (t *Tree) textOrAction() Node {
	switch token := t.nextNonSpace(); token.typ {
	case itemText:
		return t.newText(token.pos, token.val)
	case itemLeftDelim:
		t.actionLine = token.line
		defer func() { t.actionLine = 0 }()
		return t.action()
	case itemComment:
		return t.newComment(token.pos, token.val)
	default:
		t.unexpected(token, "input")
	}
	return nil
}

// action reads what follows {{: a control keyword's clause, or a pipeline.
func (t *Tree) action() Node {
	switch token := t.nextNonSpace(); token.typ {
	case itemBlock:
		return t.blockControl()
	case itemBreak:
		return t.breakControl(token.pos, token.line)
	case itemContinue:
		return t.continueControl(token.pos, token.line)
	case itemElse:
		return t.elseControl()
	case itemEnd:
		return t.endControl()
	case itemIf:
		return t.ifControl()
	case itemRange:
		return t.rangeControl()
	case itemTemplate:
		return t.templateControl()
	case itemWith:
		return t.withControl()
	}
	t.backup()
	token := t.peek()
	return t.newAction(token.pos, token.line, t.pipeline("command", itemRightDelim))
}

func (t *Tree) breakControl(pos Pos, line int) Node {
	if token := t.nextNonSpace(); token.typ != itemRightDelim {
		t.unexpected(token, "{{break}}")
	}
	if t.rangeDepth == 0 {
		t.errorf("{{break}} outside {{range}}")
	}
	return t.newBreak(pos, line)
}

func (t *Tree) continueControl(pos Pos, line int) Node {
	if token := t.nextNonSpace(); token.typ != itemRightDelim {
		t.unexpected(token, "{{continue}}")
	}
	if t.rangeDepth == 0 {
		t.errorf("{{continue}} outside {{range}}")
	}
	return t.newContinue(pos, line)
}

// pipeline reads
//
//	pipeline := declarations? command ('|' command)*
//	declarations := $x (':=' | '=') | $i ',' $e (':=' | '=')   (two only in range)
func (t *Tree) pipeline(context string, end itemType) (pipe *PipeNode) {
	token := t.peekNonSpace()
	pipe = t.newPipeline(token.pos, token.line, nil)
decls:
	if v := t.peekNonSpace(); v.typ == itemVariable {
		mark := t.lex.cursor
		t.next()
		afterVar := t.peek()
		next := t.peekNonSpace()
		switch {
		case next.typ == itemAssign, next.typ == itemDeclare:
			pipe.IsAssign = next.typ == itemAssign
			t.nextNonSpace()
			pipe.Decl = append(pipe.Decl, t.newVariable(v.pos, v.val))
			t.vars = append(t.vars, v.val)
		case next.typ == itemChar && next.val == ",":
			t.nextNonSpace()
			pipe.Decl = append(pipe.Decl, t.newVariable(v.pos, v.val))
			t.vars = append(t.vars, v.val)
			if context == "range" && len(pipe.Decl) < 2 {
				switch t.peekNonSpace().typ {
				case itemVariable, itemRightDelim, itemRightParen:
					goto decls
				default:
					t.errorf("range can only initialize variables")
				}
			}
			t.errorf("too many declarations in %s", context)
		case afterVar.typ == itemSpace:
			t.lex.cursor = mark
		default:
			t.lex.cursor = mark
		}
	}
	for {
		switch token := t.nextNonSpace(); token.typ {
		case end:
			t.checkPipeline(pipe, context)
			return pipe
		case itemBool, itemCharConstant, itemComplex, itemDot, itemField, itemIdentifier,
			itemNumber, itemNil, itemRawString, itemString, itemVariable, itemLeftParen:
			t.backup()
			pipe.append(t.command())
		default:
			t.unexpected(token, context)
		}
	}
}

// checkPipeline rejects an empty pipeline and constants after the first stage.
func (t *Tree) checkPipeline(pipe *PipeNode, context string) {
	if len(pipe.Cmds) == 0 {
		t.errorf("missing value for %s", context)
	}
	for i, c := range pipe.Cmds[1:] {
		switch c.Args[0].Type() {
		case NodeBool, NodeDot, NodeNil, NodeNumber, NodeString:
			t.errorf("non executable command in pipeline stage %d", i+2)
		}
	}
}

// parseControl reads the rest of an if, range or with:
//
//	pipeline }} itemList ({{else}} itemList)? {{end}}
//
// with {{else if ...}} allowed after an if.
func (t *Tree) parseControl(allowElseIf bool, context string) (pos Pos, line int, pipe *PipeNode, list, elseList *ListNode) {
	defer t.popVars(len(t.vars))
	pipe = t.pipeline(context, itemRightDelim)
	if context == "range" {
		t.rangeDepth++
	}
	var next Node
	list, next = t.itemList()
	if context == "range" {
		t.rangeDepth--
	}
	switch next.Type() {
	case nodeEnd:
	case nodeElse:
		if allowElseIf && t.peek().typ == itemIf {
			// {{else if x}} is {{else}}{{if x}}...{{end}}{{end}} with a
			// single end: the nested if consumes it.
			t.next()
			elseList = t.newList(next.Position())
			elseList.append(t.ifControl())
			break
		}
		elseList, next = t.itemList()
		if next.Type() != nodeEnd {
			t.errorf("expected end; found %s", next)
		}
	}
	return pipe.Position(), pipe.Line, pipe, list, elseList
}

func (t *Tree) ifControl() Node { return t.newIf(t.parseControl(true, "if")) }

func (t *Tree) rangeControl() Node { return t.newRange(t.parseControl(false, "range")) }

func (t *Tree) withControl() Node { return t.newWith(t.parseControl(false, "with")) }

func (t *Tree) endControl() Node { return t.newEnd(t.expect(itemRightDelim, "end").pos) }

// elseControl reads {{else}}; before "if" it leaves the if for parseControl.
func (t *Tree) elseControl() Node {
	if peek := t.peekNonSpace(); peek.typ == itemIf {
		return t.newElse(peek.pos, peek.line)
	}
	token := t.expect(itemRightDelim, "else")
	return t.newElse(token.pos, token.line)
}

// blockControl reads {{block "name" pipeline}} body {{end}}: it defines the
// template and executes it in place.
func (t *Tree) blockControl() Node {
	const context = "block clause"
	token := t.nextNonSpace()
	name := t.parseTemplateName(token, context)
	pipe := t.pipeline(context, itemRightDelim)

	block := New(name)
	block.text = t.text
	block.Mode = t.Mode
	block.ParseName = t.ParseName
	block.startParse(t.funcs, t.lex, t.treeSet)
	var end Node
	block.Root, end = block.itemList()
	if end.Type() != nodeEnd {
		t.errorf("unexpected %s in %s", end, context)
	}
	block.add()
	block.stopParse()
	return t.newTemplate(token.pos, token.line, name, pipe)
}

// templateControl reads {{template "name" pipeline?}}.
func (t *Tree) templateControl() Node {
	const context = "template clause"
	token := t.nextNonSpace()
	name := t.parseTemplateName(token, context)
	var pipe *PipeNode
	if t.nextNonSpace().typ != itemRightDelim {
		t.backup()
		pipe = t.pipeline(context, itemRightDelim)
	}
	return t.newTemplate(token.pos, token.line, name, pipe)
}

func (t *Tree) parseTemplateName(token item, context string) (name string) {
	switch token.typ {
	case itemString, itemRawString:
		s, err := strconv.Unquote(token.val)
		if err != nil {
			t.error(err)
		}
		name = s
	default:
		t.unexpected(token, context)
	}
	return
}

// command reads operands separated by spaces up to '|', ')' or }}:
//
//	command := operand (space operand)*
func (t *Tree) command() *CommandNode {
	cmd := t.newCommand(t.peekNonSpace().pos)
	for {
		t.peekNonSpace()
		if operand := t.operand(); operand != nil {
			cmd.append(operand)
		}
		switch token := t.next(); token.typ {
		case itemSpace:
			continue
		case itemRightDelim, itemRightParen:
			t.backup()
		case itemPipe:
		default:
			t.unexpected(token, "operand")
		}
		break
	}
	if len(cmd.Args) == 0 {
		t.errorf("empty command")
	}
	return cmd
}

// operand reads a term and the field names after it:
//
//	operand := term ('.' Field)*
func (t *Tree) operand() Node {
	node := t.term()
	if node == nil {
		return nil
	}
	if t.peek().typ == itemField {
		chain := t.newChain(t.peek().pos, node)
		for t.peek().typ == itemField {
			chain.Add(t.next().val)
		}
		// Fields on a field or variable extend it; on a constant they
		// make no sense; on anything else they stay a chain.
		switch node.Type() {
		case NodeField:
			node = t.newField(chain.Position(), chain.String())
		case NodeVariable:
			node = t.newVariable(chain.Position(), chain.String())
		case NodeBool, NodeString, NodeNumber, NodeNil, NodeDot:
			t.errorf("unexpected . after term %q", node.String())
		default:
			node = chain
		}
	}
	return node
}

// term reads
//
//	term := literal | function | nil | . | .Field | $x | '(' pipeline ')'
func (t *Tree) term() Node {
	switch token := t.nextNonSpace(); token.typ {
	case itemIdentifier:
		if t.Mode&SkipFuncCheck == 0 && !t.hasFunction(token.val) {
			t.errorf("function %q not defined", token.val)
		}
		return NewIdentifier(token.val).SetTree(t).SetPos(token.pos)
	case itemDot:
		return t.newDot(token.pos)
	case itemNil:
		return t.newNil(token.pos)
	case itemVariable:
		return t.useVar(token.pos, token.val)
	case itemField:
		return t.newField(token.pos, token.val)
	case itemBool:
		return t.newBool(token.pos, token.val == "true")
	case itemCharConstant, itemComplex, itemNumber:
		number, err := t.newNumber(token.pos, token.val, token.typ)
		if err != nil {
			t.error(err)
		}
		return number
	case itemLeftParen:
		return t.pipeline("parenthesized pipeline", itemRightParen)
	case itemString, itemRawString:
		s, err := strconv.Unquote(token.val)
		if err != nil {
			t.error(err)
		}
		return t.newString(token.pos, token.val, s)
	}
	t.backup()
	return nil
}

// useVar makes a variable node for a variable in scope.
func (t *Tree) useVar(pos Pos, name string) Node {
	v := t.newVariable(pos, name)
	for _, varName := range t.vars {
		if varName == v.Ident[0] {
			return v
		}
	}
	t.errorf("undefined variable %q", v.Ident[0])
	return nil
}
