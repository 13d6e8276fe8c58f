package main

import (
	"errors"
	"fmt"
	"os"
	"strings"
)

type T struct{ a [3]int }

func (t *T) get(i int) int { return t.a[i] }

func try(f func()) {
	defer func() { fmt.Println(recover()) }()
	f()
}

func main() {
	var m map[string]int
	var p *T
	s := []int{1, 2, 3}
	i := 5
	try(func() { m["x"] = 1 })
	try(func() { _ = p.get(0) })
	try(func() { _ = s[i] })
	try(func() { _ = s[2:i] })
	try(func() { var e error; _ = e.Error() })
	try(func() { var x interface{} = "s"; _ = x.(int) })
	try(func() { _ = 1 / (i - 5) })
	try(func() { close((chan int)(nil)) })
	fmt.Println(strings.Repeat("ab", 3), errors.New("e"))
	f, err := os.Open(".")
	fmt.Println(err == nil)
	f.Close()
	os.Stdout.Close()
	fmt.Println("after close")
	os.Exit(3)
}
