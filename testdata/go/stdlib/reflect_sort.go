package main

import (
	"fmt"
	"sort"
)

type person struct {
	name string
	age  int
}

type byAge []person

func (a byAge) Len() int           { return len(a) }
func (a byAge) Swap(i, j int)      { a[i], a[j] = a[j], a[i] }
func (a byAge) Less(i, j int) bool { return a[i].age < a[j].age }

func sortWithPanic(xs []int) (err any) {
	defer func() { err = recover() }()
	sort.Slice(xs, func(i, j int) bool {
		if xs[i] == 3 || xs[j] == 3 {
			panic(fmt.Sprintf("met %d", 3))
		}
		return xs[i] < xs[j]
	})
	return nil
}

func main() {
	people := []person{{"ann", 41}, {"bob", 23}, {"cid", 35}, {"dee", 23}, {"eve", 35}}
	sort.SliceStable(people, func(i, j int) bool { return people[i].age < people[j].age })
	fmt.Println(people)
	sort.Slice(people, func(i, j int) bool { return people[i].name > people[j].name })
	fmt.Println(people, sort.SliceIsSorted(people, func(i, j int) bool { return people[i].name > people[j].name }))
	sort.Sort(byAge(people))
	fmt.Println(sort.IsSorted(byAge(people)), people[0].age, people[4].age)
	sort.Stable(sort.Reverse(byAge(people)))
	fmt.Println(people)

	ints := []int{9, -1, 4, 4, 0, 12}
	sort.Ints(ints)
	fmt.Println(ints, sort.SearchInts(ints, 4), sort.IntsAreSorted(ints))
	fl := []float64{2.5, -1, 3}
	sort.Float64s(fl)
	strs := []string{"pear", "apple", "fig"}
	sort.Strings(strs)
	fmt.Println(fl, strs, sort.SearchStrings(strs, "fig"))
	fmt.Println(sort.Search(100, func(i int) bool { return i*i >= 50 }))

	// Large slices of structs go through the swapper many times.
	big := make([]person, 1000)
	for i := range big {
		big[i] = person{fmt.Sprint(i), (i * 7919) % 1000}
	}
	sort.Slice(big, func(i, j int) bool { return big[i].age < big[j].age })
	ok := true
	for i := range big {
		ok = ok && big[i].age == i
	}
	fmt.Println(ok, big[0], big[999])

	// A panic in less reaches the caller, which recovers it.
	fmt.Println(sortWithPanic([]int{5, 3, 1, 4, 2}))
	fmt.Println(sortWithPanic([]int{1}))

	var empty []int
	sort.Slice(empty, func(i, j int) bool { return false })
	one := []string{"x"}
	sort.Slice(one, func(i, j int) bool { return false })
	fmt.Println(len(empty), one)
}
