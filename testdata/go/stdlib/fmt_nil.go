package main

import (
	"errors"
	"fmt"
)

type Node struct{ name string }

func (n *Node) String() string { return "node " + n.name }

type Safe struct{}

func (s *Safe) String() string {
	if s == nil {
		return "safe nil"
	}
	return "safe"
}

type NotFound struct{ key string }

func (e *NotFound) Error() string { return "not found: " + e.key }

func find(k string) error {
	var e *NotFound
	if k == "" {
		return e // a typed nil inside a non-nil error
	}
	return &NotFound{k}
}

func main() {
	var n *Node
	fmt.Println(n, &Node{"a"})
	fmt.Printf("[%v] [%s] [%8v]\n", n, n, n)
	var s *Safe
	fmt.Println(s, &Safe{})
	err := find("")
	fmt.Println(err == nil, err)
	fmt.Println(find("k"))
	var target *NotFound
	fmt.Println(errors.As(find("z"), &target), target.key)
	func() {
		defer func() { fmt.Println("recovered:", recover()) }()
		fmt.Println(Node{"v"}, (&Node{}).String())
		var m map[string]*Node
		fmt.Println(m["x"].String())
	}()
}
