// escape.go: the html, js and urlquery functions and the escapers they are
// made of.
package template

import (
	"fmt"
	"io"
	"net/url"
	"reflect"
	"strings"
	"unicode"
	"unicode/utf8"
)

// htmlReplacement is what HTMLEscape writes for a byte, or "" to keep it.
func htmlReplacement(c byte) string {
	switch c {
	case 0:
		return "\uFFFD"
	case '"':
		return "&#34;"
	case '\'':
		return "&#39;"
	case '&':
		return "&amp;"
	case '<':
		return "&lt;"
	case '>':
		return "&gt;"
	}
	return ""
}

// HTMLEscape copies b to w with &, <, >, quotes and NUL made safe for HTML.
func HTMLEscape(w io.Writer, b []byte) {
	last := 0
	for i, c := range b {
		r := htmlReplacement(c)
		if r == "" {
			continue
		}
		w.Write(b[last:i])
		io.WriteString(w, r)
		last = i + 1
	}
	w.Write(b[last:])
}

// HTMLEscapeString is HTMLEscape on a string, returning s itself when
// nothing needs escaping.
func HTMLEscapeString(s string) string {
	if !strings.ContainsAny(s, "'\"&<>\000") {
		return s
	}
	var b strings.Builder
	HTMLEscape(&b, []byte(s))
	return b.String()
}

// HTMLEscaper is the html function: its arguments printed as print
// would, then HTML-escaped.
func HTMLEscaper(args ...any) string {
	return HTMLEscapeString(evalArgs(args))
}

// jsIsSpecial reports a rune JSEscape rewrites (or, above ASCII, checks).
func jsIsSpecial(r rune) bool {
	switch r {
	case '\\', '\'', '"', '<', '>', '&', '=':
		return true
	}
	return r < ' ' || utf8.RuneSelf <= r
}

const hexDigits = "0123456789ABCDEF"

// JSEscape copies b to w with quotes, backslashes, <, >, &, =, control
// characters and unprintable runes written as JavaScript escapes.
func JSEscape(w io.Writer, b []byte) {
	last := 0
	for i := 0; i < len(b); i++ {
		c := b[i]
		if !jsIsSpecial(rune(c)) {
			continue
		}
		w.Write(b[last:i])
		if c < utf8.RuneSelf {
			switch c {
			case '\\':
				io.WriteString(w, `\\`)
			case '\'':
				io.WriteString(w, `\'`)
			case '"':
				io.WriteString(w, `\"`)
			case '<':
				io.WriteString(w, `\u003C`)
			case '>':
				io.WriteString(w, `\u003E`)
			case '&':
				io.WriteString(w, `\u0026`)
			case '=':
				io.WriteString(w, `\u003D`)
			default:
				io.WriteString(w, `\u00`+hexDigits[c>>4:c>>4+1]+hexDigits[c&15:c&15+1])
			}
		} else {
			r, size := utf8.DecodeRune(b[i:])
			if unicode.IsPrint(r) {
				w.Write(b[i : i+size])
			} else {
				fmt.Fprintf(w, "\\u%04X", r)
			}
			i += size - 1
		}
		last = i + 1
	}
	w.Write(b[last:])
}

// JSEscapeString is JSEscape on a string.
func JSEscapeString(s string) string {
	if strings.IndexFunc(s, jsIsSpecial) < 0 {
		return s
	}
	var b strings.Builder
	JSEscape(&b, []byte(s))
	return b.String()
}

// JSEscaper is the js function: printed arguments, JavaScript-escaped.
func JSEscaper(args ...any) string {
	return JSEscapeString(evalArgs(args))
}

// URLQueryEscaper is the urlquery function: printed arguments escaped as
// url.QueryEscape does.
func URLQueryEscaper(args ...any) string {
	return url.QueryEscape(evalArgs(args))
}

// evalArgs prints the arguments as print does, a lone string as itself.
func evalArgs(args []any) string {
	if len(args) == 1 {
		if s, ok := args[0].(string); ok {
			return s
		}
	}
	for i, arg := range args {
		if a, ok := printableValue(reflect.ValueOf(arg)); ok {
			args[i] = a
		}
	}
	return fmt.Sprint(args...)
}
