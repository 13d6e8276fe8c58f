package main

import (
	"errors"
	"fmt"
	"math"
	"reflect"
)

type Node struct {
	V    int
	Next *Node
}

type T struct {
	A int
	b []string
	M map[string]any
}

type Loop []Loop

func main() {
	nan := math.NaN()
	a := &Node{V: 1}
	a.Next = a
	b := &Node{V: 1}
	b.Next = b
	c := &Node{V: 2}
	c.Next = c
	var nilMap map[string]int
	var nilSlice []int
	var nilPtr *Node
	var nilErr error
	f := func() {}
	sh := []int{1, 2, 3}
	l1 := Loop{nil}
	l1[0] = l1
	l2 := Loop{nil}
	l2[0] = l2
	e1 := errors.New("x")
	cases := []struct {
		name string
		x, y any
	}{
		{"ints", 1, 1},
		{"int vs int64", 1, int64(1)},
		{"strings", "a", "a"},
		{"nan", nan, nan},
		{"nan in slice", []float64{nan}, []float64{nan}},
		{"same nan slice", sh, sh},
		{"nil vs empty slice", nilSlice, []int{}},
		{"nil vs nil slice", nilSlice, []int(nil)},
		{"nil vs empty map", nilMap, map[string]int{}},
		{"maps", map[string]int{"a": 1, "b": 2}, map[string]int{"b": 2, "a": 1}},
		{"maps differ", map[string]int{"a": 1}, map[string]int{"a": 2}},
		{"maps other key", map[string]int{"a": 1}, map[string]int{"b": 1}},
		{"structs", T{A: 1, b: []string{"x"}}, T{A: 1, b: []string{"x"}}},
		{"structs unexported differ", T{b: []string{"x"}}, T{b: []string{"y"}}},
		{"nested any", T{M: map[string]any{"k": []any{1, "s"}}}, T{M: map[string]any{"k": []any{1, "s"}}}},
		{"nested any differ", T{M: map[string]any{"k": []any{1, "s"}}}, T{M: map[string]any{"k": []any{1.0, "s"}}}},
		{"cycles equal", a, b},
		{"cycles differ", a, c},
		{"self loop slices", l1, l2},
		{"nil pointers", nilPtr, (*Node)(nil)},
		{"nil ptr vs value", nilPtr, &Node{}},
		{"funcs nil", (func())(nil), (func())(nil)},
		{"funcs same", f, f},
		{"nil any", nil, nil},
		{"nil vs typed nil", nil, nilPtr},
		{"nil error", nilErr, nil},
		{"errors same", e1, e1},
		{"arrays", [2]int{1, 2}, [2]int{1, 2}},
		{"arrays differ", [2]int{1, 2}, [2]int{2, 1}},
		{"byte slices", []byte("ab"), []byte("ab")},
		{"slice len differ", []int{1}, []int{1, 2}},
		{"chans", make(chan int), make(chan int)},
		{"complex", 1 + 2i, 1 + 2i},
		{"pointers to equal", &T{A: 1}, &T{A: 1}},
		{"interfaces in slice", []any{1, nil}, []any{1, nil}},
		{"map with nan value", map[int]float64{1: nan}, map[int]float64{1: nan}},
	}
	for _, c := range cases {
		fmt.Printf("%-28s %v\n", c.name, reflect.DeepEqual(c.x, c.y))
	}

	// Long chains compare without running out of stack.
	long := func(n int) *Node {
		var head *Node
		for i := 0; i < n; i++ {
			head = &Node{V: i, Next: head}
		}
		return head
	}
	l, r := long(100000), long(100000)
	fmt.Print(reflect.DeepEqual(l, r), " ")
	tail := r
	for tail.Next != nil {
		tail = tail.Next
	}
	tail.V = -1
	fmt.Println(reflect.DeepEqual(l, r))

	// Zero Values and unexported sources in Set.
	try := func(f func()) {
		defer func() { fmt.Println(recover()) }()
		f()
	}
	var n int
	try(func() { reflect.ValueOf(&n).Elem().Set(reflect.Value{}) })
	try(func() { reflect.Value{}.Set(reflect.ValueOf(1)) })
	try(func() { reflect.Append(reflect.ValueOf([]int{}), reflect.Value{}) })
}
