package url_test

import (
	"fmt"
	"math/rand"
	realurl "net/url"
	"reflect"
	"strings"
	"testing"

	"gosrctest/net/url"
)

var pieces = []string{
	"http", "HTTPS", "mailto", "x+y", "1a", ":", "//", "/", "///", "@", "user", "p%40ss", ":pw", "[", "]",
	"::1", "%25en0", "example.com", ":8080", ":80x", "?", "&", "=", "#", "a b", "%20", "%2f", "%zz", "%", "+",
	".", "..", "./", "../", "é", "~", "!", "$", ";", ",", "*", "'", "\x7f", "\"", "<", "|", "%41", "%e2%82%ac",
}

func randomURL(rng *rand.Rand) string {
	var b strings.Builder
	for n := rng.Intn(9); n > 0; n-- {
		b.WriteString(pieces[rng.Intn(len(pieces))])
	}
	return b.String()
}

// describe prints every field and derived value of a URL, so that two
// packages' results compare as strings.
func describe(u interface{}) string {
	switch u := u.(type) {
	case *url.URL:
		if u == nil {
			return "nil"
		}
		pw, has := u.User.Password()
		return fmt.Sprintf("%q %q user=%v(%q %q %v) %q %q %q omit=%v force=%v %q %q %q | %q %q %q %q %q %q %q %v %v",
			u.Scheme, u.Opaque, u.User != nil, u.User.Username(), pw, has, u.Host, u.Path, u.RawPath, u.OmitHost,
			u.ForceQuery, u.RawQuery, u.Fragment, u.RawFragment, u.String(), u.EscapedPath(), u.EscapedFragment(),
			u.RequestURI(), u.Hostname(), u.Port(), u.Redacted(), u.IsAbs(), map[string][]string(u.Query()))
	case *realurl.URL:
		if u == nil {
			return "nil"
		}
		pw, has := u.User.Password()
		return fmt.Sprintf("%q %q user=%v(%q %q %v) %q %q %q omit=%v force=%v %q %q %q | %q %q %q %q %q %q %q %v %v",
			u.Scheme, u.Opaque, u.User != nil, u.User.Username(), pw, has, u.Host, u.Path, u.RawPath, u.OmitHost,
			u.ForceQuery, u.RawQuery, u.Fragment, u.RawFragment, u.String(), u.EscapedPath(), u.EscapedFragment(),
			u.RequestURI(), u.Hostname(), u.Port(), u.Redacted(), u.IsAbs(), map[string][]string(u.Query()))
	}
	panic("unknown")
}

func TestParseAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(21))
	var mine []*url.URL
	var real []*realurl.URL
	for i := 0; i < 50000; i++ {
		s := randomURL(rng)
		for _, request := range []bool{false, true} {
			var u *url.URL
			var ru *realurl.URL
			var err, rerr error
			if request {
				u, err = url.ParseRequestURI(s)
				ru, rerr = realurl.ParseRequestURI(s)
			} else {
				u, err = url.Parse(s)
				ru, rerr = realurl.Parse(s)
			}
			if fmt.Sprint(err) != fmt.Sprint(rerr) {
				t.Fatalf("Parse(%q, request=%v) error %v, want %v", s, request, err, rerr)
			}
			if got, want := describe(u), describe(ru); got != want {
				t.Fatalf("Parse(%q, request=%v):\n%s\nwant\n%s", s, request, got, want)
			}
			if err == nil && !request {
				mine, real = append(mine, u), append(real, ru)
			}
		}
	}
	// Resolution and joining over pairs of the parsed URLs.
	for i := 0; i < 50000; i++ {
		a, b := rng.Intn(len(mine)), rng.Intn(len(mine))
		if got, want := describe(mine[a].ResolveReference(mine[b])), describe(real[a].ResolveReference(real[b])); got != want {
			t.Fatalf("%q.ResolveReference(%q):\n%s\nwant\n%s", real[a], real[b], got, want)
		}
		elems := []string{real[b].Path, "x/", "..", ""}[:rng.Intn(4)]
		if got, want := describe(mine[a].JoinPath(elems...)), describe(real[a].JoinPath(elems...)); got != want {
			t.Fatalf("%q.JoinPath(%q):\n%s\nwant\n%s", real[a], elems, got, want)
		}
		gs, gerr := url.JoinPath(real[a].String(), elems...)
		ws, werr := realurl.JoinPath(real[a].String(), elems...)
		if gs != ws || fmt.Sprint(gerr) != fmt.Sprint(werr) {
			t.Fatalf("JoinPath(%q, %q) = %q, %v; want %q, %v", real[a], elems, gs, gerr, ws, werr)
		}
	}
}

func TestEscapingAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(22))
	for i := 0; i < 50000; i++ {
		s := randomURL(rng)
		if got, want := url.QueryEscape(s), realurl.QueryEscape(s); got != want {
			t.Fatalf("QueryEscape(%q) = %q, want %q", s, got, want)
		}
		if got, want := url.PathEscape(s), realurl.PathEscape(s); got != want {
			t.Fatalf("PathEscape(%q) = %q, want %q", s, got, want)
		}
		g, gerr := url.QueryUnescape(s)
		w, werr := realurl.QueryUnescape(s)
		if g != w || fmt.Sprint(gerr) != fmt.Sprint(werr) {
			t.Fatalf("QueryUnescape(%q) = %q, %v; want %q, %v", s, g, gerr, w, werr)
		}
		g, gerr = url.PathUnescape(s)
		w, werr = realurl.PathUnescape(s)
		if g != w || fmt.Sprint(gerr) != fmt.Sprint(werr) {
			t.Fatalf("PathUnescape(%q) = %q, %v; want %q, %v", s, g, gerr, w, werr)
		}
		v, verr := url.ParseQuery(s)
		rv, rverr := realurl.ParseQuery(s)
		if !reflect.DeepEqual(map[string][]string(v), map[string][]string(rv)) || fmt.Sprint(verr) != fmt.Sprint(rverr) {
			t.Fatalf("ParseQuery(%q) = %v, %v; want %v, %v", s, v, verr, rv, rverr)
		}
		if v.Encode() != rv.Encode() {
			t.Fatalf("Encode of %q: %q, want %q", s, v.Encode(), rv.Encode())
		}
	}
}

func TestValuesAndUserinfo(t *testing.T) {
	v := url.Values{}
	v.Set("name", "Ava")
	v.Add("friend", "Jess")
	v.Add("friend", "Sarah")
	v.Add("z", "a b&c")
	if v.Get("friend") != "Jess" || v.Get("none") != "" || !v.Has("name") || v.Has("none") {
		t.Error("Get/Has")
	}
	if got := v.Encode(); got != "friend=Jess&friend=Sarah&name=Ava&z=a+b%26c" {
		t.Errorf("Encode = %q", got)
	}
	v.Del("friend")
	if v.Has("friend") || url.Values(nil).Encode() != "" {
		t.Error("Del / nil Encode")
	}
	u := &url.URL{Scheme: "https", User: url.UserPassword("me@x", "p:w/"), Host: "h", Path: "/a b"}
	if got := u.String(); got != "https://me%40x:p%3Aw%2F@h/a%20b" {
		t.Errorf("String = %q", got)
	}
	if got := u.Redacted(); got != "https://me%40x:xxxxx@h/a%20b" {
		t.Errorf("Redacted = %q", got)
	}
	var nilInfo *url.Userinfo
	if nilInfo.Username() != "" || nilInfo.String() != "" {
		t.Error("nil Userinfo")
	}
	_, err := url.Parse("http://[::1")
	var ue *url.Error
	if e, ok := err.(*url.Error); !ok || e.Op != "parse" || e.Unwrap() == nil || e.Timeout() || e.Temporary() {
		t.Errorf("error %#v", err)
	} else {
		ue = e
	}
	if ue != nil && ue.Error() != `parse "http://[::1": missing ']' in host` {
		t.Errorf("error text %q", ue.Error())
	}
	var m url.URL
	if err := m.UnmarshalBinary([]byte("http://x/y?z")); err != nil || m.Host != "x" {
		t.Errorf("UnmarshalBinary %v", err)
	}
	if b, _ := m.MarshalBinary(); string(b) != "http://x/y?z" {
		t.Errorf("MarshalBinary %q", b)
	}
	base, _ := url.Parse("http://a/b/c/d;p?q")
	for ref, want := range map[string]string{"g": "http://a/b/c/g", "../..": "http://a/", "?y": "http://a/b/c/d;p?y", "#s": "http://a/b/c/d;p?q#s", "//g": "http://g", "../../../g": "http://a/g"} {
		if got, err := base.Parse(ref); err != nil || got.String() != want {
			t.Errorf("Parse(%q) = %v, %v; want %q", ref, got, err, want)
		}
	}
}
