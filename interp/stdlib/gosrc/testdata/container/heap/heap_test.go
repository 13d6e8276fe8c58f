package heap_test

import (
	realheap "container/heap"
	"math/rand"
	"reflect"
	"testing"

	"gosrctest/container/heap"
)

// ints is a min-heap of ints that logs every call.
type ints struct {
	v   []int
	log []int
}

func (h *ints) Len() int           { return len(h.v) }
func (h *ints) Less(i, j int) bool { h.log = append(h.log, i, j); return h.v[i] < h.v[j] }
func (h *ints) Swap(i, j int)      { h.log = append(h.log, -i-1, -j-1); h.v[i], h.v[j] = h.v[j], h.v[i] }
func (h *ints) Push(x any)         { h.v = append(h.v, x.(int)) }
func (h *ints) Pop() any {
	x := h.v[len(h.v)-1]
	h.v = h.v[:len(h.v)-1]
	return x
}

// TestSameCallsAsReal checks that every operation leaves the heap in the
// same state as the real package, through the same Less and Swap calls.
func TestSameCallsAsReal(t *testing.T) {
	rng := rand.New(rand.NewSource(6))
	a, b := &ints{}, &ints{}
	for i := 0; i < 40; i++ {
		x := rng.Intn(100)
		a.v, b.v = append(a.v, x), append(b.v, x)
	}
	heap.Init(a)
	realheap.Init(b)
	for step := 0; step < 2000; step++ {
		switch rng.Intn(4) {
		case 0:
			x := rng.Intn(100)
			heap.Push(a, x)
			realheap.Push(b, x)
		case 1:
			if a.Len() > 0 && heap.Pop(a) != realheap.Pop(b) {
				t.Fatal("Pop")
			}
		case 2:
			if a.Len() > 0 {
				i := rng.Intn(a.Len())
				if heap.Remove(a, i) != realheap.Remove(b, i) {
					t.Fatal("Remove")
				}
			}
		case 3:
			if a.Len() > 0 {
				i, x := rng.Intn(a.Len()), rng.Intn(100)
				a.v[i], b.v[i] = x, x
				heap.Fix(a, i)
				realheap.Fix(b, i)
			}
		}
		if !reflect.DeepEqual(a.v, b.v) || !reflect.DeepEqual(a.log, b.log) {
			t.Fatalf("step %d: %v / %v", step, a.v, b.v)
		}
	}
	var out []int
	for a.Len() > 0 {
		out = append(out, heap.Pop(a).(int))
	}
	for i := 1; i < len(out); i++ {
		if out[i] < out[i-1] {
			t.Fatalf("pops out of order: %v", out)
		}
	}
}
