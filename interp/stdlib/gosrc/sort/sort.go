// Package sort sorts collections through Interface (or a less function
// for slices), and searches sorted collections.
//
// Sort is an introsort (quicksort, insertion sort for short ranges,
// heapsort past a depth limit) and is not stable; Stable sorts runs by
// insertion and merges them in place by rotations, using only Less and
// Swap, so it needs no memory of its own.
package sort

import "reflect"

// Interface is a collection that can be sorted by index.
type Interface interface {
	Len() int           // how many elements there are
	Less(i, j int) bool // whether element i goes before j (a strict weak order)
	Swap(i, j int)      // exchanges elements i and j
}

// Sort sorts data in ascending order as Less defines it; it calls Len
// once and makes O(n*log(n)) calls of Less and Swap. It is not stable.
func Sort(data Interface) {
	n := data.Len()
	quickSort(data, 0, n, depthLimit(n))
}

// Stable sorts data in ascending order as Less defines it, keeping equal
// elements in their original order. It makes O(n*log(n)) calls of Less and
// O(n*log(n)*log(n)) calls of Swap.
func Stable(data Interface) {
	stable(data, data.Len())
}

// IsSorted reports whether data is sorted.
func IsSorted(data Interface) bool {
	for i := data.Len() - 1; i > 0; i-- {
		if data.Less(i, i-1) {
			return false
		}
	}
	return true
}

// reverse wraps an Interface with Less turned around.
type reverse struct {
	Interface
}

func (r reverse) Less(i, j int) bool { return r.Interface.Less(j, i) }

// Reverse returns data with the reverse order: Sort(Reverse(data)) sorts
// in descending order.
func Reverse(data Interface) Interface {
	return &reverse{data}
}

// lessSwap is a slice seen through a less function and reflect's swapper.
type lessSwap struct {
	n    int
	less func(i, j int) bool
	swap func(i, j int)
}

func (s *lessSwap) Len() int           { return s.n }
func (s *lessSwap) Less(i, j int) bool { return s.less(i, j) }
func (s *lessSwap) Swap(i, j int)      { s.swap(i, j) }

// Slice sorts the slice x as less (called with two indexes) defines it. It
// panics if x is not a slice. It is not stable.
func Slice(x any, less func(i, j int) bool) {
	swap := reflect.Swapper(x)
	n := reflect.ValueOf(x).Len()
	quickSort(&lessSwap{n, less, swap}, 0, n, depthLimit(n))
}

// SliceStable sorts the slice x as less defines it, keeping equal elements
// in their original order. It panics if x is not a slice.
func SliceStable(x any, less func(i, j int) bool) {
	swap := reflect.Swapper(x)
	n := reflect.ValueOf(x).Len()
	stable(&lessSwap{n, less, swap}, n)
}

// SliceIsSorted reports whether the slice x is sorted as less defines it.
// It panics if x is not a slice.
func SliceIsSorted(x any, less func(i, j int) bool) bool {
	for i := reflect.ValueOf(x).Len() - 1; i > 0; i-- {
		if less(i, i-1) {
			return false
		}
	}
	return true
}

// Search returns the least index i in [0, n) for which f(i) is true,
// assuming f is false up to some index and true from there on; n if f is
// never true. It calls f only for indexes in [0, n).
func Search(n int, f func(int) bool) int {
	lo, hi := 0, n
	for lo < hi {
		m := int(uint(lo+hi) >> 1)
		if !f(m) {
			lo = m + 1
		} else {
			hi = m
		}
	}
	return lo
}

// Find returns the least index i in [0, n) for which cmp(i) <= 0, assuming
// cmp is positive up to some index and not from there on, and whether
// cmp(i) is zero there; (n, false) if there is no such index.
func Find(n int, cmp func(int) int) (i int, found bool) {
	lo, hi := 0, n
	for lo < hi {
		m := int(uint(lo+hi) >> 1)
		if cmp(m) > 0 {
			lo = m + 1
		} else {
			hi = m
		}
	}
	return lo, lo < n && cmp(lo) == 0
}
