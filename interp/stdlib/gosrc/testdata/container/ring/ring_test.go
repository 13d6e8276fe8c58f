package ring_test

import (
	realring "container/ring"
	"fmt"
	"testing"

	"gosrctest/container/ring"
)

func values(r *ring.Ring) string {
	var s []any
	r.Do(func(v any) { s = append(s, v) })
	return fmt.Sprint(len(s), r.Len(), s)
}

func realValues(r *realring.Ring) string {
	var s []any
	r.Do(func(v any) { s = append(s, v) })
	return fmt.Sprint(len(s), r.Len(), s)
}

func TestAgainstReal(t *testing.T) {
	for n := 0; n <= 6; n++ {
		for k := -8; k <= 8; k++ {
			a, b := ring.New(n), realring.New(n)
			if n == 0 {
				if a != nil || values(a) != realValues(b) {
					t.Fatal("New(0)")
				}
				continue
			}
			for i := 0; i < n; i++ {
				a.Value, b.Value = i, i
				a, b = a.Next(), b.Next()
			}
			a, b = a.Move(k), b.Move(k)
			if values(a) != realValues(b) || values(a.Prev()) != realValues(b.Prev()) {
				t.Fatalf("n=%d Move(%d): %s / %s", n, k, values(a), realValues(b))
			}
			u, ru := a.Unlink(k), b.Unlink(k)
			if values(u) != realValues(ru) || values(a) != realValues(b) {
				t.Fatalf("n=%d Unlink(%d): %s %s / %s %s", n, k, values(u), values(a), realValues(ru), realValues(b))
			}
			// Link another ring in, then the ring with itself.
			o, ro := ring.New(2), realring.New(2)
			o.Value, ro.Value = "x", "x"
			if values(a.Link(o)) != realValues(b.Link(ro)) || values(a) != realValues(b) {
				t.Fatalf("n=%d Link other", n)
			}
			if values(a.Link(a.Move(2))) != realValues(b.Link(b.Move(2))) || values(a) != realValues(b) {
				t.Fatalf("n=%d Link self", n)
			}
		}
	}
	var z ring.Ring
	if z.Len() != 1 || z.Next() != &z || z.Prev() != &z || z.Move(3) != &z {
		t.Error("zero ring")
	}
}
