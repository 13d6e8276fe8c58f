package sort_test

import (
	"fmt"
	"math"
	"math/rand"
	"reflect"
	realsort "sort"
	"strings"
	"testing"

	"gosrctest/sort"
)

// counting wraps an IntSlice and counts calls, to show Stable's bounds.
type counting struct {
	sort.IntSlice
	less, swap int
}

func (c *counting) Less(i, j int) bool { c.less++; return c.IntSlice.Less(i, j) }
func (c *counting) Swap(i, j int)      { c.swap++; c.IntSlice.Swap(i, j) }

func inputs(rng *rand.Rand) map[string][]int {
	m := map[string][]int{}
	for _, n := range []int{0, 1, 2, 7, 12, 13, 20, 21, 49, 50, 64, 257, 1000, 4096} {
		r, s, rev, few, eq, saw := make([]int, n), make([]int, n), make([]int, n), make([]int, n), make([]int, n), make([]int, n)
		for i := 0; i < n; i++ {
			r[i], s[i], rev[i], few[i], eq[i], saw[i] = rng.Intn(1<<20), i, n-i, rng.Intn(4), 7, i%17
		}
		for name, v := range map[string][]int{"random": r, "sorted": s, "reversed": rev, "few": few, "equal": eq, "saw": saw} {
			m[fmt.Sprint(name, n)] = v
		}
	}
	return m
}

func TestSortMatchesRealSort(t *testing.T) {
	rng := rand.New(rand.NewSource(3))
	for name, in := range inputs(rng) {
		want := append([]int{}, in...)
		realsort.Ints(want)
		for _, how := range []string{"Sort", "Stable", "Slice", "SliceStable", "Ints", "IntSliceSort"} {
			got := append([]int{}, in...)
			switch how {
			case "Sort":
				sort.Sort(sort.IntSlice(got))
			case "Stable":
				c := &counting{IntSlice: got}
				sort.Stable(c)
				if n := len(got); n > 1 {
					lg := math.Log2(float64(n)) + 1
					if float64(c.less) > 4*float64(n)*lg || float64(c.swap) > 2*float64(n)*lg*lg+float64(n*stableBlockSquared) {
						t.Errorf("%s: Stable made %d Less and %d Swap calls", name, c.less, c.swap)
					}
				}
			case "Slice":
				sort.Slice(got, func(i, j int) bool { return got[i] < got[j] })
			case "SliceStable":
				sort.SliceStable(got, func(i, j int) bool { return got[i] < got[j] })
			case "Ints":
				sort.Ints(got)
			case "IntSliceSort":
				sort.IntSlice(got).Sort()
			}
			if !reflect.DeepEqual(got, want) {
				t.Fatalf("%s %s: wrong result", how, name)
			}
		}
		desc := append([]int{}, in...)
		sort.Sort(sort.Reverse(sort.IntSlice(desc)))
		if !realsort.SliceIsSorted(desc, func(i, j int) bool { return desc[i] > desc[j] }) {
			t.Fatalf("Reverse %s", name)
		}
	}
}

const stableBlockSquared = 400

func TestStability(t *testing.T) {
	rng := rand.New(rand.NewSource(4))
	for _, n := range []int{5, 20, 21, 41, 100, 1001, 5000} {
		recs := make([]rec, n)
		for i := range recs {
			recs[i] = rec{rng.Intn(5), i}
		}
		want := append([]rec{}, recs...)
		realsort.SliceStable(want, func(i, j int) bool { return want[i].k < want[j].k })
		got := append([]rec{}, recs...)
		sort.SliceStable(got, func(i, j int) bool { return got[i].k < got[j].k })
		if !reflect.DeepEqual(got, want) {
			t.Fatalf("SliceStable n=%d not stable", n)
		}
		got2 := append([]rec{}, recs...)
		sort.Stable(byKey(got2))
		if !reflect.DeepEqual(got2, want) {
			t.Fatalf("Stable n=%d not stable", n)
		}
	}
}

type rec struct{ k, seq int }

type byKey []rec

func (b byKey) Len() int           { return len(b) }
func (b byKey) Less(i, j int) bool { return b[i].k < b[j].k }
func (b byKey) Swap(i, j int)      { b[i], b[j] = b[j], b[i] }

func TestFloatsAndStrings(t *testing.T) {
	nan := math.NaN()
	f := []float64{2, nan, -math.Inf(1), 1, nan, math.Inf(1), -0.5}
	g := append([]float64{}, f...)
	realsort.Float64s(f)
	sort.Float64s(g)
	if fmt.Sprint(f) != fmt.Sprint(g) || !sort.Float64sAreSorted(g) {
		t.Errorf("Float64s %v want %v", g, f)
	}
	h := append([]float64{}, g...)
	sort.Sort(sort.Float64Slice(h))
	if fmt.Sprint(h) != fmt.Sprint(f) {
		t.Errorf("Float64Slice %v", h)
	}
	s := strings.Fields("pear apple fig banana apple Zebra")
	w := append([]string{}, s...)
	realsort.Strings(w)
	sort.Strings(s)
	if !reflect.DeepEqual(s, w) || !sort.StringsAreSorted(s) || sort.IntsAreSorted([]int{2, 1}) {
		t.Errorf("Strings %q", s)
	}
	if sort.IsSorted(sort.IntSlice{1, 3, 2}) || !sort.IsSorted(sort.StringSlice{"a", "b"}) {
		t.Error("IsSorted")
	}
	desc := []int{3, 2, 2}
	if !sort.SliceIsSorted(desc, func(i, j int) bool { return desc[i] > desc[j] }) || sort.SliceIsSorted(desc, func(i, j int) bool { return desc[i] < desc[j] }) {
		t.Error("SliceIsSorted")
	}
}

func TestSearch(t *testing.T) {
	ints := []int{1, 2, 2, 4, 8}
	floats := []float64{-1, 0.5, 0.5, 3}
	strs := []string{"a", "c", "c", "e"}
	for x := 0; x <= 9; x++ {
		if got, want := sort.SearchInts(ints, x), realsort.SearchInts(ints, x); got != want || sort.IntSlice(ints).Search(x) != want {
			t.Errorf("SearchInts %d: %d want %d", x, got, want)
		}
		fx := float64(x)/2 - 1
		if got, want := sort.SearchFloat64s(floats, fx), realsort.SearchFloat64s(floats, fx); got != want || sort.Float64Slice(floats).Search(fx) != want {
			t.Errorf("SearchFloat64s %v: %d want %d", fx, got, want)
		}
		sx := string(rune('a' + x))
		if got, want := sort.SearchStrings(strs, sx), realsort.SearchStrings(strs, sx); got != want || sort.StringSlice(strs).Search(sx) != want {
			t.Errorf("SearchStrings %q: %d want %d", sx, got, want)
		}
		cmp := func(i int) int { return x - ints[i] }
		gi, gf := sort.Find(len(ints), cmp)
		wi, wf := realsort.Find(len(ints), cmp)
		if gi != wi || gf != wf {
			t.Errorf("Find %d: %d %v want %d %v", x, gi, gf, wi, wf)
		}
	}
	// Search never calls f outside [0, n).
	calls := 0
	if got := sort.Search(100, func(i int) bool {
		if i < 0 || i >= 100 {
			t.Fatalf("f(%d)", i)
		}
		calls++
		return i >= 37
	}); got != 37 || calls > 8 {
		t.Errorf("Search = %d after %d calls", got, calls)
	}
	if sort.Search(0, func(int) bool { panic("called") }) != 0 {
		t.Error("Search(0)")
	}
}

func TestSliceOfNonSlicePanics(t *testing.T) {
	defer func() {
		if r := recover(); fmt.Sprint(r) != "reflect: call of Swapper on int Value" {
			t.Errorf("recovered %v", r)
		}
	}()
	sort.Slice(3, func(i, j int) bool { return false })
}
