// The sorting algorithms over Interface: an introsort for Sort and an
// in-place stable merge sort for Stable.
package sort

// insertionMax is the longest range that Sort leaves to insertion sort;
// stableBlock the length of the runs that Stable sorts by insertion
// before merging.
const (
	insertionMax = 12
	stableBlock  = 20
)

// depthLimit is the quicksort depth past which heapsort takes over, which
// keeps every input at O(n*log(n)).
func depthLimit(n int) int {
	d := 0
	for ; n > 0; n >>= 1 {
		d++
	}
	return 2 * d
}

func quickSort(data Interface, lo, hi, depth int) {
	for hi-lo > insertionMax {
		if depth == 0 {
			heapSort(data, lo, hi)
			return
		}
		depth--
		p := partition(data, lo, hi)
		// Recursing into the shorter side keeps the stack at O(log n).
		if p-lo < hi-p {
			quickSort(data, lo, p, depth)
			lo = p + 1
		} else {
			quickSort(data, p+1, hi, depth)
			hi = p
		}
	}
	insertionSort(data, lo, hi)
}

// partition moves a pivot (the median of three, or of three medians for
// long ranges) to lo, splits the rest around it (elements equal to the
// pivot may go either way, which keeps runs of equal elements balanced)
// and moves it to its final index, which it returns.
func partition(data Interface, lo, hi int) int {
	a, b, c := lo, lo+(hi-lo)/2, hi-1
	if hi-lo >= 50 {
		d := (hi - lo) / 8
		a = median(data, a, a+d, a+2*d)
		b = median(data, b-d, b, b+d)
		c = median(data, c-2*d, c-d, c)
	}
	if m := median(data, a, b, c); m != lo {
		data.Swap(lo, m)
	}
	i, j := lo+1, hi-1
	for {
		for i <= j && data.Less(i, lo) {
			i++
		}
		for i <= j && data.Less(lo, j) {
			j--
		}
		if i >= j {
			break
		}
		data.Swap(i, j)
		i++
		j--
	}
	if j != lo {
		data.Swap(lo, j)
	}
	return j
}

// median returns whichever of the indexes a, b, c holds the median.
func median(data Interface, a, b, c int) int {
	if data.Less(b, a) {
		a, b = b, a
	}
	if data.Less(c, b) {
		b = c
		if data.Less(b, a) {
			b = a
		}
	}
	return b
}

// insertionSort sorts data[lo:hi] stably.
func insertionSort(data Interface, lo, hi int) {
	for i := lo + 1; i < hi; i++ {
		for j := i; j > lo && data.Less(j, j-1); j-- {
			data.Swap(j, j-1)
		}
	}
}

func heapSort(data Interface, lo, hi int) {
	n := hi - lo
	for i := (n - 1) / 2; i >= 0; i-- {
		siftDown(data, lo, i, n)
	}
	for end := n - 1; end > 0; end-- {
		data.Swap(lo, lo+end)
		siftDown(data, lo, 0, end)
	}
}

// siftDown restores the max-heap below root in data[lo:lo+n].
func siftDown(data Interface, lo, root, n int) {
	for {
		child := 2*root + 1
		if child >= n {
			return
		}
		if child+1 < n && data.Less(lo+child, lo+child+1) {
			child++
		}
		if !data.Less(lo+root, lo+child) {
			return
		}
		data.Swap(lo+root, lo+child)
		root = child
	}
}

// stable sorts runs of stableBlock elements by insertion, then merges runs
// of doubling length.
func stable(data Interface, n int) {
	for a := 0; a < n; a += stableBlock {
		b := a + stableBlock
		if b > n {
			b = n
		}
		insertionSort(data, a, b)
	}
	for size := stableBlock; size < n; size *= 2 {
		for a := 0; a+size < n; a += 2 * size {
			b := a + 2*size
			if b > n {
				b = n
			}
			merge(data, a, a+size, b)
		}
	}
}

// merge merges the sorted ranges data[a:m] and data[m:b] in place, stably.
// It splits the longer range at its middle element, finds where that
// element belongs in the other range by binary search, rotates the two
// inner pieces past each other and merges both halves the same way.
func merge(data Interface, a, m, b int) {
	n1, n2 := m-a, b-m
	if n1 == 0 || n2 == 0 {
		return
	}
	if n1+n2 == 2 {
		if data.Less(m, a) {
			data.Swap(a, m)
		}
		return
	}
	var cut1, cut2 int
	if n1 >= n2 {
		cut1 = a + n1/2
		// The first element of the right range not less than data[cut1].
		lo, hi := m, b
		for lo < hi {
			h := int(uint(lo+hi) >> 1)
			if data.Less(h, cut1) {
				lo = h + 1
			} else {
				hi = h
			}
		}
		cut2 = lo
	} else {
		cut2 = m + n2/2
		// The first element of the left range greater than data[cut2].
		lo, hi := a, m
		for lo < hi {
			h := int(uint(lo+hi) >> 1)
			if !data.Less(cut2, h) {
				lo = h + 1
			} else {
				hi = h
			}
		}
		cut1 = lo
	}
	rotate(data, cut1, m, cut2)
	mid := cut1 + (cut2 - m)
	merge(data, a, cut1, mid)
	merge(data, mid, cut2, b)
}

// rotate exchanges the blocks data[a:m] and data[m:b] by swapping equal
// lengths from the outside in.
func rotate(data Interface, a, m, b int) {
	i, j := m-a, b-m
	if i == 0 || j == 0 {
		return
	}
	for i != j {
		if i > j {
			swapRange(data, m-i, m, j)
			i -= j
		} else {
			swapRange(data, m-i, m+j-i, i)
			j -= i
		}
	}
	swapRange(data, m-i, m, i)
}

// swapRange swaps the n elements from a with the n elements from b.
func swapRange(data Interface, a, b, n int) {
	for i := 0; i < n; i++ {
		data.Swap(a+i, b+i)
	}
}
