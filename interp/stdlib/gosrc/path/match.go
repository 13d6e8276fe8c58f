// Shell-style pattern matching of slash-separated names.
package path

import (
	"io/fs"
	"unicode/utf8"
)

// ErrBadPattern indicates a pattern was malformed. It is the very error
// io/fs's Glob returns for a bad pattern (fs matches names itself).
var ErrBadPattern = func() error {
	_, err := fs.Glob(nil, "[")
	return err
}()

// Match reports whether name matches the shell pattern. The syntax is:
//
//	pattern:
//		{ term }
//	term:
//		'*'         any sequence of non-/ characters
//		'?'         any single non-/ character
//		'[' [ '^' ] { character-range } ']'
//		            character class (must be non-empty)
//		c           the character c (c != '*', '?', '\\', '[')
//		'\\' c      the character c
//	character-range:
//		c           the character c (c != '\\', '-', ']')
//		'\\' c      the character c
//		lo '-' hi   any character c with lo <= c <= hi
//
// The whole name must match. The only error is ErrBadPattern, returned
// for a malformed pattern whether or not the name matches.
func Match(pattern, name string) (matched bool, err error) {
	if !validPattern(pattern) {
		return false, ErrBadPattern
	}
	return matchTerms(pattern, name), nil
}

// validPattern checks the grammar of Match.
func validPattern(p string) bool {
	for i := 0; i < len(p); i++ {
		switch p[i] {
		case '\\':
			i++
			if i == len(p) {
				return false
			}
		case '[':
			end, ok := classEnd(p, i+1)
			if !ok {
				return false
			}
			i = end - 1
		}
	}
	return true
}

// classEnd returns the index just past the ']' of the class whose body
// starts at p[i], and whether the class is well formed.
func classEnd(p string, i int) (int, bool) {
	if i < len(p) && p[i] == '^' {
		i++
	}
	ranges := 0
	for {
		if i < len(p) && p[i] == ']' && ranges > 0 {
			return i + 1, true
		}
		var ok bool
		if _, i, ok = classChar(p, i); !ok {
			return 0, false
		}
		if i < len(p) && p[i] == '-' {
			if _, i, ok = classChar(p, i+1); !ok {
				return 0, false
			}
		}
		ranges++
	}
}

// classChar reads one (possibly escaped) character of a class at p[i].
func classChar(p string, i int) (r rune, next int, ok bool) {
	if i >= len(p) || p[i] == '-' || p[i] == ']' {
		return 0, 0, false
	}
	if p[i] == '\\' {
		i++
		if i >= len(p) {
			return 0, 0, false
		}
	}
	r, n := utf8.DecodeRuneInString(p[i:])
	if r == utf8.RuneError && n == 1 {
		return 0, 0, false
	}
	return r, i + n, true
}

// matchTerms matches a valid pattern. The pattern is a series of chunks
// (runs without '*') each after some stars; a chunk matches a fixed
// number of characters, so taking each chunk at the earliest place where
// it matches loses no solution, except that the last chunk must end the
// name.
func matchTerms(p, name string) bool {
	for len(p) > 0 {
		star := false
		for len(p) > 0 && p[0] == '*' {
			star = true
			p = p[1:]
		}
		chunk := p
		for i := 0; i < len(p); i++ {
			if p[i] == '\\' {
				i++
			} else if p[i] == '*' {
				chunk = p[:i]
				break
			} else if p[i] == '[' {
				end, _ := classEnd(p, i+1)
				i = end - 1
			}
		}
		p = p[len(chunk):]
		last := len(p) == 0
		if star && len(chunk) == 0 {
			// Trailing stars take the rest, if it has no slash.
			for i := 0; i < len(name); i++ {
				if name[i] == '/' {
					return false
				}
			}
			return true
		}
		found := false
		// A star skips bytes (never a slash); the chunk then matches at
		// the first place that works.
		for skip := 0; skip <= len(name); skip++ {
			if rest, ok := matchChunk(chunk, name[skip:]); ok && (!last || len(rest) == 0) {
				name, found = rest, true
				break
			}
			if !star || skip == len(name) || name[skip] == '/' {
				break
			}
		}
		if !found {
			return false
		}
	}
	return len(name) == 0
}

// matchChunk matches a star-free piece of a valid pattern at the start of
// s and returns the rest of s.
func matchChunk(chunk, s string) (rest string, ok bool) {
	for len(chunk) > 0 {
		switch chunk[0] {
		case '?':
			r, n := utf8.DecodeRuneInString(s)
			if n == 0 || r == '/' {
				return "", false
			}
			s = s[n:]
			chunk = chunk[1:]
		case '[':
			r, n := utf8.DecodeRuneInString(s)
			if n == 0 {
				return "", false
			}
			s = s[n:]
			end, _ := classEnd(chunk, 1)
			if !inClass(chunk[1:end-1], r) {
				return "", false
			}
			chunk = chunk[end:]
		case '\\':
			chunk = chunk[1:]
			fallthrough
		default:
			if len(s) == 0 || s[0] != chunk[0] {
				return "", false
			}
			s = s[1:]
			chunk = chunk[1:]
		}
	}
	return s, true
}

// inClass reports whether r is in the class body (between the brackets).
func inClass(body string, r rune) bool {
	negated := len(body) > 0 && body[0] == '^'
	i := 0
	if negated {
		i = 1
	}
	in := false
	for i < len(body) {
		lo, next, _ := classChar(body, i)
		hi := lo
		i = next
		if i < len(body) && body[i] == '-' {
			hi, i, _ = classChar(body, i+1)
		}
		if lo <= r && r <= hi {
			in = true
		}
	}
	return in != negated
}
