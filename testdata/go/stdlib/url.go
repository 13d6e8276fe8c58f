package main

import (
	"fmt"
	"net/url"
)

func main() {
	u, err := url.Parse("https://user:p%40ss@example.com:8443/a%20b/c?q=go+lang&x=1&x=2#frag%20ment")
	if err != nil {
		fmt.Println(err)
		return
	}
	fmt.Println(u.Scheme, u.Host, u.Hostname(), u.Port(), u.Path, u.RawPath, u.RawQuery, u.Fragment)
	fmt.Println(u.User.Username(), u.User.String(), u.Redacted())
	fmt.Println(u.String())
	fmt.Println(u.EscapedPath(), u.RequestURI(), u.IsAbs())
	q := u.Query()
	fmt.Println(q.Get("q"), q["x"], q.Has("y"), q.Encode())
	q.Set("y", "a&b c")
	q.Del("x")
	u.RawQuery = q.Encode()
	fmt.Println(u)

	for _, s := range []string{"mailto:gopher@example.com", "/relative/path?x", "//host/p", "http://[::1]:80/", "http://[fe80::1%25en0]/", "file:///etc/hosts", "a/b:c", "http://h/%2Fslash", "?only", "http:/justpath"} {
		u, err := url.Parse(s)
		if err != nil {
			fmt.Println("error:", err)
			continue
		}
		fmt.Printf("%q: scheme=%q opaque=%q host=%q path=%q raw=%q -> %s\n", s, u.Scheme, u.Opaque, u.Host, u.Path, u.RawPath, u)
	}
	for _, s := range []string{"http://[::1", "http://h:port/", "%zz", ":foo", "http://us er@h/", "http://h/\x7f", "1http://x", "./a:b"} {
		_, err := url.Parse(s)
		fmt.Println(err)
	}
	_, err = url.ParseRequestURI("relative")
	fmt.Println(err)

	base, _ := url.Parse("http://a/b/c/d;p?q")
	for _, ref := range []string{"g", "./g", "g/", "/g", "//g", "?y", "g?y", "#s", "..", "../g", "../..", "../../../g", "g;x=1/../y"} {
		r, _ := base.Parse(ref)
		fmt.Println(ref, "=>", r)
	}
	fmt.Println(url.QueryEscape("a b/c?d=e&f+g~"), url.PathEscape("a b/c?d=e&f+g~"))
	s, err := url.QueryUnescape("a+b%20c%2F")
	fmt.Printf("%q %v\n", s, err)
	s, err = url.PathUnescape("a+b%20c%2F")
	fmt.Printf("%q %v\n", s, err)
	_, err = url.QueryUnescape("bad%2")
	fmt.Println(err)
	v, err := url.ParseQuery("a=1&b=2&a=3&bad=%zz&semi=1;2")
	fmt.Println(v, err)
	j, err := url.JoinPath("https://example.com/api/", "v1", "../v2", "items/")
	fmt.Println(j, err)
	fmt.Println(u.JoinPath("more", "x"))
}
