package main

import (
	"cmp"
	"fmt"
	"slices"
	"strings"
)

type person struct {
	name string
	age  int
}

func main() {
	s := []int{5, 2, 8, 2, 9, 1}
	fmt.Println(slices.Index(s, 2), slices.Contains(s, 9), slices.Max(s), slices.Min(s))
	t := slices.Clone(s)
	slices.Sort(t)
	fmt.Println(t, s, slices.IsSorted(t))
	i, found := slices.BinarySearch(t, 8)
	j, found2 := slices.BinarySearch(t, 3)
	fmt.Println(i, found, j, found2)
	fmt.Println(slices.Compact(t), slices.Equal(s, t))
	u := slices.Insert([]int{1, 2, 3}, 1, 10, 11)
	fmt.Println(u, slices.Delete(u, 0, 2), slices.Replace([]int{1, 2, 3, 4}, 1, 3, 7))
	r := []string{"a", "b", "c"}
	slices.Reverse(r)
	fmt.Println(r, slices.Compare([]int{1, 2}, []int{1, 3}), slices.Concat([]int{1}, []int{2, 3}))
	fmt.Println(slices.IndexFunc(s, func(v int) bool { return v > 7 }), slices.DeleteFunc([]int{1, 2, 3, 4}, func(v int) bool { return v%2 == 0 }))

	people := []person{{"Alice", 30}, {"Bob", 25}, {"Carol", 30}, {"Dan", 25}}
	slices.SortStableFunc(people, func(a, b person) int { return cmp.Compare(a.age, b.age) })
	fmt.Println(people)
	slices.SortFunc(people, func(a, b person) int { return strings.Compare(b.name, a.name) })
	fmt.Println(people)
	oldest := slices.MaxFunc(people, func(a, b person) int { return cmp.Compare(a.age, b.age) })
	fmt.Println(oldest.name)

	g := slices.Grow([]int{1}, 10)
	fmt.Println(len(g), cap(g) >= 11, cap(slices.Clip(g)))
	fmt.Println(slices.Collect(slices.Values([]string{"x", "y"})), slices.Sorted(slices.Values([]int{3, 1, 2})))
	slices.Chunk([]int{1, 2, 3, 4, 5}, 2)(func(c []int) bool {
		fmt.Print(c, " ")
		return true
	})
	fmt.Println()
	fmt.Println(cmp.Compare(1.5, 2.5), cmp.Less("b", "a"), cmp.Or("", "default"))

	defer func() { fmt.Println("recovered:", recover()) }()
	slices.Min([]int{})
}
