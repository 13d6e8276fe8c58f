// Package heap provides heap operations for any type that implements
// heap.Interface. A heap is a tree in which every node is the minimum of
// its subtree (as Less defines it), kept in a slice: the children of node
// i are 2i+1 and 2i+2, and the minimum is at index 0.
package heap

// Interface is the set of methods a heap's collection needs: those of
// sort.Interface over its current elements, and Push and Pop to add an
// element at index Len() and take away the one at Len()-1. (It lists
// sort's methods itself, which makes the same interface type, so that
// this package needs no sort.)
type Interface interface {
	Len() int
	Less(i, j int) bool
	Swap(i, j int)
	Push(x any) // appends x, so that it is the element at index Len()-1
	Pop() any   // removes the element at index Len()-1 and returns it
}

// Init orders h as a heap, in O(n); call it again after changing h by
// other means than this package.
func Init(h Interface) {
	n := h.Len()
	for i := n/2 - 1; i >= 0; i-- {
		down(h, i, n)
	}
}

// Push pushes x onto the heap in O(log n).
func Push(h Interface, x any) {
	h.Push(x)
	up(h, h.Len()-1)
}

// Pop takes the least element out of the heap and returns it, in O(log n).
func Pop(h Interface) any {
	n := h.Len() - 1
	h.Swap(0, n)
	down(h, 0, n)
	return h.Pop()
}

// Remove takes the element at index i out of the heap and returns it.
func Remove(h Interface, i int) any {
	n := h.Len() - 1
	if n != i {
		h.Swap(i, n)
		if !down(h, i, n) {
			up(h, i)
		}
	}
	return h.Pop()
}

// Fix moves the element at index i to its place after its value changed;
// cheaper than Remove followed by Push.
func Fix(h Interface, i int) {
	if !down(h, i, h.Len()) {
		up(h, i)
	}
}

// up moves element j towards the root while it is less than its parent.
func up(h Interface, j int) {
	for {
		i := (j - 1) / 2 // parent
		if i == j || !h.Less(j, i) {
			break
		}
		h.Swap(i, j)
		j = i
	}
}

// down moves element i0 towards the leaves of h[0:n] while a child is less
// than it, and reports whether it moved.
func down(h Interface, i0, n int) bool {
	i := i0
	for {
		j1 := 2*i + 1
		if j1 >= n || j1 < 0 { // negative once 2*i+1 overflows
			break
		}
		j := j1 // left child
		if j2 := j1 + 1; j2 < n && h.Less(j2, j1) {
			j = j2 // right child
		}
		if !h.Less(j, i) {
			break
		}
		h.Swap(i, j)
		i = j
	}
	return i > i0
}
