// unsafe.Slice checks its length against the address space and nil.
package main

import (
	"fmt"
	"math"
	"unsafe"
)

func try(name string, f func()) {
	defer func() { fmt.Println(name, "->", recover()) }()
	f()
}

func main() {
	var p [4]uint16
	s := unsafe.Slice(&p[1], 3)
	s[2] = 7
	fmt.Println(len(s), cap(s), p)
	fmt.Println(unsafe.Slice((*int)(nil), 0) == nil)
	try("nil with length", func() { _ = unsafe.Slice((*int)(nil), 1) })
	neg := -1
	try("negative", func() { _ = unsafe.Slice(new(byte), neg) })
	var big uint64 = math.MaxUint64
	try("too big", func() { _ = unsafe.Slice(new(byte), big) })
	try("overflow", func() { _ = unsafe.Slice(new(uint64), 1<<61) })
	last := (*byte)(unsafe.Pointer(^uintptr(0)))
	try("end of memory", func() { _ = unsafe.Slice(last, 2) })
}
