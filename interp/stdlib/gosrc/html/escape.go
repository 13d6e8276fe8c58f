// Package html escapes and unescapes text for HTML: EscapeString escapes
// the five characters that matter in text and attribute values, and
// UnescapeString decodes every character reference of HTML5 the way a
// browser reads text: named ones (some legacy names without their ';'),
// decimal and hexadecimal ones.
package html

import (
	"strings"
	"unicode/utf8"
)

var escaper = strings.NewReplacer(
	`&`, "&amp;",
	`'`, "&#39;", // shorter than "&apos;", and older HTML has no &apos;
	`<`, "&lt;",
	`>`, "&gt;",
	`"`, "&#34;", // shorter than "&quot;"
)

// EscapeString escapes <, >, &, ' and " as "&lt;", "&gt;", "&amp;",
// "&#39;" and "&#34;". UnescapeString(EscapeString(s)) == s always holds.
func EscapeString(s string) string {
	return escaper.Replace(s)
}

// entityTable is built from entityData when the package initialises: a
// lazy build would need a lock, as goroutines may unescape at once.
var entityTable = parseEntities(entityData)

// parseEntities reads the NUL-ended "name text" records of data.
func parseEntities(data string) map[string]string {
	m := make(map[string]string, 2300)
	for len(data) != 0 {
		line := data
		if i := strings.IndexByte(data, 0); i >= 0 {
			line, data = data[:i], data[i+1:]
		} else {
			data = ""
		}
		if sp := strings.IndexByte(line, ' '); sp > 0 {
			m[line[:sp]] = line[sp+1:]
		}
	}
	return m
}

// windows1252 maps the references &#128; to &#159; to the characters of
// Windows-1252 that browsers show for them (HTML5's replacement table);
// zero entries stand for themselves.
var windows1252 = [32]rune{
	'\u20AC', '\u0081', '\u201A', '\u0192', '\u201E', '\u2026', '\u2020', '\u2021',
	'\u02C6', '\u2030', '\u0160', '\u2039', '\u0152', '\u008D', '\u017D', '\u008F',
	'\u0090', '\u2018', '\u2019', '\u201C', '\u201D', '\u2022', '\u2013', '\u2014',
	'\u02DC', '\u2122', '\u0161', '\u203A', '\u0153', '\u009D', '\u017E', '\u0178',
}

// UnescapeString decodes character references such as "&lt;", "&aacute;",
// "&#225;" and "&#xE1;". Anything that is not a valid reference stays as
// it is, so UnescapeString(EscapeString(s)) == s.
func UnescapeString(s string) string {
	i := strings.IndexByte(s, '&')
	if i < 0 {
		return s
	}
	var b strings.Builder
	b.Grow(len(s))
	for i >= 0 {
		b.WriteString(s[:i])
		s = s[i:]
		text, n := reference(s)
		b.WriteString(text)
		s = s[n:]
		i = strings.IndexByte(s, '&')
	}
	b.WriteString(s)
	return b.String()
}

// reference decodes the reference at the start of s (which begins with
// '&') and returns its text and the number of bytes it used. Text that is
// no reference comes back as it is.
func reference(s string) (string, int) {
	if len(s) > 1 && s[1] == '#' {
		return numericReference(s)
	}
	// The name: letters and digits, and the ';' that ends it.
	i := 1
	for i < len(s) && isAlnum(s[i]) {
		i++
	}
	if i < len(s) && s[i] == ';' {
		i++
	}
	name := s[1:i]
	if len(name) == 0 {
		return "&", 1
	}
	if text, ok := entityTable[name]; ok {
		return text, i
	}
	// A legacy name may stand without its ';' before other letters:
	// "&ampx" is "&x". The longest such prefix wins.
	max := len(name) - 1
	if max > longestBareEntity {
		max = longestBareEntity
	}
	for j := max; j > 1; j-- {
		if text, ok := entityTable[name[:j]]; ok {
			return text, j + 1
		}
	}
	return s[:i], i
}

// numericReference decodes "&#digits;" or "&#xhexdigits;" (the ';' may be
// missing). The value accumulates in a rune, so huge numbers wrap as they
// do in Go; values out of range become U+FFFD, and 128 to 159 are read as
// Windows-1252.
func numericReference(s string) (string, int) {
	i := 2
	hex := false
	if i < len(s) && (s[i] == 'x' || s[i] == 'X') {
		hex = true
		i++
	}
	var x rune
	for ; i < len(s); i++ {
		c := s[i]
		var d rune
		switch {
		case '0' <= c && c <= '9':
			d = rune(c - '0')
		case hex && 'a' <= c && c <= 'f':
			d = rune(c-'a') + 10
		case hex && 'A' <= c && c <= 'F':
			d = rune(c-'A') + 10
		default:
			d = -1
		}
		if d < 0 {
			break
		}
		if hex {
			x = 16*x + d
		} else {
			x = 10*x + d
		}
	}
	if i < len(s) && s[i] == ';' {
		i++
	}
	// A reference must reach past its third byte: "&#1" at the end of the
	// text and "&#;" are none, while "&#x;" is one (of value zero).
	if i <= 3 {
		return "&", 1
	}
	switch {
	case 0x80 <= x && x <= 0x9F:
		x = windows1252[x-0x80]
	case x == 0 || (0xD800 <= x && x <= 0xDFFF) || x > utf8.MaxRune || x < 0:
		x = utf8.RuneError
	}
	return string(x), i
}

func isAlnum(c byte) bool {
	return 'a' <= c && c <= 'z' || 'A' <= c && c <= 'Z' || '0' <= c && c <= '9'
}
