package list_test

import (
	reallist "container/list"
	"fmt"
	"math/rand"
	"strings"
	"testing"

	"gosrctest/container/list"
)

func dump(l *list.List) string {
	var b strings.Builder
	for e := l.Front(); e != nil; e = e.Next() {
		fmt.Fprint(&b, e.Value, " ")
	}
	b.WriteString("|")
	for e := l.Back(); e != nil; e = e.Prev() {
		fmt.Fprint(&b, " ", e.Value)
	}
	return fmt.Sprintf("%s (%d)", b.String(), l.Len())
}

func dumpReal(l *reallist.List) string {
	var b strings.Builder
	for e := l.Front(); e != nil; e = e.Next() {
		fmt.Fprint(&b, e.Value, " ")
	}
	b.WriteString("|")
	for e := l.Back(); e != nil; e = e.Prev() {
		fmt.Fprint(&b, " ", e.Value)
	}
	return fmt.Sprintf("%s (%d)", b.String(), l.Len())
}

// TestRandomOperations replays the same random operations on this list and
// the real one, including elements of other lists and removed elements.
func TestRandomOperations(t *testing.T) {
	rng := rand.New(rand.NewSource(5))
	var a, other list.List // zero values are usable
	var ra, rother reallist.List
	var es, oes []*list.Element
	var res, roes []*reallist.Element
	other.PushBack("o")
	oes = append(oes, other.Front())
	rother.PushBack("o")
	roes = append(roes, rother.Front())
	pick := func() (*list.Element, *reallist.Element) {
		if len(es) == 0 || rng.Intn(8) == 0 {
			return oes[0], roes[0]
		}
		i := rng.Intn(len(es))
		return es[i], res[i]
	}
	for step := 0; step < 3000; step++ {
		v := step
		switch op := rng.Intn(12); op {
		case 0:
			es, res = append(es, a.PushFront(v)), append(res, ra.PushFront(v))
		case 1:
			es, res = append(es, a.PushBack(v)), append(res, ra.PushBack(v))
		case 2, 3:
			e, re := pick()
			ne, rne := a.InsertBefore(v, e), ra.InsertBefore(v, re)
			if op == 3 {
				ne, rne = a.InsertAfter(v, e), ra.InsertAfter(v, re)
			}
			if (ne == nil) != (rne == nil) {
				t.Fatalf("step %d: insert nil mismatch", step)
			}
			if ne != nil {
				es, res = append(es, ne), append(res, rne)
			}
		case 4:
			e, re := pick()
			if fmt.Sprint(a.Remove(e)) != fmt.Sprint(ra.Remove(re)) {
				t.Fatalf("step %d: Remove value", step)
			}
		case 5:
			e, re := pick()
			a.MoveToFront(e)
			ra.MoveToFront(re)
		case 6:
			e, re := pick()
			a.MoveToBack(e)
			ra.MoveToBack(re)
		case 7, 8:
			e, re := pick()
			m, rm := pick()
			if op == 7 {
				a.MoveBefore(e, m)
				ra.MoveBefore(re, rm)
			} else {
				a.MoveAfter(e, m)
				ra.MoveAfter(re, rm)
			}
		case 9:
			if a.Len() < 50 {
				a.PushBackList(&a)
				ra.PushBackList(&ra)
			}
		case 10:
			if a.Len() < 50 {
				a.PushFrontList(&other)
				ra.PushFrontList(&rother)
			}
		case 11:
			if rng.Intn(20) == 0 {
				a.Init()
				ra.Init()
				es, res = nil, nil
			}
		}
		if got, want := dump(&a), dumpReal(&ra); got != want {
			t.Fatalf("step %d: %s\nwant %s", step, got, want)
		}
	}
	if dump(&other) != "o | o (1)" {
		t.Errorf("other list changed: %s", dump(&other))
	}
}

func TestRemovedElement(t *testing.T) {
	l := list.New()
	e := l.PushBack(1)
	l.PushBack(2)
	l.Remove(e)
	if e.Next() != nil || e.Prev() != nil || l.Remove(e) != 1 || l.Len() != 1 {
		t.Error("removed element still linked")
	}
	var z list.List
	if z.Front() != nil || z.Back() != nil || z.Len() != 0 {
		t.Error("zero list")
	}
}
