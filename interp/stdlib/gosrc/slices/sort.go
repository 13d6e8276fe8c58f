// Sorting, sortedness and binary search for slices.
//
// Sort and SortFunc are introsorts: quicksort with a median-of-three (for
// long ranges a ninther) pivot and a partition that splits runs of equal
// elements evenly, insertion sort for short ranges, and heapsort once the
// recursion is deeper than 2*log2(n), so every input sorts in O(n log n).
// They are not stable. SortStableFunc is a merge sort over a buffer of
// half the slice's length.
package slices

import "cmp"

// Sort sorts s in ascending order as cmp.Less defines it (NaNs first).
func Sort[S ~[]E, E cmp.Ordered](s S) {
	quickOrdered(s, 0, len(s), depthLimit(len(s)))
}

// SortFunc sorts s in ascending order as cmp defines it: cmp(a, b) is
// negative when a < b, positive when a > b and zero otherwise, and must be
// a strict weak ordering. The sort is not stable.
func SortFunc[S ~[]E, E any](s S, cmp func(a, b E) int) {
	quickFunc(s, 0, len(s), depthLimit(len(s)), cmp)
}

// SortStableFunc sorts s as SortFunc does, keeping equal elements in their
// original order.
func SortStableFunc[S ~[]E, E any](s S, cmp func(a, b E) int) {
	if len(s) <= insertionMax {
		insertionFunc(s, 0, len(s), cmp)
		return
	}
	mergeSortFunc(s, make([]E, len(s)/2), cmp)
}

// IsSorted reports whether s is in ascending order.
func IsSorted[S ~[]E, E cmp.Ordered](s S) bool {
	for i := len(s) - 1; i > 0; i-- {
		if cmp.Less(s[i], s[i-1]) {
			return false
		}
	}
	return true
}

// IsSortedFunc reports whether s is in ascending order as cmp defines it.
func IsSortedFunc[S ~[]E, E any](s S, cmp func(a, b E) int) bool {
	for i := len(s) - 1; i > 0; i-- {
		if cmp(s[i], s[i-1]) < 0 {
			return false
		}
	}
	return true
}

// BinarySearch looks for target in the sorted slice s and returns the
// position where it is or would be inserted, and whether it is there.
func BinarySearch[S ~[]E, E cmp.Ordered](s S, target E) (int, bool) {
	lo, hi := 0, len(s)
	for lo < hi {
		m := int(uint(lo+hi) >> 1)
		if cmp.Less(s[m], target) {
			lo = m + 1
		} else {
			hi = m
		}
	}
	return lo, lo < len(s) && cmp.Compare(s[lo], target) == 0
}

// BinarySearchFunc is BinarySearch for a slice sorted as cmp defines it;
// cmp(e, target) compares an element with the target.
func BinarySearchFunc[S ~[]E, E, T any](s S, target T, cmp func(E, T) int) (int, bool) {
	lo, hi := 0, len(s)
	for lo < hi {
		m := int(uint(lo+hi) >> 1)
		if cmp(s[m], target) < 0 {
			lo = m + 1
		} else {
			hi = m
		}
	}
	return lo, lo < len(s) && cmp(s[lo], target) == 0
}

// Min returns the least element of s; it panics if s is empty. A NaN
// element makes the result NaN.
func Min[S ~[]E, E cmp.Ordered](s S) E {
	if len(s) < 1 {
		panic("slices.Min: empty list")
	}
	m := s[0]
	for _, v := range s[1:] {
		if v != v {
			return v
		}
		if v < m {
			m = v
		}
	}
	return m
}

// MinFunc returns the first least element of s as cmp defines it; it
// panics if s is empty.
func MinFunc[S ~[]E, E any](s S, cmp func(a, b E) int) E {
	if len(s) < 1 {
		panic("slices.MinFunc: empty list")
	}
	m := s[0]
	for _, v := range s[1:] {
		if cmp(v, m) < 0 {
			m = v
		}
	}
	return m
}

// Max returns the greatest element of s; it panics if s is empty. A NaN
// element makes the result NaN.
func Max[S ~[]E, E cmp.Ordered](s S) E {
	if len(s) < 1 {
		panic("slices.Max: empty list")
	}
	m := s[0]
	for _, v := range s[1:] {
		if v != v {
			return v
		}
		if v > m {
			m = v
		}
	}
	return m
}

// MaxFunc returns the first greatest element of s as cmp defines it; it
// panics if s is empty.
func MaxFunc[S ~[]E, E any](s S, cmp func(a, b E) int) E {
	if len(s) < 1 {
		panic("slices.MaxFunc: empty list")
	}
	m := s[0]
	for _, v := range s[1:] {
		if cmp(v, m) > 0 {
			m = v
		}
	}
	return m
}

// insertionMax is the longest range that the sorts leave to insertion sort.
const insertionMax = 12

// depthLimit is the quicksort depth past which heapsort takes over.
func depthLimit(n int) int {
	d := 0
	for ; n > 0; n >>= 1 {
		d++
	}
	return 2 * d
}

// lessOrdered is cmp.Less written out for speed: NaNs order first.
func lessOrdered[E cmp.Ordered](a, b E) bool {
	return a < b || (a != a && b == b)
}

func quickOrdered[E cmp.Ordered](s []E, lo, hi, depth int) {
	for hi-lo > insertionMax {
		if depth == 0 {
			heapOrdered(s, lo, hi)
			return
		}
		depth--
		p := partitionOrdered(s, lo, hi)
		// Recurse into the shorter side, loop on the longer one, so the
		// stack stays O(log n).
		if p-lo < hi-p {
			quickOrdered(s, lo, p, depth)
			lo = p + 1
		} else {
			quickOrdered(s, p+1, hi, depth)
			hi = p
		}
	}
	insertionOrdered(s, lo, hi)
}

// partitionOrdered moves a pivot to its final index p and returns p, with
// nothing greater before it and nothing less after it.
func partitionOrdered[E cmp.Ordered](s []E, lo, hi int) int {
	a, b, c := lo, lo+(hi-lo)/2, hi-1
	if hi-lo >= 50 {
		d := (hi - lo) / 8
		a = medianOrdered(s, a, a+d, a+2*d)
		b = medianOrdered(s, b-d, b, b+d)
		c = medianOrdered(s, c-2*d, c-d, c)
	}
	m := medianOrdered(s, a, b, c)
	s[lo], s[m] = s[m], s[lo]
	pivot := s[lo]
	i, j := lo+1, hi-1
	for {
		for i <= j && lessOrdered(s[i], pivot) {
			i++
		}
		for i <= j && lessOrdered(pivot, s[j]) {
			j--
		}
		if i >= j {
			break
		}
		s[i], s[j] = s[j], s[i]
		i++
		j--
	}
	s[lo], s[j] = s[j], s[lo]
	return j
}

// medianOrdered returns the index of the median of s[a], s[b], s[c].
func medianOrdered[E cmp.Ordered](s []E, a, b, c int) int {
	if lessOrdered(s[b], s[a]) {
		a, b = b, a
	}
	if lessOrdered(s[c], s[b]) {
		b = c
		if lessOrdered(s[b], s[a]) {
			b = a
		}
	}
	return b
}

func insertionOrdered[E cmp.Ordered](s []E, lo, hi int) {
	for i := lo + 1; i < hi; i++ {
		for j := i; j > lo && lessOrdered(s[j], s[j-1]); j-- {
			s[j], s[j-1] = s[j-1], s[j]
		}
	}
}

func heapOrdered[E cmp.Ordered](s []E, lo, hi int) {
	n := hi - lo
	for i := (n - 1) / 2; i >= 0; i-- {
		siftOrdered(s, lo, i, n)
	}
	for end := n - 1; end > 0; end-- {
		s[lo], s[lo+end] = s[lo+end], s[lo]
		siftOrdered(s, lo, 0, end)
	}
}

// siftOrdered restores the max-heap below root in s[lo:lo+n].
func siftOrdered[E cmp.Ordered](s []E, lo, root, n int) {
	for {
		child := 2*root + 1
		if child >= n {
			return
		}
		if child+1 < n && lessOrdered(s[lo+child], s[lo+child+1]) {
			child++
		}
		if !lessOrdered(s[lo+root], s[lo+child]) {
			return
		}
		s[lo+root], s[lo+child] = s[lo+child], s[lo+root]
		root = child
	}
}

func quickFunc[E any](s []E, lo, hi, depth int, cmp func(a, b E) int) {
	for hi-lo > insertionMax {
		if depth == 0 {
			heapFunc(s, lo, hi, cmp)
			return
		}
		depth--
		p := partitionFunc(s, lo, hi, cmp)
		if p-lo < hi-p {
			quickFunc(s, lo, p, depth, cmp)
			lo = p + 1
		} else {
			quickFunc(s, p+1, hi, depth, cmp)
			hi = p
		}
	}
	insertionFunc(s, lo, hi, cmp)
}

func partitionFunc[E any](s []E, lo, hi int, cmp func(a, b E) int) int {
	a, b, c := lo, lo+(hi-lo)/2, hi-1
	if hi-lo >= 50 {
		d := (hi - lo) / 8
		a = medianFunc(s, a, a+d, a+2*d, cmp)
		b = medianFunc(s, b-d, b, b+d, cmp)
		c = medianFunc(s, c-2*d, c-d, c, cmp)
	}
	m := medianFunc(s, a, b, c, cmp)
	s[lo], s[m] = s[m], s[lo]
	pivot := s[lo]
	i, j := lo+1, hi-1
	for {
		for i <= j && cmp(s[i], pivot) < 0 {
			i++
		}
		for i <= j && cmp(pivot, s[j]) < 0 {
			j--
		}
		if i >= j {
			break
		}
		s[i], s[j] = s[j], s[i]
		i++
		j--
	}
	s[lo], s[j] = s[j], s[lo]
	return j
}

func medianFunc[E any](s []E, a, b, c int, cmp func(a, b E) int) int {
	if cmp(s[b], s[a]) < 0 {
		a, b = b, a
	}
	if cmp(s[c], s[b]) < 0 {
		b = c
		if cmp(s[b], s[a]) < 0 {
			b = a
		}
	}
	return b
}

// insertionFunc is stable: an element moves only past greater ones.
func insertionFunc[E any](s []E, lo, hi int, cmp func(a, b E) int) {
	for i := lo + 1; i < hi; i++ {
		for j := i; j > lo && cmp(s[j], s[j-1]) < 0; j-- {
			s[j], s[j-1] = s[j-1], s[j]
		}
	}
}

func heapFunc[E any](s []E, lo, hi int, cmp func(a, b E) int) {
	n := hi - lo
	for i := (n - 1) / 2; i >= 0; i-- {
		siftFunc(s, lo, i, n, cmp)
	}
	for end := n - 1; end > 0; end-- {
		s[lo], s[lo+end] = s[lo+end], s[lo]
		siftFunc(s, lo, 0, end, cmp)
	}
}

func siftFunc[E any](s []E, lo, root, n int, cmp func(a, b E) int) {
	for {
		child := 2*root + 1
		if child >= n {
			return
		}
		if child+1 < n && cmp(s[lo+child], s[lo+child+1]) < 0 {
			child++
		}
		if cmp(s[lo+root], s[lo+child]) >= 0 {
			return
		}
		s[lo+root], s[lo+child] = s[lo+child], s[lo+root]
		root = child
	}
}

// mergeSortFunc sorts s stably; buf holds at least len(s)/2 elements.
func mergeSortFunc[E any](s, buf []E, cmp func(a, b E) int) {
	if len(s) <= insertionMax {
		insertionFunc(s, 0, len(s), cmp)
		return
	}
	m := len(s) / 2
	mergeSortFunc(s[:m], buf, cmp)
	mergeSortFunc(s[m:], buf, cmp)
	if cmp(s[m], s[m-1]) >= 0 {
		return // the halves are already in order
	}
	// The left half moves to buf; merging fills s from the front, never
	// overtaking the unread part of the right half.
	left := buf[:m]
	copy(left, s[:m])
	i, j, k := 0, m, 0
	for i < m && j < len(s) {
		if cmp(s[j], left[i]) < 0 {
			s[k] = s[j]
			j++
		} else {
			s[k] = left[i]
			i++
		}
		k++
	}
	copy(s[k:], left[i:])
}
