// unsafe.Sizeof, Alignof and Offsetof of values whose types depend on type arguments.
package main

import (
	"fmt"
	"unsafe"
)

type Pair[K any, V any] struct {
	Key   K
	Small int8
	Val   V
}

func sizes[T any]() (uintptr, uintptr) {
	var x T
	return unsafe.Sizeof(x), unsafe.Alignof(x)
}

func offsets[K, V any]() (uintptr, uintptr, uintptr) {
	var p Pair[K, V]
	return unsafe.Offsetof(p.Key), unsafe.Offsetof(p.Small), unsafe.Offsetof(p.Val)
}

func sizeOfPair[K, V any](p Pair[K, V]) uintptr { return unsafe.Sizeof(p) }

type Wrap[T any] struct {
	Pair[T, string]
	Tail T
}

func wrapInfo[T any]() (uintptr, uintptr, uintptr) {
	var w Wrap[T]
	return unsafe.Sizeof(w), unsafe.Offsetof(w.Tail), unsafe.Offsetof(w.Val)
}

func main() {
	fmt.Println(sizes[int8]())
	fmt.Println(sizes[string]())
	fmt.Println(sizes[[3]int16]())
	fmt.Println(sizes[Pair[int8, int64]]())
	fmt.Println(offsets[int8, int64]())
	fmt.Println(offsets[string, bool]())
	fmt.Println(offsets[struct{}, complex128]())
	fmt.Println(sizeOfPair(Pair[byte, [5]byte]{}))
	fmt.Println(wrapInfo[int32]())
	fmt.Println(wrapInfo[[2]string]())
	var p Pair[int16, float32]
	fmt.Println(unsafe.Sizeof(p), unsafe.Offsetof(p.Val), unsafe.Alignof(p.Val))
	const c = unsafe.Sizeof(Pair[int64, int8]{})
	fmt.Println(c)
}
