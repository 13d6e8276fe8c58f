package rand_test

import (
	"fmt"
	"math"
	realrand "math/rand"
	"sync"
	"testing"

	"gosrctest/math/rand"
)

// counter is a Source whose values both implementations can be fed, so
// that every transform of the Source's values can be compared with Go's.
type counter struct{ x uint64 }

func (c *counter) Int63() int64 {
	c.x = c.x*6364136223846793005 + 1442695040888963407
	return int64(c.x >> 1)
}
func (c *counter) Seed(s int64) { c.x = uint64(s) }

// Every method but NormFloat64 and ExpFloat64 turns the same Source values
// into the same results as Go's.
func TestTransformsAgainstReal(t *testing.T) {
	for seed := int64(0); seed < 20; seed++ {
		r, w := rand.New(&counter{uint64(seed)}), realrand.New(&counter{uint64(seed)})
		for i := 0; i < 300; i++ {
			n := int(uint(i*i*7919+1) % (1 << uint(i%62+1)))
			if n == 0 {
				n = 1
			}
			got := fmt.Sprint(r.Int63(), r.Uint32(), r.Uint64(), r.Int31(), r.Int(), r.Int63n(int64(n)), r.Int31n(int32(n%(1<<31-1)+1)),
				r.Intn(n), r.Float64(), r.Float32(), r.Perm(i%9))
			want := fmt.Sprint(w.Int63(), w.Uint32(), w.Uint64(), w.Int31(), w.Int(), w.Int63n(int64(n)), w.Int31n(int32(n%(1<<31-1)+1)),
				w.Intn(n), w.Float64(), w.Float32(), w.Perm(i%9))
			if got != want {
				t.Fatalf("seed %d step %d n %d:\n%s\nwant\n%s", seed, i, n, got, want)
			}
			a, b := make([]int, i%40), make([]int, i%40)
			r.Shuffle(len(a), func(i, j int) { a[i], a[j] = a[j]+1, a[i]+2 })
			w.Shuffle(len(b), func(i, j int) { b[i], b[j] = b[j]+1, b[i]+2 })
			p, q := make([]byte, i%17), make([]byte, i%17)
			r.Read(p)
			w.Read(q)
			if fmt.Sprint(a, p) != fmt.Sprint(b, q) {
				t.Fatalf("Shuffle/Read seed %d step %d: %v %v want %v %v", seed, i, a, p, b, q)
			}
			if i%50 == 0 {
				r.Seed(int64(i))
				w.Seed(int64(i))
			}
		}
		zr, zw := rand.NewZipf(r, 1.1+float64(seed)/10, 1+float64(seed), uint64(seed*100)), realrand.NewZipf(w, 1.1+float64(seed)/10, 1+float64(seed), uint64(seed*100))
		for i := 0; i < 200; i++ {
			if g, e := zr.Uint64(), zw.Uint64(); g != e {
				t.Fatalf("Zipf seed %d draw %d: %d want %d", seed, i, g, e)
			}
		}
	}
	for _, p := range [][2]float64{{1, 1}, {0.5, 2}, {2, 0.5}, {2, 1}} {
		if (rand.NewZipf(rand.New(rand.NewSource(1)), p[0], p[1], 5) == nil) != (realrand.NewZipf(realrand.New(realrand.NewSource(1)), p[0], p[1], 5) == nil) {
			t.Errorf("NewZipf(%v) nil-ness", p)
		}
	}
}

func panicText(f func()) (s string) {
	defer func() { s = fmt.Sprint(recover()) }()
	f()
	return
}

func TestPanics(t *testing.T) {
	r, w := rand.New(rand.NewSource(1)), realrand.New(realrand.NewSource(1))
	cases := [][2]func(){
		{func() { r.Intn(0) }, func() { w.Intn(0) }},
		{func() { r.Int63n(-1) }, func() { w.Int63n(-1) }},
		{func() { r.Int31n(0) }, func() { w.Int31n(0) }},
		{func() { r.Shuffle(-1, nil) }, func() { w.Shuffle(-1, nil) }},
		{func() { rand.Intn(-5) }, func() { realrand.Intn(-5) }},
		{func() { (*rand.Zipf)(nil).Uint64() }, func() { (*realrand.Zipf)(nil).Uint64() }},
	}
	for i, c := range cases {
		if g, e := panicText(c[0]), panicText(c[1]); g != e {
			t.Errorf("case %d: %q want %q", i, g, e)
		}
	}
}

// NewSource is deterministic, reduces seeds as Go does, and its Uint64 and
// Int63 agree.
func TestSource(t *testing.T) {
	seq := func(seed int64) string {
		r := rand.New(rand.NewSource(seed))
		return fmt.Sprint(r.Int63(), r.Int63(), r.Intn(1000))
	}
	if seq(42) != seq(42) || seq(42) == seq(43) || seq(0) != seq(89482311) || seq(5) != seq(5+(1<<31-1)) || seq(-3) != seq(1<<31-1-3) {
		t.Error("seeding")
	}
	s := rand.NewSource(9).(rand.Source64)
	u := s.Uint64()
	s.Seed(9)
	if s.Int63() != int64(u>>1) {
		t.Error("Int63 is not Uint64's top bits")
	}
	// The shared Source starts as NewSource(1) and Seed restarts it.
	want := rand.New(rand.NewSource(1)).Int63()
	if rand.Int63() != want {
		t.Error("default seed")
	}
	rand.Seed(1)
	b1 := make([]byte, 5)
	rand.Read(b1)
	rand.Seed(1)
	b2 := make([]byte, 5)
	rand.Read(b2)
	if string(b1) != string(b2) {
		t.Error("Seed drops kept-back bytes")
	}
	// Concurrent use of the shared Source (run with -race to check).
	var wg sync.WaitGroup
	for i := 0; i < 8; i++ {
		wg.Add(1)
		go func() {
			defer wg.Done()
			for j := 0; j < 1000; j++ {
				rand.Intn(10)
				rand.Read(make([]byte, 3))
			}
		}()
	}
	wg.Wait()
}

// The moments of the distributions over many draws; also a chi-square
// check of Intn's uniformity.
func TestDistributions(t *testing.T) {
	r := rand.New(rand.NewSource(2024))
	const n = 200000
	var sn, sn2, se, se2 float64
	for i := 0; i < n; i++ {
		x := r.NormFloat64()
		sn += x
		sn2 += x * x
		e := r.ExpFloat64()
		if e <= 0 {
			t.Fatal("ExpFloat64 <= 0")
		}
		se += e
		se2 += e * e
	}
	if m, v := sn/n, sn2/n-(sn/n)*(sn/n); math.Abs(m) > 0.01 || math.Abs(v-1) > 0.02 {
		t.Errorf("normal mean %v variance %v", m, v)
	}
	if m, v := se/n, se2/n-(se/n)*(se/n); math.Abs(m-1) > 0.01 || math.Abs(v-1) > 0.04 {
		t.Errorf("exponential mean %v variance %v", m, v)
	}
	var buckets [10]int
	for i := 0; i < n; i++ {
		buckets[r.Intn(10)]++
	}
	chi := 0.0
	for _, c := range buckets {
		d := float64(c) - n/10
		chi += d * d / (n / 10)
	}
	if chi > 27.9 { // p = 0.001 for 9 degrees of freedom
		t.Errorf("chi-square %v over %v", chi, buckets)
	}
}
