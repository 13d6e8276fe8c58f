package path_test

import (
	"fmt"
	"math/rand"
	realpath "path"
	"testing"

	"gosrctest/path"
)

// randomPath builds paths from elements that exercise Clean's rules.
func randomPath(rng *rand.Rand, parts []string) string {
	s := ""
	for n := rng.Intn(7); n > 0; n-- {
		s += parts[rng.Intn(len(parts))]
	}
	return s
}

func TestAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(17))
	parts := []string{"/", "//", ".", "..", "a", "b.c", ".d", "e.", "/./", "/../", "x.tar.gz"}
	for i := 0; i < 20000; i++ {
		p := randomPath(rng, parts)
		q := randomPath(rng, parts)
		d, f := path.Split(p)
		rd, rf := realpath.Split(p)
		checks := []struct{ name, got, want string }{
			{"Clean", path.Clean(p), realpath.Clean(p)},
			{"Base", path.Base(p), realpath.Base(p)},
			{"Dir", path.Dir(p), realpath.Dir(p)},
			{"Ext", path.Ext(p), realpath.Ext(p)},
			{"Split", d + "|" + f, rd + "|" + rf},
			{"Join", path.Join(p, q), realpath.Join(p, q)},
			{"Join3", path.Join("", p, "", q), realpath.Join("", p, "", q)},
			{"IsAbs", fmt.Sprint(path.IsAbs(p)), fmt.Sprint(realpath.IsAbs(p))},
		}
		for _, c := range checks {
			if c.got != c.want {
				t.Fatalf("%s(%q, %q) = %q, want %q", c.name, p, q, c.got, c.want)
			}
		}
	}
	if path.Join() != "" || path.Join("", "") != "" {
		t.Error("Join of nothing")
	}
}

func TestMatchAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(18))
	pat := []string{"*", "?", "a", "b", "/", "\\", "[", "]", "^", "-", "[a-c]", "[^b]", "[]", "\\*", "é", "[é-ë]", "\xa9", "[\\]]"}
	names := []string{"a", "b", "c", "/", "é", "ê", "*", "]", "-", "\xa9", "ab", "x"}
	for i := 0; i < 100000; i++ {
		p := randomPath(rng, pat)
		n := randomPath(rng, names)
		got, gerr := path.Match(p, n)
		want, werr := realpath.Match(p, n)
		if got != want || gerr != nil != (werr != nil) {
			t.Fatalf("Match(%q, %q) = %v, %v; want %v, %v", p, n, got, gerr, want, werr)
		}
		if gerr != nil && gerr.Error() != werr.Error() {
			t.Fatalf("error text %q", gerr)
		}
	}
}
