// Values: query parameters and their encoding.
package url

import (
	"errors"
	"slices"
	"strings"
)

// Values holds query or form parameters: each key (case matters) with
// its values in order.
type Values map[string][]string

// Get returns the key's first value, or "" when it has none.
func (v Values) Get(key string) string {
	vs := v[key]
	if len(vs) == 0 {
		return ""
	}
	return vs[0]
}

// Set makes value the key's only value.
func (v Values) Set(key, value string) {
	v[key] = []string{value}
}

// Add appends value to the key's values.
func (v Values) Add(key, value string) {
	v[key] = append(v[key], value)
}

// Del removes the key and its values.
func (v Values) Del(key string) {
	delete(v, key)
}

// Has reports whether the key is present (with or without values).
func (v Values) Has(key string) bool {
	_, ok := v[key]
	return ok
}

// Encode encodes the values in "URL encoded" form ("bar=baz&foo=quux"),
// sorted by key, each key's values in their order.
func (v Values) Encode() string {
	if v == nil {
		return ""
	}
	keys := make([]string, 0, len(v))
	for k := range v {
		keys = append(keys, k)
	}
	slices.Sort(keys)
	var b strings.Builder
	for _, k := range keys {
		ek := QueryEscape(k)
		for _, val := range v[k] {
			if b.Len() > 0 {
				b.WriteByte('&')
			}
			b.WriteString(ek)
			b.WriteByte('=')
			b.WriteString(QueryEscape(val))
		}
	}
	return b.String()
}

var errSemicolon = errors.New("invalid semicolon separator in query")

// ParseQuery parses the URL-encoded query and returns the values of each
// key. Pairs are separated by '&'; a pair with a ';' or a bad escape is
// skipped and the error returned with everything that did parse: the
// last semicolon error, else the first escape error.
func ParseQuery(query string) (Values, error) {
	m := make(Values)
	err := parseQuery(m, query)
	return m, err
}

func parseQuery(m Values, query string) (err error) {
	for len(query) != 0 {
		pair := query
		if i := strings.IndexByte(query, '&'); i >= 0 {
			pair, query = query[:i], query[i+1:]
		} else {
			query = ""
		}
		if strings.IndexByte(pair, ';') >= 0 {
			// Unlike escape errors, this one replaces an earlier error.
			err = errSemicolon
			continue
		}
		if len(pair) == 0 {
			continue
		}
		key, value := pair, ""
		if i := strings.IndexByte(pair, '='); i >= 0 {
			key, value = pair[:i], pair[i+1:]
		}
		k, err1 := QueryUnescape(key)
		if err1 == nil {
			value, err1 = QueryUnescape(value)
		}
		if err1 != nil {
			if err == nil {
				err = err1
			}
			continue
		}
		m[k] = append(m[k], value)
	}
	return err
}
