package slices_test

import (
	"fmt"
	"math"
	"math/rand"
	"reflect"
	"sort"
	"strings"
	"testing"

	"gosrctest/slices"
)

func TestSearchAndCompare(t *testing.T) {
	s := []int{3, 1, 4, 1, 5}
	if slices.Index(s, 1) != 1 || slices.Index(s, 9) != -1 || !slices.Contains(s, 5) || slices.Contains(s, 2) {
		t.Error("Index/Contains")
	}
	if slices.IndexFunc(s, func(v int) bool { return v > 3 }) != 2 || slices.ContainsFunc(s, func(v int) bool { return v > 5 }) {
		t.Error("IndexFunc/ContainsFunc")
	}
	nan := math.NaN()
	if slices.Equal([]float64{nan}, []float64{nan}) || !slices.Equal([]int(nil), []int{}) || slices.Equal([]int{1}, []int{1, 2}) {
		t.Error("Equal")
	}
	cases := []struct {
		a, b []int
		want int
	}{
		{nil, nil, 0}, {[]int{1}, nil, 1}, {nil, []int{1}, -1}, {[]int{1, 2}, []int{1, 3}, -1},
		{[]int{1, 3}, []int{1, 2, 9}, 1}, {[]int{1, 2}, []int{1, 2}, 0},
	}
	for _, c := range cases {
		if got := slices.Compare(c.a, c.b); got != c.want {
			t.Errorf("Compare(%v, %v) = %d", c.a, c.b, got)
		}
		if got := slices.CompareFunc(c.a, c.b, func(x, y int) int { return x - y }); got != c.want {
			t.Errorf("CompareFunc(%v, %v) = %d", c.a, c.b, got)
		}
	}
	if slices.Compare([]float64{nan}, []float64{0}) != -1 {
		t.Error("Compare NaN")
	}
	if !slices.EqualFunc([]int{1, 2}, []string{"1", "2"}, func(i int, s string) bool { return fmt.Sprint(i) == s }) {
		t.Error("EqualFunc")
	}
}

func TestInsertDeleteReplace(t *testing.T) {
	type tc struct {
		name string
		got  []int
		want []int
	}
	base := func() []int { return []int{0, 1, 2, 3, 4} }
	roomy := func() []int { s := make([]int, 5, 20); copy(s, base()); return s }
	cases := []tc{
		{"insert front", slices.Insert(base(), 0, 8, 9), []int{8, 9, 0, 1, 2, 3, 4}},
		{"insert end", slices.Insert(base(), 5, 8), []int{0, 1, 2, 3, 4, 8}},
		{"insert in place", slices.Insert(roomy(), 2, 8, 9), []int{0, 1, 8, 9, 2, 3, 4}},
		{"insert none", slices.Insert(base(), 2), base()},
		{"delete", slices.Delete(base(), 1, 3), []int{0, 3, 4}},
		{"delete none", slices.Delete(base(), 2, 2), base()},
		{"replace shorter", slices.Replace(base(), 1, 4, 7), []int{0, 7, 4}},
		{"replace longer", slices.Replace(base(), 1, 2, 7, 8, 9), []int{0, 7, 8, 9, 2, 3, 4}},
		{"replace in place", slices.Replace(roomy(), 1, 2, 7, 8, 9), []int{0, 7, 8, 9, 2, 3, 4}},
		{"replace tail", slices.Replace(base(), 3, 5, 7), []int{0, 1, 2, 7}},
		{"replace empty range", slices.Replace(base(), 2, 2, 7), []int{0, 1, 7, 2, 3, 4}},
	}
	for _, c := range cases {
		if !reflect.DeepEqual(c.got, c.want) {
			t.Errorf("%s: %v, want %v", c.name, c.got, c.want)
		}
	}
	// Aliasing: inserting a slice's own elements into itself in place.
	s := roomy()
	s = slices.Insert(s, 1, s[3:5]...)
	if !reflect.DeepEqual(s, []int{0, 3, 4, 1, 2, 3, 4}) {
		t.Errorf("aliased insert: %v", s)
	}
	// Shrinking zeroes the tail of the backing array.
	p := []*int{new(int), new(int), new(int), new(int)}
	q := slices.Delete(p, 0, 2)
	if len(q) != 2 || p[2] != nil || p[3] != nil {
		t.Errorf("Delete left %v", p)
	}
	r := []string{"a", "b", "c", "d"}
	r2 := slices.Replace(r, 0, 3, "x")
	if !reflect.DeepEqual(r2, []string{"x", "d"}) || r[2] != "" || r[3] != "" {
		t.Errorf("Replace: %q %q", r2, r)
	}
}

func panicText(f func()) (msg string) {
	defer func() { msg = fmt.Sprint(recover()) }()
	f()
	return "no panic"
}

func TestPanics(t *testing.T) {
	s := []int{1, 2, 3}
	cases := []struct {
		f    func()
		want string
	}{
		{func() { slices.Insert(s, 4, 1) }, "runtime error: slice bounds out of range [4:3]"},
		{func() { slices.Delete(s, 2, 1) }, "runtime error: slice bounds out of range [2:1:]"},
		{func() { slices.Delete(s, 0, 4) }, "runtime error: slice bounds out of range [:4:3]"},
		{func() { slices.Replace(s, 1, 4) }, "runtime error: slice bounds out of range [:4] with capacity 3"},
		{func() { slices.Grow(s, -1) }, "cannot be negative"},
		{func() { slices.Min([]int{}) }, "slices.Min: empty list"},
		{func() { slices.Max([]int(nil)) }, "slices.Max: empty list"},
		{func() { slices.MinFunc([]int{}, func(a, b int) int { return 0 }) }, "slices.MinFunc: empty list"},
		{func() { slices.MaxFunc([]int{}, func(a, b int) int { return 0 }) }, "slices.MaxFunc: empty list"},
		{func() { slices.Chunk(s, 0) }, "cannot be less than 1"},
		{func() { slices.Repeat(s, -1) }, "cannot be negative"},
		{func() { slices.Repeat(s, math.MaxInt/2) }, "the result of (len(x) * count) overflows"},
	}
	for i, c := range cases {
		if got := panicText(c.f); got != c.want {
			t.Errorf("case %d: panic %q, want %q", i, got, c.want)
		}
	}
}

func TestCompactCloneGrowClip(t *testing.T) {
	s := []int{1, 1, 2, 2, 2, 3, 1, 1}
	c := slices.Compact(s)
	if !reflect.DeepEqual(c, []int{1, 2, 3, 1}) || s[4] != 0 || s[7] != 0 {
		t.Errorf("Compact %v (%v)", c, s)
	}
	words := []string{"a", "A", "b", "B", "b", "c"}
	cf := slices.CompactFunc(words, strings.EqualFold)
	if !reflect.DeepEqual(cf, []string{"a", "b", "c"}) {
		t.Errorf("CompactFunc %q", cf)
	}
	d := slices.DeleteFunc([]int{1, 2, 3, 4, 5, 6}, func(v int) bool { return v%2 == 0 })
	if !reflect.DeepEqual(d, []int{1, 3, 5}) {
		t.Errorf("DeleteFunc %v", d)
	}
	if slices.Clone([]int(nil)) != nil || slices.Clone([]int{}) == nil {
		t.Error("Clone nil/empty")
	}
	orig := []int{1, 2}
	cl := slices.Clone(orig)
	cl[0] = 9
	if orig[0] != 1 {
		t.Error("Clone shares memory")
	}
	g := slices.Grow(make([]int, 2, 3), 10)
	if len(g) != 2 || cap(g) < 12 {
		t.Errorf("Grow len %d cap %d", len(g), cap(g))
	}
	if g2 := slices.Grow(g, 5); cap(g2) != cap(g) {
		t.Error("Grow reallocated with room to spare")
	}
	if cp := slices.Clip(make([]int, 2, 9)); cap(cp) != 2 {
		t.Error("Clip")
	}
	r := []int{1, 2, 3, 4}
	slices.Reverse(r)
	if !reflect.DeepEqual(r, []int{4, 3, 2, 1}) {
		t.Errorf("Reverse %v", r)
	}
	if got := slices.Concat([]int{1}, nil, []int{2, 3}); !reflect.DeepEqual(got, []int{1, 2, 3}) {
		t.Errorf("Concat %v", got)
	}
	if slices.Concat[[]int]() != nil {
		t.Error("Concat() not nil")
	}
	if got := slices.Repeat([]int{1, 2}, 3); !reflect.DeepEqual(got, []int{1, 2, 1, 2, 1, 2}) {
		t.Errorf("Repeat %v", got)
	}
}

func TestMinMax(t *testing.T) {
	if slices.Min([]int{3, 1, 2}) != 1 || slices.Max([]int{3, 1, 2}) != 3 || slices.Max([]string{"b", "c", "a"}) != "c" {
		t.Error("Min/Max")
	}
	if !math.IsNaN(slices.Min([]float64{1, math.NaN(), 0})) || !math.IsNaN(slices.Max([]float64{math.NaN(), 5})) {
		t.Error("NaN does not propagate")
	}
	type p struct{ k, id int }
	ps := []p{{1, 0}, {0, 1}, {2, 2}, {0, 3}, {2, 4}}
	byK := func(a, b p) int { return a.k - b.k }
	if slices.MinFunc(ps, byK).id != 1 || slices.MaxFunc(ps, byK).id != 2 {
		t.Error("MinFunc/MaxFunc do not return the first extreme")
	}
}

func TestSort(t *testing.T) {
	rng := rand.New(rand.NewSource(1))
	for _, n := range []int{0, 1, 2, 5, 12, 13, 50, 51, 200, 1000, 5000} {
		for _, kind := range []string{"random", "sorted", "reversed", "few", "equal"} {
			s := make([]int, n)
			for i := range s {
				switch kind {
				case "random":
					s[i] = rng.Intn(1 << 30)
				case "sorted":
					s[i] = i
				case "reversed":
					s[i] = n - i
				case "few":
					s[i] = rng.Intn(3)
				}
			}
			want := append([]int(nil), s...)
			sort.Ints(want)
			a := append([]int(nil), s...)
			slices.Sort(a)
			b := append([]int(nil), s...)
			slices.SortFunc(b, func(x, y int) int { return y - x })
			slices.Reverse(b)
			if !reflect.DeepEqual(a, want) || !reflect.DeepEqual(b, want) || !slices.IsSorted(a) {
				t.Fatalf("n=%d %s: not sorted", n, kind)
			}
		}
	}
	f := []float64{3, math.NaN(), -1, math.Inf(1), math.NaN(), 0}
	slices.Sort(f)
	if !math.IsNaN(f[0]) || !math.IsNaN(f[1]) || !reflect.DeepEqual(f[2:], []float64{-1, 0, 3, math.Inf(1)}) {
		t.Errorf("floats %v", f)
	}
	if slices.IsSorted([]int{1, 3, 2}) || !slices.IsSortedFunc([]int{3, 2, 1}, func(a, b int) int { return b - a }) {
		t.Error("IsSorted")
	}
}

func TestSortStableFunc(t *testing.T) {
	type rec struct{ key, seq int }
	rng := rand.New(rand.NewSource(2))
	for _, n := range []int{0, 3, 12, 13, 100, 3001} {
		s := make([]rec, n)
		for i := range s {
			s[i] = rec{rng.Intn(10), i}
		}
		want := append([]rec{}, s...)
		sort.SliceStable(want, func(i, j int) bool { return want[i].key < want[j].key })
		slices.SortStableFunc(s, func(a, b rec) int { return a.key - b.key })
		if !reflect.DeepEqual(s, want) {
			t.Fatalf("n=%d: not stable", n)
		}
	}
}

func TestBinarySearch(t *testing.T) {
	s := []int{1, 3, 3, 5}
	cases := []struct {
		target, pos int
		found       bool
	}{{0, 0, false}, {1, 0, true}, {3, 1, true}, {4, 3, false}, {5, 3, true}, {6, 4, false}}
	for _, c := range cases {
		pos, found := slices.BinarySearch(s, c.target)
		pos2, found2 := slices.BinarySearchFunc(s, c.target, func(e, t int) int { return e - t })
		if pos != c.pos || found != c.found || pos2 != c.pos || found2 != c.found {
			t.Errorf("search %d: %d %v / %d %v", c.target, pos, found, pos2, found2)
		}
	}
	if pos, found := slices.BinarySearch([]float64{math.NaN(), 1}, math.NaN()); pos != 0 || !found {
		t.Errorf("NaN search %d %v", pos, found)
	}
	if pos, found := slices.BinarySearch([]int(nil), 1); pos != 0 || found {
		t.Error("empty")
	}
}

func TestIterators(t *testing.T) {
	s := []string{"a", "b", "c"}
	var got []string
	slices.All(s)(func(i int, v string) bool { got = append(got, fmt.Sprint(i, v)); return i < 1 })
	slices.Backward(s)(func(i int, v string) bool { got = append(got, fmt.Sprint(i, v)); return true })
	slices.Values(s)(func(v string) bool { got = append(got, v); return v != "b" })
	if want := []string{"0a", "1b", "2c", "1b", "0a", "a", "b"}; !reflect.DeepEqual(got, want) {
		t.Errorf("iterators %q", got)
	}
	if c := slices.Collect(slices.Values([]int{})); c != nil {
		t.Error("Collect of empty is not nil")
	}
	if c := slices.AppendSeq([]string{"x"}, slices.Values(s)); !reflect.DeepEqual(c, []string{"x", "a", "b", "c"}) {
		t.Errorf("AppendSeq %q", c)
	}
	if c := slices.Sorted(slices.Values([]int{3, 1, 2})); !reflect.DeepEqual(c, []int{1, 2, 3}) {
		t.Errorf("Sorted %v", c)
	}
	if c := slices.SortedFunc(slices.Values([]int{3, 1, 2}), func(a, b int) int { return b - a }); !reflect.DeepEqual(c, []int{3, 2, 1}) {
		t.Errorf("SortedFunc %v", c)
	}
	if c := slices.SortedStableFunc(slices.Values([]string{"bb", "a", "cc", "d"}), func(a, b string) int { return len(a) - len(b) }); !reflect.DeepEqual(c, []string{"a", "d", "bb", "cc"}) {
		t.Errorf("SortedStableFunc %v", c)
	}
	var chunks []string
	slices.Chunk([]int{1, 2, 3, 4, 5}, 2)(func(c []int) bool { chunks = append(chunks, fmt.Sprint(c, cap(c))); return true })
	if want := []string{"[1 2] 2", "[3 4] 2", "[5] 1"}; !reflect.DeepEqual(chunks, want) {
		t.Errorf("Chunk %q", chunks)
	}
}
