// Bounds errors print an unsigned index of a 64-bit unsigned type as Go
// does (never negative), and keep the short form for negative signed ones.
package main

import "fmt"

func try(f func()) {
	defer func() { fmt.Println(recover()) }()
	f()
}

func main() {
	s := []int{1, 2, 3}
	a := [3]int{}
	str := "abc"
	var u uint = 1<<64 - 1
	var u8 uint8 = 200
	var u32 uint32 = 1<<32 - 1
	var u64 uint64 = 1 << 63
	var i8 int8 = -3
	try(func() { _ = s[u] })
	try(func() { _ = s[u8] })
	try(func() { _ = a[u32] })
	try(func() { _ = str[u64] })
	try(func() { s[u] = 1 })
	try(func() { a[u] = 1 })
	try(func() { _ = s[i8] })
	try(func() { _ = s[u:] })
	try(func() { _ = s[:u] })
	try(func() { _ = s[1:u] })
	try(func() { _ = str[u:] })
	try(func() { _ = s[u64:u64] })
	p := &a
	try(func() { _ = p[u] })
	try(func() { _ = p[u:] })
	var up uintptr = 1<<64 - 1
	try(func() { _ = s[up] })
}
