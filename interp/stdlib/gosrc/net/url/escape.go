// Percent-encoding: which bytes each part of a URL must escape, escaping
// and unescaping, and the errors of both.
package url

import (
	"strconv"
	"strings"
)

// part names the URL component that a string is escaped for; each allows
// a different set of bytes unescaped.
type part int

const (
	partPath           part = iota // a whole path: only '?' of the reserved bytes
	partPathSegment                // one path segment: also '/', ';' and ','
	partHost                       // host names, with the sub-delimiters
	partZone                       // IPv6 zone identifiers
	partUserPassword               // user names and passwords
	partQueryComponent             // query keys and values: every reserved byte
	partFragment                   // fragments: no reserved byte
)

// EscapeError reports a malformed percent-escape.
type EscapeError string

func (e EscapeError) Error() string {
	return "invalid URL escape " + strconv.Quote(string(e))
}

// InvalidHostError reports a byte that a host name cannot hold.
type InvalidHostError string

func (e InvalidHostError) Error() string {
	return "invalid character " + strconv.Quote(string(e)) + " in host name"
}

func isHex(c byte) bool {
	return '0' <= c && c <= '9' || 'a' <= c && c <= 'f' || 'A' <= c && c <= 'F'
}

func unhex(c byte) byte {
	switch {
	case '0' <= c && c <= '9':
		return c - '0'
	case 'a' <= c && c <= 'f':
		return c - 'a' + 10
	case 'A' <= c && c <= 'F':
		return c - 'A' + 10
	}
	return 0
}

// mustEscape reports whether c is escaped in the given part (RFC 3986,
// with the leniencies that browsers show).
func mustEscape(c byte, p part) bool {
	if 'a' <= c && c <= 'z' || 'A' <= c && c <= 'Z' || '0' <= c && c <= '9' {
		return false
	}
	if p == partHost || p == partZone {
		// Sub-delimiters, ':' for ports, brackets for IPv6 literals and
		// the quoting characters some hosts use stay as they are.
		if strings.IndexByte("!$&'()*+,;=:[]<>\"", c) >= 0 {
			return false
		}
	}
	switch c {
	case '-', '_', '.', '~': // unreserved
		return false
	case '$', '&', '+', ',', '/', ':', ';', '=', '?', '@': // reserved
		switch p {
		case partPath:
			// The path is handled whole, so only '?' would change its
			// meaning.
			return c == '?'
		case partPathSegment:
			return c == '/' || c == ';' || c == ',' || c == '?'
		case partUserPassword:
			return c == '@' || c == '/' || c == '?' || c == ':'
		case partQueryComponent:
			return true
		case partFragment:
			return false
		}
	}
	if p == partFragment {
		switch c {
		case '!', '(', ')', '*':
			return false
		}
	}
	return true
}

// escape percent-encodes the bytes of s that p must escape; in query
// components a space becomes '+'.
func escape(s string, p part) string {
	spaces, hexes := 0, 0
	for i := 0; i < len(s); i++ {
		if c := s[i]; mustEscape(c, p) {
			if c == ' ' && p == partQueryComponent {
				spaces++
			} else {
				hexes++
			}
		}
	}
	if spaces == 0 && hexes == 0 {
		return s
	}
	const digits = "0123456789ABCDEF"
	out := make([]byte, 0, len(s)+2*hexes)
	for i := 0; i < len(s); i++ {
		c := s[i]
		switch {
		case c == ' ' && p == partQueryComponent:
			out = append(out, '+')
		case mustEscape(c, p):
			out = append(out, '%', digits[c>>4], digits[c&15])
		default:
			out = append(out, c)
		}
	}
	return string(out)
}

// unescape decodes the percent-escapes of s (and '+' in query
// components). Hosts may escape only non-ASCII bytes (and "%25" before a
// zone); zones only bytes a host could hold plain (and spaces).
func unescape(s string, p part) (string, error) {
	escapes, plus := 0, false
	for i := 0; i < len(s); {
		switch c := s[i]; c {
		case '%':
			escapes++
			if i+2 >= len(s) || !isHex(s[i+1]) || !isHex(s[i+2]) {
				bad := s[i:]
				if len(bad) > 3 {
					bad = bad[:3]
				}
				return "", EscapeError(bad)
			}
			if p == partHost && unhex(s[i+1]) < 8 && s[i:i+3] != "%25" {
				return "", EscapeError(s[i : i+3])
			}
			if p == partZone {
				v := unhex(s[i+1])<<4 | unhex(s[i+2])
				if s[i:i+3] != "%25" && v != ' ' && mustEscape(v, partHost) {
					return "", EscapeError(s[i : i+3])
				}
			}
			i += 3
		case '+':
			plus = p == partQueryComponent
			i++
		default:
			if (p == partHost || p == partZone) && c < 0x80 && mustEscape(c, p) {
				return "", InvalidHostError(s[i : i+1])
			}
			i++
		}
	}
	if escapes == 0 && !plus {
		return s, nil
	}
	out := make([]byte, 0, len(s)-2*escapes)
	for i := 0; i < len(s); i++ {
		switch c := s[i]; {
		case c == '%':
			out = append(out, unhex(s[i+1])<<4|unhex(s[i+2]))
			i += 2
		case c == '+' && p == partQueryComponent:
			out = append(out, ' ')
		default:
			out = append(out, c)
		}
	}
	return string(out), nil
}

// QueryUnescape decodes a string escaped by QueryEscape: "%AB" becomes the
// byte 0xAB and '+' a space. It fails on a '%' without two hex digits.
func QueryUnescape(s string) (string, error) {
	return unescape(s, partQueryComponent)
}

// PathUnescape decodes a string escaped by PathEscape, as QueryUnescape
// does but leaving '+' alone.
func PathUnescape(s string) (string, error) {
	return unescape(s, partPathSegment)
}

// QueryEscape escapes s for use inside a URL query.
func QueryEscape(s string) string {
	return escape(s, partQueryComponent)
}

// PathEscape escapes s for use inside a URL path segment, escaping '/'
// too.
func PathEscape(s string) string {
	return escape(s, partPathSegment)
}

// validEncoded reports whether s could be an escaped form of the part:
// nothing unescaped that the part must escape, apart from the reserved
// bytes and brackets that browsers leave alone.
func validEncoded(s string, p part) bool {
	for i := 0; i < len(s); i++ {
		c := s[i]
		if strings.IndexByte("!$&'()*+,;=:@[]%", c) >= 0 {
			continue
		}
		if mustEscape(c, p) {
			return false
		}
	}
	return true
}
