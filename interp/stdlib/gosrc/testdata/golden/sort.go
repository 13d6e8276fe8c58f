package main

import (
	"fmt"
	"sort"
	"strings"
)

type byLen []string

func (b byLen) Len() int           { return len(b) }
func (b byLen) Less(i, j int) bool { return len(b[i]) < len(b[j]) }
func (b byLen) Swap(i, j int)      { b[i], b[j] = b[j], b[i] }

func main() {
	ints := []int{42, -3, 17, 0, 99, 5, 17}
	sort.Ints(ints)
	fmt.Println(ints, sort.IntsAreSorted(ints), sort.SearchInts(ints, 17), sort.SearchInts(ints, 18))
	fl := []float64{2.5, -1, 3.25, 0}
	sort.Float64s(fl)
	fmt.Println(fl, sort.SearchFloat64s(fl, 3))
	words := strings.Fields("the quick brown fox jumps over the lazy dog")
	sort.Strings(words)
	fmt.Println(words, sort.SearchStrings(words, "lazy"))
	sort.Sort(sort.Reverse(sort.StringSlice(words)))
	fmt.Println(words)
	w2 := strings.Fields("ccc a bb dddd ee f")
	sort.Stable(byLen(w2))
	fmt.Println(w2, sort.IsSorted(byLen(w2)))

	type kv struct {
		k string
		v int
	}
	kvs := []kv{{"b", 2}, {"a", 2}, {"c", 1}, {"d", 3}, {"e", 1}}
	sort.SliceStable(kvs, func(i, j int) bool { return kvs[i].v < kvs[j].v })
	fmt.Println(kvs)
	sort.Slice(kvs, func(i, j int) bool { return kvs[i].k < kvs[j].k })
	fmt.Println(kvs, sort.SliceIsSorted(kvs, func(i, j int) bool { return kvs[i].k < kvs[j].k }))

	big := make([]int, 1000)
	for i := range big {
		big[i] = (i * 7919) % 1000
	}
	sort.Ints(big)
	fmt.Println(big[0], big[500], big[999], sort.IntsAreSorted(big))
	idx := sort.Search(len(big), func(i int) bool { return big[i] >= 700 })
	i, found := sort.Find(len(big), func(i int) int { return 250 - big[i] })
	fmt.Println(idx, i, found)
	x := sort.IntSlice{3, 1, 2}
	x.Sort()
	fmt.Println(x, x.Search(2))
}
