// Resolving references against a base URL (RFC 3986, section 5) and
// joining paths.
package url

import (
	"path"
	"strings"
)

// Parse parses ref in the context of u: the result is ref resolved
// against u.
func (u *URL) Parse(ref string) (*URL, error) {
	r, err := Parse(ref)
	if err != nil {
		return nil, err
	}
	return u.ResolveReference(r), nil
}

// ResolveReference resolves the reference ref against the base u: an
// absolute ref stands alone (with its dot segments removed), a path
// relative to u replaces u's last segment, and an empty ref keeps u's query
// and fragment. u must be absolute for a result that is.
func (u *URL) ResolveReference(ref *URL) *URL {
	url := *ref
	if len(ref.Scheme) == 0 {
		url.Scheme = u.Scheme
	}
	if len(ref.Scheme) != 0 || len(ref.Host) != 0 || ref.User != nil {
		url.setPath(resolvePath(ref.EscapedPath(), ""))
		return &url
	}
	if len(ref.Opaque) != 0 {
		url.User = nil
		url.Host = ""
		url.Path = ""
		return &url
	}
	if len(ref.Path) == 0 && !ref.ForceQuery && len(ref.RawQuery) == 0 {
		url.RawQuery = u.RawQuery
		if len(ref.Fragment) == 0 {
			url.Fragment = u.Fragment
			url.RawFragment = u.RawFragment
		}
	}
	url.Host = u.Host
	url.User = u.User
	url.setPath(resolvePath(u.EscapedPath(), ref.EscapedPath()))
	return &url
}

// resolvePath merges the escaped reference path ref with base and removes
// the dot segments. The result starts with '/' unless it is empty; a
// trailing "." or ".." leaves a trailing slash.
func resolvePath(base, ref string) string {
	var full string
	switch {
	case len(ref) == 0:
		full = base
	case ref[0] != '/':
		full = base[:strings.LastIndexByte(base, '/')+1] + ref
	default:
		full = ref
	}
	if len(full) == 0 {
		return ""
	}
	// The result is "/" followed by out. A segment joins out after a
	// slash unless out is empty and nothing was dropped since it became
	// so: a dropped "." leaves its slash behind, as Go's resolution does.
	var out []byte
	bare := true // the next segment needs no slash
	segs := strings.Split(full, "/")
	for _, seg := range segs {
		switch seg {
		case ".":
			bare = false
		case "..":
			if i := strings.LastIndexByte(string(out), '/'); i >= 0 {
				out = out[:i]
			} else {
				out, bare = out[:0], true
			}
		default:
			if !bare {
				out = append(out, '/')
			}
			out = append(out, seg...)
			bare = false
		}
	}
	r := "/" + string(out)
	if last := segs[len(segs)-1]; last == "." || last == ".." {
		r += "/"
	}
	// A leading empty segment doubles the leading slash; one goes.
	if len(r) > 1 && r[1] == '/' {
		r = r[1:]
	}
	return r
}

// JoinPath returns a copy of u with the elements joined to its path and
// the result cleaned of "." and ".." segments and repeated slashes; a
// relative path stays relative, and a trailing slash of the last element
// (u's path when there are none, rooted for joining) stays.
func (u *URL) JoinPath(elem ...string) *URL {
	elem = append([]string{u.EscapedPath()}, elem...)
	var p string
	if !strings.HasPrefix(elem[0], "/") {
		// Rooted for joining, so that ".." cannot climb above the start.
		elem[0] = "/" + elem[0]
		p = path.Join(elem...)[1:]
	} else {
		p = path.Join(elem...)
	}
	if strings.HasSuffix(elem[len(elem)-1], "/") && !strings.HasSuffix(p, "/") {
		p += "/"
	}
	url := *u
	url.setPath(p)
	return &url
}

// JoinPath parses base and returns it with the elements joined to its
// path, as URL.JoinPath does (also for no elements: "http://h" becomes
// "http://h/").
func JoinPath(base string, elem ...string) (result string, err error) {
	url, err := Parse(base)
	if err != nil {
		return "", err
	}
	return url.JoinPath(elem...).String(), nil
}
