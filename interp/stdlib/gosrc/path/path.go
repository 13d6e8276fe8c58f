// Package path implements operations on slash-separated paths, such as
// the paths of URLs; for the host's file names use path/filepath.
package path

import "strings"

// Clean returns the shortest path name equivalent to path by purely
// lexical processing: runs of slashes become one, "." elements go, each
// ".." goes with the element before it, and ".." at the start of a rooted
// path goes. The result ends in a slash only for the root "/", and is "."
// when nothing is left.
func Clean(path string) string {
	if len(path) == 0 {
		return "."
	}
	rooted := path[0] == '/'
	// out holds the cleaned elements; dotdot counts the leading ".." of an
	// unrooted path, which no element can cancel.
	out := make([]string, 0, 8)
	dotdot := 0
	for _, elem := range strings.Split(path, "/") {
		if len(elem) == 0 {
			continue
		}
		switch elem {
		case ".":
		case "..":
			switch {
			case len(out) > dotdot:
				out = out[:len(out)-1]
			case !rooted:
				out = append(out, "..")
				dotdot++
			}
		default:
			out = append(out, elem)
		}
	}
	s := strings.Join(out, "/")
	if rooted {
		return "/" + s
	}
	if len(s) == 0 {
		return "."
	}
	return s
}

// Split splits path after its last slash into a directory and a file
// name; dir is empty without a slash. dir+file == path.
func Split(path string) (dir, file string) {
	i := strings.LastIndex(path, "/")
	return path[:i+1], path[i+1:]
}

// Join joins the non-empty elements with slashes and cleans the result;
// it returns "" when every element is empty.
func Join(elem ...string) string {
	n := 0
	for _, e := range elem {
		n += len(e)
	}
	if n == 0 {
		return ""
	}
	parts := make([]string, 0, len(elem))
	for _, e := range elem {
		if len(e) != 0 {
			parts = append(parts, e)
		}
	}
	return Clean(strings.Join(parts, "/"))
}

// Ext returns the file name extension of path: the suffix from the last
// dot of the final element, or "" when that element has no dot.
func Ext(path string) string {
	for i := len(path) - 1; i >= 0 && path[i] != '/'; i-- {
		if path[i] == '.' {
			return path[i:]
		}
	}
	return ""
}

// Base returns the last element of path, ignoring trailing slashes: "."
// for the empty path and "/" for a path of only slashes.
func Base(path string) string {
	if len(path) == 0 {
		return "."
	}
	path = strings.TrimRight(path, "/")
	if len(path) == 0 {
		return "/"
	}
	if i := strings.LastIndex(path, "/"); i >= 0 {
		path = path[i+1:]
	}
	return path
}

// IsAbs reports whether the path is absolute.
func IsAbs(path string) bool {
	return len(path) > 0 && path[0] == '/'
}

// Dir returns all but the last element of path, cleaned: what Split puts
// in dir, without its trailing slash. It is "." for a path without a
// slash.
func Dir(path string) string {
	dir, _ := Split(path)
	return Clean(dir)
}
