// Package url parses URLs and implements query escaping.
//
// A URL is stored in decoded form (Path "/a b" for "/a%20b") with hints of
// the original encoding (RawPath, RawFragment) kept only where the
// default encoding would differ, so that String gives back the URL that
// was parsed.
package url

import (
	"errors"
	"fmt"
	"strings"
)

// Error is a failure of an operation on a URL: the operation ("parse"),
// the URL as given, and the cause.
type Error struct {
	Op  string
	URL string
	Err error
}

func (e *Error) Unwrap() error { return e.Err }
func (e *Error) Error() string { return fmt.Sprintf("%s %q: %s", e.Op, e.URL, e.Err) }

// Timeout reports whether the underlying error is a timeout.
func (e *Error) Timeout() bool {
	t, ok := e.Err.(interface{ Timeout() bool })
	return ok && t.Timeout()
}

// Temporary reports whether the underlying error is temporary.
func (e *Error) Temporary() bool {
	t, ok := e.Err.(interface{ Temporary() bool })
	return ok && t.Temporary()
}

// A URL represents a parsed URL (technically, a URI reference):
//
//	[scheme:][//[userinfo@]host][/]path[?query][#fragment]
//
// or, for a scheme followed by no slash, scheme:opaque[?query][#fragment].
type URL struct {
	Scheme      string    // lower case, without the ':'
	Opaque      string    // what follows "scheme:" without a slash, still escaped
	User        *Userinfo // the user information of the authority, or nil
	Host        string    // "host" or "host:port", decoded
	Path        string    // decoded; a relative one may lack the leading slash
	RawPath     string    // the path as written, when Path escapes differently
	OmitHost    bool      // "scheme:/path": String writes no "//"
	ForceQuery  bool      // a '?' with nothing after it
	RawQuery    string    // the query as written, without the '?'
	Fragment    string    // decoded, without the '#'
	RawFragment string    // the fragment as written, when it escapes differently
}

// Userinfo holds the user name, and maybe a password, of a URL; it never
// changes once made.
type Userinfo struct {
	username    string
	password    string
	passwordSet bool
}

// User makes a Userinfo of a user name alone.
func User(username string) *Userinfo {
	return &Userinfo{username, "", false}
}

// UserPassword makes a Userinfo of a user name and a password.
func UserPassword(username, password string) *Userinfo {
	return &Userinfo{username, password, true}
}

// Username returns the user name; "" for a nil Userinfo.
func (u *Userinfo) Username() string {
	if u == nil {
		return ""
	}
	return u.username
}

// Password returns the password and whether one is set.
func (u *Userinfo) Password() (string, bool) {
	if u == nil {
		return "", false
	}
	return u.password, u.passwordSet
}

// String returns the encoded "username[:password]".
func (u *Userinfo) String() string {
	if u == nil {
		return ""
	}
	s := escape(u.username, partUserPassword)
	if u.passwordSet {
		s += ":" + escape(u.password, partUserPassword)
	}
	return s
}

// splitScheme splits "scheme:rest". A scheme is a letter followed by
// letters, digits, '+', '-' and '.'; anything else before the first ':'
// means there is no scheme. A ':' at the very start is an error.
func splitScheme(raw string) (scheme, rest string, err error) {
	for i := 0; i < len(raw); i++ {
		c := raw[i]
		switch {
		case 'a' <= c && c <= 'z' || 'A' <= c && c <= 'Z':
		case '0' <= c && c <= '9' || c == '+' || c == '-' || c == '.':
			if i == 0 {
				return "", raw, nil
			}
		case c == ':':
			if i == 0 {
				return "", "", errors.New("missing protocol scheme")
			}
			return raw[:i], raw[i+1:], nil
		default:
			return "", raw, nil
		}
	}
	return "", raw, nil
}

// Parse parses a URL, absolute or relative, with an optional fragment.
// Errors are *Error values.
func Parse(rawURL string) (*URL, error) {
	u, frag := rawURL, ""
	hasFrag := false
	if i := strings.IndexByte(rawURL, '#'); i >= 0 {
		u, frag, hasFrag = rawURL[:i], rawURL[i+1:], true
	}
	url, err := parse(u, false)
	if err != nil {
		return nil, &Error{"parse", u, err}
	}
	if !hasFrag || len(frag) == 0 {
		return url, nil
	}
	if err := url.setFragment(frag); err != nil {
		return nil, &Error{"parse", rawURL, err}
	}
	return url, nil
}

// ParseRequestURI parses a URL as it comes in an HTTP request line: an
// absolute URL or an absolute path, without a fragment (a '#' is part of
// the path or query).
func ParseRequestURI(rawURL string) (*URL, error) {
	url, err := parse(rawURL, true)
	if err != nil {
		return nil, &Error{"parse", rawURL, err}
	}
	return url, nil
}

// hasControlByte reports whether s holds an ASCII control character.
func hasControlByte(s string) bool {
	for i := 0; i < len(s); i++ {
		if c := s[i]; c < ' ' || c == 0x7f {
			return true
		}
	}
	return false
}

// parse parses a URL without its fragment; request says whether it comes
// from a request line (no relative references then).
func parse(raw string, request bool) (*URL, error) {
	if hasControlByte(raw) {
		return nil, errors.New("net/url: invalid control character in URL")
	}
	if len(raw) == 0 && request {
		return nil, errors.New("empty url")
	}
	url := new(URL)
	if raw == "*" {
		url.Path = "*"
		return url, nil
	}
	scheme, rest, err := splitScheme(raw)
	if err != nil {
		return nil, err
	}
	url.Scheme = strings.ToLower(scheme)

	// A lone '?' at the end asks for an empty query.
	if strings.HasSuffix(rest, "?") && strings.Count(rest, "?") == 1 {
		url.ForceQuery = true
		rest = rest[:len(rest)-1]
	} else if i := strings.IndexByte(rest, '?'); i >= 0 {
		rest, url.RawQuery = rest[:i], rest[i+1:]
	}

	if !strings.HasPrefix(rest, "/") {
		if len(url.Scheme) != 0 {
			// A rootless path after a scheme is opaque ("mailto:x@y").
			url.Opaque = rest
			return url, nil
		}
		if request {
			return nil, errors.New("invalid URI for request")
		}
		// A colon in the first segment of a relative path would read as
		// a scheme.
		first := rest
		if i := strings.IndexByte(rest, '/'); i >= 0 {
			first = rest[:i]
		}
		if strings.IndexByte(first, ':') >= 0 {
			return nil, errors.New("first path segment in URL cannot contain colon")
		}
	}

	if (len(url.Scheme) != 0 || !request && !strings.HasPrefix(rest, "///")) && strings.HasPrefix(rest, "//") {
		authority := rest[2:]
		rest = ""
		if i := strings.IndexByte(authority, '/'); i >= 0 {
			authority, rest = authority[:i], authority[i:]
		}
		url.User, url.Host, err = parseAuthority(authority)
		if err != nil {
			return nil, err
		}
	} else if len(url.Scheme) != 0 && strings.HasPrefix(rest, "/") {
		// "scheme:/path" has no authority, and String keeps it so.
		url.OmitHost = true
	}
	if err := url.setPath(rest); err != nil {
		return nil, err
	}
	return url, nil
}

// parseAuthority parses "[userinfo@]host"; the last '@' ends the user
// information.
func parseAuthority(authority string) (user *Userinfo, host string, err error) {
	at := strings.LastIndexByte(authority, '@')
	host, err = parseHost(authority[at+1:])
	if err != nil {
		return nil, "", err
	}
	if at < 0 {
		return nil, host, nil
	}
	info := authority[:at]
	if !validUserinfo(info) {
		return nil, "", errors.New("net/url: invalid userinfo")
	}
	name, password, hasPassword := info, "", false
	if i := strings.IndexByte(info, ':'); i >= 0 {
		name, password, hasPassword = info[:i], info[i+1:], true
	}
	if name, err = unescape(name, partUserPassword); err != nil {
		return nil, "", err
	}
	if !hasPassword {
		return User(name), host, nil
	}
	if password, err = unescape(password, partUserPassword); err != nil {
		return nil, "", err
	}
	return UserPassword(name, password), host, nil
}

// validUserinfo reports whether s holds only the characters RFC 3986
// allows in user information (and '@', which browsers accept).
func validUserinfo(s string) bool {
	for _, r := range s {
		if 'A' <= r && r <= 'Z' || 'a' <= r && r <= 'z' || '0' <= r && r <= '9' {
			continue
		}
		if !strings.ContainsRune("-._:~!$&'()*+,;=%@", r) {
			return false
		}
	}
	return true
}

// validPort reports whether s is empty or a ':' followed by digits.
func validPort(s string) bool {
	if len(s) == 0 {
		return true
	}
	if s[0] != ':' {
		return false
	}
	for i := 1; i < len(s); i++ {
		if s[i] < '0' || s[i] > '9' {
			return false
		}
	}
	return true
}

// parseHost checks the port of "host[:port]" (or "[ipv6][:port]") and
// decodes the host; an IPv6 literal's zone ("%25" and after) follows its
// own escaping rules.
func parseHost(host string) (string, error) {
	if strings.HasPrefix(host, "[") {
		end := strings.LastIndexByte(host, ']')
		if end < 0 {
			return "", errors.New("missing ']' in host")
		}
		if port := host[end+1:]; !validPort(port) {
			return "", fmt.Errorf("invalid port %q after host", port)
		}
		if zone := strings.Index(host[:end], "%25"); zone >= 0 {
			addr, err := unescape(host[:zone], partHost)
			if err != nil {
				return "", err
			}
			z, err := unescape(host[zone:end], partZone)
			if err != nil {
				return "", err
			}
			tail, err := unescape(host[end:], partHost)
			if err != nil {
				return "", err
			}
			return addr + z + tail, nil
		}
	} else if i := strings.LastIndexByte(host, ':'); i >= 0 {
		if port := host[i:]; !validPort(port) {
			return "", fmt.Errorf("invalid port %q after host", port)
		}
	}
	return unescape(host, partHost)
}

// setPath sets Path from the escaped p, and RawPath to p when the default
// escaping of Path would not give p back.
func (u *URL) setPath(p string) error {
	path, err := unescape(p, partPath)
	if err != nil {
		return err
	}
	u.Path = path
	if escape(path, partPath) == p {
		u.RawPath = ""
	} else {
		u.RawPath = p
	}
	return nil
}

// setFragment sets Fragment and RawFragment as setPath does for the path.
func (u *URL) setFragment(f string) error {
	frag, err := unescape(f, partFragment)
	if err != nil {
		return err
	}
	u.Fragment = frag
	if escape(frag, partFragment) == f {
		u.RawFragment = ""
	} else {
		u.RawFragment = f
	}
	return nil
}

// EscapedPath returns the escaped form of u.Path: RawPath when it is a
// valid encoding of Path, else Path escaped by default.
func (u *URL) EscapedPath() string {
	if len(u.RawPath) != 0 && validEncoded(u.RawPath, partPath) {
		if p, err := unescape(u.RawPath, partPath); err == nil && p == u.Path {
			return u.RawPath
		}
	}
	if u.Path == "*" {
		return "*" // the request URI of OPTIONS
	}
	return escape(u.Path, partPath)
}

// EscapedFragment returns the escaped form of u.Fragment: RawFragment when
// it is a valid encoding of Fragment, else Fragment escaped by default.
func (u *URL) EscapedFragment() string {
	if len(u.RawFragment) != 0 && validEncoded(u.RawFragment, partFragment) {
		if f, err := unescape(u.RawFragment, partFragment); err == nil && f == u.Fragment {
			return u.RawFragment
		}
	}
	return escape(u.Fragment, partFragment)
}

// String reassembles the URL:
//
//	scheme:opaque?query#fragment
//	scheme://userinfo@host/path?query#fragment
//
// leaving out the parts that are empty. A relative path whose first
// segment holds a colon gets a "./" in front.
func (u *URL) String() string {
	var b strings.Builder
	if len(u.Scheme) != 0 {
		b.WriteString(u.Scheme)
		b.WriteByte(':')
	}
	if len(u.Opaque) != 0 {
		b.WriteString(u.Opaque)
	} else {
		if (len(u.Scheme) != 0 || len(u.Host) != 0 || u.User != nil) && !(u.OmitHost && len(u.Host) == 0 && u.User == nil) {
			if len(u.Host) != 0 || len(u.Path) != 0 || u.User != nil {
				b.WriteString("//")
			}
			if u.User != nil {
				b.WriteString(u.User.String())
				b.WriteByte('@')
			}
			if len(u.Host) != 0 {
				b.WriteString(escape(u.Host, partHost))
			}
		}
		path := u.EscapedPath()
		if len(path) != 0 && path[0] != '/' && len(u.Host) != 0 {
			b.WriteByte('/')
		}
		if b.Len() == 0 {
			first := path
			if i := strings.IndexByte(path, '/'); i >= 0 {
				first = path[:i]
			}
			if strings.IndexByte(first, ':') >= 0 {
				b.WriteString("./")
			}
		}
		b.WriteString(path)
	}
	if u.ForceQuery || len(u.RawQuery) != 0 {
		b.WriteByte('?')
		b.WriteString(u.RawQuery)
	}
	if len(u.Fragment) != 0 {
		b.WriteByte('#')
		b.WriteString(u.EscapedFragment())
	}
	return b.String()
}

// Redacted is String with the password, if any, replaced by "xxxxx".
func (u *URL) Redacted() string {
	if u == nil {
		return ""
	}
	r := *u
	if _, has := r.User.Password(); has {
		r.User = UserPassword(r.User.Username(), "xxxxx")
	}
	return r.String()
}

// IsAbs reports whether the URL has a scheme.
func (u *URL) IsAbs() bool { return len(u.Scheme) != 0 }

// Query parses RawQuery and returns the values; malformed pairs are
// dropped (ParseQuery reports them).
func (u *URL) Query() Values {
	v, _ := ParseQuery(u.RawQuery)
	return v
}

// RequestURI returns the encoded path?query or opaque?query that an HTTP
// request for u would carry.
func (u *URL) RequestURI() string {
	result := u.Opaque
	if len(result) == 0 {
		result = u.EscapedPath()
		if len(result) == 0 {
			result = "/"
		}
	} else if strings.HasPrefix(result, "//") {
		result = u.Scheme + ":" + result
	}
	if u.ForceQuery || len(u.RawQuery) != 0 {
		result += "?" + u.RawQuery
	}
	return result
}

// splitHostPort splits Host into host and port; a port that is not all
// digits stays with the host; brackets around the host go.
func splitHostPort(hostPort string) (host, port string) {
	host = hostPort
	if i := strings.LastIndexByte(host, ':'); i >= 0 && validPort(host[i:]) {
		host, port = host[:i], host[i+1:]
	}
	if strings.HasPrefix(host, "[") && strings.HasSuffix(host, "]") {
		host = host[1 : len(host)-1]
	}
	return host, port
}

// Hostname returns u.Host without a valid port and without the brackets
// of an IPv6 literal.
func (u *URL) Hostname() string {
	host, _ := splitHostPort(u.Host)
	return host
}

// Port returns the port of u.Host without its colon, or "" when there is
// no valid numeric port.
func (u *URL) Port() string {
	_, port := splitHostPort(u.Host)
	return port
}

// MarshalBinary returns the URL's String.
func (u *URL) MarshalBinary() (text []byte, err error) {
	return []byte(u.String()), nil
}

// UnmarshalBinary parses text into u.
func (u *URL) UnmarshalBinary(text []byte) error {
	u1, err := Parse(string(text))
	if err != nil {
		return err
	}
	*u = *u1
	return nil
}
