package main

import (
	"fmt"
	"math"
	"math/rand"
	"strings"
)

// lcg is a Source of our own, so the numbers below are the same under any
// implementation of math/rand.
type lcg struct{ x uint64 }

func (c *lcg) Int63() int64 {
	c.x = c.x*6364136223846793005 + 1442695040888963407
	return int64(c.x >> 1)
}
func (c *lcg) Seed(s int64) { c.x = uint64(s) }

func try(name string, f func()) {
	defer func() { fmt.Println(name, "panic:", recover()) }()
	f()
}

func main() {
	r := rand.New(&lcg{1})
	fmt.Println(r.Int63(), r.Uint32(), r.Uint64(), r.Int31(), r.Int())
	fmt.Println(r.Int63n(1000), r.Int63n(1<<40), r.Int31n(7), r.Int31n(1<<20), r.Intn(100), r.Intn(1<<40))
	fmt.Println(r.Float64(), r.Float32())
	fmt.Println(r.Perm(10))
	words := strings.Fields("a b c d e f g h")
	r.Shuffle(len(words), func(i, j int) { words[i], words[j] = words[j], words[i] })
	fmt.Println(words)
	buf := make([]byte, 5)
	r.Read(buf)
	fmt.Println(buf)
	r.Read(buf[:3])
	fmt.Println(buf)
	r.Seed(1)
	fmt.Println(r.Int63())
	z := rand.NewZipf(r, 1.5, 2, 50)
	var zs []uint64
	for i := 0; i < 12; i++ {
		zs = append(zs, z.Uint64())
	}
	fmt.Println(zs, rand.NewZipf(r, 1, 2, 5) == nil)

	// The package's own Source: same seed, same numbers; values in range.
	a, b := rand.New(rand.NewSource(7)), rand.New(rand.NewSource(7))
	same := true
	for i := 0; i < 100; i++ {
		if a.Int63() != b.Int63() || a.NormFloat64() != b.NormFloat64() {
			same = false
		}
	}
	_, is64 := rand.NewSource(1).(rand.Source64)
	fmt.Println("deterministic", same, "source64", is64)
	inRange := true
	for i := 0; i < 1000; i++ {
		if n := rand.Intn(6); n < 0 || n >= 6 {
			inRange = false
		}
		if f := rand.Float64(); f < 0 || f >= 1 {
			inRange = false
		}
		if e := rand.ExpFloat64(); e <= 0 || math.IsInf(e, 0) {
			inRange = false
		}
		if rand.Int31n(3) > 2 || rand.Int63n(5) > 4 || rand.Int() < 0 || rand.Int31() < 0 || rand.Int63() < 0 {
			inRange = false
		}
	}
	seen := make([]bool, 20)
	for _, v := range rand.Perm(20) {
		seen[v] = true
	}
	fmt.Println("in range", inRange, seen, len(rand.Perm(0)))
	rand.Seed(99)
	x := rand.Int63()
	rand.Seed(99)
	fmt.Println("reseed", x == rand.Int63())
	n, err := rand.Read(make([]byte, 9))
	fmt.Println(n, err, rand.Uint32() <= math.MaxUint32, rand.Float32() < 1)

	try("Intn", func() { rand.Intn(0) })
	try("Int63n", func() { r.Int63n(-2) })
	try("Int31n", func() { r.Int31n(0) })
	try("Shuffle", func() { rand.Shuffle(-1, func(i, j int) {}) })
	try("Zipf", func() { rand.NewZipf(r, 0.5, 1, 3).Uint64() })
}
