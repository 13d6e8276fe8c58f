// Package parse builds the trees of text/template: a lexer that cuts a
// template into text and action tokens, and a parser over those tokens.
//
// lex.go holds the lexer. It scans the whole input up front into a slice of
// items (the parser needs at most three items of lookahead and the slice makes
// backing up trivial); scanning stops after the first error item.
package parse

import (
	"fmt"
	"strings"
	"unicode"
	"unicode/utf8"
)

// item is one token: its kind, byte offset, text and starting line.
type item struct {
	typ  itemType
	pos  Pos
	val  string
	line int
}

func (i item) String() string {
	switch {
	case i.typ == itemEOF:
		return "EOF"
	case i.typ == itemError:
		return i.val
	case i.typ > itemKeyword:
		return fmt.Sprintf("<%s>", i.val)
	case len(i.val) > 10:
		return fmt.Sprintf("%.10q...", i.val)
	}
	return fmt.Sprintf("%q", i.val)
}

type itemType int

const (
	itemError        itemType = iota // error text in val; ends the stream
	itemBool                         // true or false
	itemChar                         // a printable ASCII character such as ','
	itemCharConstant                 // 'x'
	itemComment                      // /* ... */ when comments are kept
	itemComplex                      // 1+2i
	itemAssign                       // =
	itemDeclare                      // :=
	itemEOF
	itemField      // .Name
	itemIdentifier // a function name
	itemLeftDelim
	itemLeftParen
	itemNumber
	itemPipe
	itemRawString
	itemRightDelim
	itemRightParen
	itemSpace
	itemString
	itemText
	itemVariable // $ or $name
	// Keywords follow; item.String shows them as <word>.
	itemKeyword
	itemBlock
	itemBreak
	itemContinue
	itemDot
	itemDefine
	itemElse
	itemEnd
	itemIf
	itemNil
	itemRange
	itemTemplate
	itemWith
)

var keywords = map[string]itemType{
	".":        itemDot,
	"block":    itemBlock,
	"break":    itemBreak,
	"continue": itemContinue,
	"define":   itemDefine,
	"else":     itemElse,
	"end":      itemEnd,
	"if":       itemIf,
	"range":    itemRange,
	"nil":      itemNil,
	"template": itemTemplate,
	"with":     itemWith,
}

const (
	eof          = -1
	trimMarker   = '-'
	trimLen      = 2 // the marker and the space beside it
	leftComment  = "/*"
	rightComment = "*/"
)

// lexer holds the scanning state and the items made so far; the parser
// reads them through next, shared by a tree and the trees of its
// definitions.
type lexer struct {
	input       string
	leftDelim   string
	rightDelim  string
	keepComment bool
	breakOK     bool // "break" is a keyword (no function of that name)
	continueOK  bool
	pos         int // current offset
	start       int // start of the item being scanned
	line        int // line of start
	parenDepth  int
	items       []item
	cursor      int // next item the parser reads
	furthest    int // highest index the parser has read
}

func lex(input, left, right string, keepComment, breakOK, continueOK bool) *lexer {
	if left == "" {
		left = "{{"
	}
	if right == "" {
		right = "}}"
	}
	l := &lexer{input: input, leftDelim: left, rightDelim: right, keepComment: keepComment,
		breakOK: breakOK, continueOK: continueOK, line: 1, furthest: -1}
	l.run()
	return l
}

// next hands the parser the next item; after the last (EOF or error) it
// keeps returning that one.
func (l *lexer) next() item {
	i := l.cursor
	if i >= len(l.items) {
		i = len(l.items) - 1
	}
	if i > l.furthest {
		l.furthest = i
	}
	l.cursor++
	return l.items[i]
}

// lastLine is the line of the furthest item read, the line errors report.
func (l *lexer) lastLine() int {
	if l.furthest < 0 {
		return 1
	}
	return l.items[l.furthest].line
}

// emit records the item from start to pos and moves start on.
func (l *lexer) emit(t itemType) {
	l.items = append(l.items, item{t, Pos(l.start), l.input[l.start:l.pos], l.line})
	l.skip()
}

// skip drops the input from start to pos, keeping the line count.
func (l *lexer) skip() {
	l.line += strings.Count(l.input[l.start:l.pos], "\n")
	l.start = l.pos
}

type stateFn func(*lexer) stateFn

// errorf ends the scan with an error item.
func (l *lexer) errorf(format string, args ...interface{}) stateFn {
	l.items = append(l.items, item{itemError, Pos(l.start), fmt.Sprintf(format, args...), l.line})
	return nil
}

func (l *lexer) run() {
	for state := lexText; state != nil; {
		state = state(l)
	}
}

func (l *lexer) peekRune() rune {
	if l.pos >= len(l.input) {
		return eof
	}
	r, _ := utf8.DecodeRuneInString(l.input[l.pos:])
	return r
}

func (l *lexer) nextRune() rune {
	if l.pos >= len(l.input) {
		l.pos++ // so that backUp after eof is symmetric
		return eof
	}
	r, w := utf8.DecodeRuneInString(l.input[l.pos:])
	l.pos += w
	return r
}

func (l *lexer) backUp(r rune) {
	if r == eof {
		l.pos--
		return
	}
	l.pos -= utf8.RuneLen(r)
}

func (l *lexer) accept(valid string) bool {
	if l.pos < len(l.input) && strings.IndexByte(valid, l.input[l.pos]) >= 0 {
		l.pos++
		return true
	}
	return false
}

func (l *lexer) acceptRun(valid string) {
	for l.accept(valid) {
	}
}

func isSpace(r rune) bool { return r == ' ' || r == '\t' || r == '\r' || r == '\n' }

func isAlphaNumeric(r rune) bool { return r == '_' || unicode.IsLetter(r) || unicode.IsDigit(r) }

// spaceRun is the length of the white space that opens s.
func spaceRun(s string) int {
	return len(s) - len(strings.TrimLeft(s, " \t\r\n"))
}

// trailingSpace is the length of the white space that ends s.
func trailingSpace(s string) int {
	return len(s) - len(strings.TrimRight(s, " \t\r\n"))
}

func leftTrim(s string) bool { return len(s) >= 2 && s[0] == trimMarker && isSpace(rune(s[1])) }

func rightTrim(s string) bool { return len(s) >= 2 && isSpace(rune(s[0])) && s[1] == trimMarker }

// lexText scans text up to the next left delimiter, dropping the white
// space before it when the delimiter carries a trim marker.
func lexText(l *lexer) stateFn {
	x := strings.Index(l.input[l.pos:], l.leftDelim)
	if x < 0 {
		l.pos = len(l.input)
		if l.pos > l.start {
			l.emit(itemText)
		}
		l.emit(itemEOF)
		return nil
	}
	l.pos += x
	trim := 0
	if leftTrim(l.input[l.pos+len(l.leftDelim):]) {
		trim = trailingSpace(l.input[l.start:l.pos])
	}
	l.pos -= trim
	if l.pos > l.start {
		l.emit(itemText)
	}
	l.pos += trim
	l.skip()
	return lexLeftDelim
}

func lexLeftDelim(l *lexer) stateFn {
	l.pos += len(l.leftDelim)
	after := 0
	if leftTrim(l.input[l.pos:]) {
		after = trimLen
	}
	if strings.HasPrefix(l.input[l.pos+after:], leftComment) {
		l.pos += after
		l.skip()
		return lexComment
	}
	l.emit(itemLeftDelim)
	l.pos += after
	l.skip()
	l.parenDepth = 0
	return lexInsideAction
}

// atRightDelim reports a right delimiter at pos and whether a trim marker
// comes before it.
func (l *lexer) atRightDelim() (delim, trim bool) {
	rest := l.input[l.pos:]
	if rightTrim(rest) && strings.HasPrefix(rest[trimLen:], l.rightDelim) {
		return true, true
	}
	return strings.HasPrefix(rest, l.rightDelim), false
}

func lexComment(l *lexer) stateFn {
	l.pos += len(leftComment)
	i := strings.Index(l.input[l.pos:], rightComment)
	if i < 0 {
		return l.errorf("unclosed comment")
	}
	l.pos += i + len(rightComment)
	delim, trim := l.atRightDelim()
	if !delim {
		return l.errorf("comment ends before closing delimiter")
	}
	if l.keepComment {
		l.emit(itemComment)
	}
	if trim {
		l.pos += trimLen
	}
	l.pos += len(l.rightDelim)
	if trim {
		l.pos += spaceRun(l.input[l.pos:])
	}
	l.skip()
	return lexText
}

func lexRightDelim(l *lexer, trim bool) stateFn {
	if trim {
		l.pos += trimLen
		l.skip()
	}
	l.pos += len(l.rightDelim)
	l.emit(itemRightDelim)
	if trim {
		l.pos += spaceRun(l.input[l.pos:])
		l.skip()
	}
	return lexText
}

// lexInsideAction scans one token of an action.
func lexInsideAction(l *lexer) stateFn {
	if delim, trim := l.atRightDelim(); delim {
		if l.parenDepth == 0 {
			return lexRightDelim(l, trim)
		}
		return l.errorf("unclosed left paren")
	}
	switch r := l.nextRune(); {
	case r == eof:
		return l.errorf("unclosed action")
	case isSpace(r):
		l.backUp(r)
		return lexSpace
	case r == '=':
		l.emit(itemAssign)
	case r == ':':
		if l.nextRune() != '=' {
			return l.errorf("expected :=")
		}
		l.emit(itemDeclare)
	case r == '|':
		l.emit(itemPipe)
	case r == '"':
		return lexQuote
	case r == '`':
		return lexRawQuote
	case r == '$':
		return lexVariable
	case r == '\'':
		return lexChar
	case r == '.':
		if l.pos < len(l.input) && (l.input[l.pos] < '0' || l.input[l.pos] > '9') {
			return lexField
		}
		l.backUp(r)
		return lexNumber
	case r == '+' || r == '-' || ('0' <= r && r <= '9'):
		l.backUp(r)
		return lexNumber
	case isAlphaNumeric(r):
		l.backUp(r)
		return lexIdentifier
	case r == '(':
		l.emit(itemLeftParen)
		l.parenDepth++
	case r == ')':
		l.emit(itemRightParen)
		l.parenDepth--
		if l.parenDepth < 0 {
			return l.errorf("unexpected right paren %#U", r)
		}
	case r <= unicode.MaxASCII && unicode.IsPrint(r):
		l.emit(itemChar)
	default:
		return l.errorf("unrecognized character in action: %#U", r)
	}
	return lexInsideAction
}

// lexSpace scans a run of white space, stopping before a space that starts
// a trimming right delimiter.
func lexSpace(l *lexer) stateFn {
	n := 0
	for {
		r := l.peekRune()
		if !isSpace(r) {
			break
		}
		if n > 0 {
			if delim, trim := l.atRightDelim(); delim && trim {
				break
			}
		} else if delim, trim := l.atRightDelim(); delim && trim {
			return lexRightDelim(l, true)
		}
		l.nextRune()
		n++
	}
	l.emit(itemSpace)
	return lexInsideAction
}

func lexIdentifier(l *lexer) stateFn {
	for {
		r := l.nextRune()
		if !isAlphaNumeric(r) {
			l.backUp(r)
			break
		}
	}
	if !l.atTerminator() {
		return l.errorf("bad character %#U", l.peekRune())
	}
	word := l.input[l.start:l.pos]
	switch kw := keywords[word]; {
	case kw > itemKeyword:
		if kw == itemBreak && !l.breakOK || kw == itemContinue && !l.continueOK {
			l.emit(itemIdentifier)
		} else {
			l.emit(kw)
		}
	case word[0] == '.':
		l.emit(itemField)
	case word == "true" || word == "false":
		l.emit(itemBool)
	default:
		l.emit(itemIdentifier)
	}
	return lexInsideAction
}

func lexField(l *lexer) stateFn { return lexFieldOrVariable(l, itemField) }

func lexVariable(l *lexer) stateFn { return lexFieldOrVariable(l, itemVariable) }

// lexFieldOrVariable scans the name after '.' or '$'; a bare '.' is dot and
// a bare '$' the variable $.
func lexFieldOrVariable(l *lexer, typ itemType) stateFn {
	if l.atTerminator() {
		if typ == itemVariable {
			l.emit(itemVariable)
		} else {
			l.emit(itemDot)
		}
		return lexInsideAction
	}
	for {
		r := l.nextRune()
		if !isAlphaNumeric(r) {
			l.backUp(r)
			break
		}
	}
	if !l.atTerminator() {
		return l.errorf("bad character %#U", l.peekRune())
	}
	l.emit(typ)
	return lexInsideAction
}

// atTerminator reports whether the next rune may follow a word.
func (l *lexer) atTerminator() bool {
	r := l.peekRune()
	if isSpace(r) {
		return true
	}
	switch r {
	case eof, '.', ',', '|', ':', ')', '(':
		return true
	}
	rd, _ := utf8.DecodeRuneInString(l.rightDelim)
	return rd == r
}

func lexChar(l *lexer) stateFn {
	for {
		switch l.nextRune() {
		case '\\':
			if r := l.nextRune(); r != eof && r != '\n' {
				continue
			}
			fallthrough
		case eof, '\n':
			return l.errorf("unterminated character constant")
		case '\'':
			l.emit(itemCharConstant)
			return lexInsideAction
		}
	}
}

func lexNumber(l *lexer) stateFn {
	if !l.scanNumber() {
		return l.errorf("bad number syntax: %q", l.input[l.start:l.pos])
	}
	if sign := l.peekRune(); sign == '+' || sign == '-' {
		// A complex number: the imaginary part follows directly.
		if !l.scanNumber() || l.input[l.pos-1] != 'i' {
			return l.errorf("bad number syntax: %q", l.input[l.start:l.pos])
		}
		l.emit(itemComplex)
	} else {
		l.emit(itemNumber)
	}
	return lexInsideAction
}

// scanNumber accepts Go's number forms loosely; the parser checks them.
func (l *lexer) scanNumber() bool {
	l.accept("+-")
	digits := "0123456789_"
	if l.accept("0") {
		switch {
		case l.accept("xX"):
			digits = "0123456789abcdefABCDEF_"
		case l.accept("oO"):
			digits = "01234567_"
		case l.accept("bB"):
			digits = "01_"
		}
	}
	l.acceptRun(digits)
	if l.accept(".") {
		l.acceptRun(digits)
	}
	if len(digits) == 11 && l.accept("eE") {
		l.accept("+-")
		l.acceptRun("0123456789_")
	}
	if len(digits) == 23 && l.accept("pP") {
		l.accept("+-")
		l.acceptRun("0123456789_")
	}
	l.accept("i")
	if isAlphaNumeric(l.peekRune()) {
		l.nextRune()
		return false
	}
	return true
}

func lexQuote(l *lexer) stateFn {
	for {
		switch l.nextRune() {
		case '\\':
			if r := l.nextRune(); r != eof && r != '\n' {
				continue
			}
			fallthrough
		case eof, '\n':
			return l.errorf("unterminated quoted string")
		case '"':
			l.emit(itemString)
			return lexInsideAction
		}
	}
}

func lexRawQuote(l *lexer) stateFn {
	i := strings.IndexByte(l.input[l.pos:], '`')
	if i < 0 {
		return l.errorf("unterminated raw quoted string")
	}
	l.pos += i + 1
	l.emit(itemRawString)
	return lexInsideAction
}
