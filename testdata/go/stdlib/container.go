package main

import (
	"container/heap"
	"container/list"
	"container/ring"
	"fmt"
)

type item struct {
	name     string
	priority int
	index    int
}

type queue []*item

func (q queue) Len() int                { return len(q) }
func (q queue) Less(i, j int) bool      { return q[i].priority > q[j].priority }
func (q queue) Swap(i, j int)           { q[i], q[j] = q[j], q[i]; q[i].index = i; q[j].index = j }
func (q *queue) Push(x any)             { it := x.(*item); it.index = len(*q); *q = append(*q, it) }
func (q *queue) Pop() any               { old := *q; it := old[len(old)-1]; *q = old[:len(old)-1]; return it }
func (q *queue) update(it *item, p int) { it.priority = p; heap.Fix(q, it.index) }

type ints []int

func (h ints) Len() int           { return len(h) }
func (h ints) Less(i, j int) bool { return h[i] < h[j] }
func (h ints) Swap(i, j int)      { h[i], h[j] = h[j], h[i] }
func (h *ints) Push(x any)        { *h = append(*h, x.(int)) }
func (h *ints) Pop() any {
	old := *h
	x := old[len(old)-1]
	*h = old[:len(old)-1]
	return x
}

func printList(l *list.List) {
	for e := l.Front(); e != nil; e = e.Next() {
		fmt.Print(e.Value, " ")
	}
	fmt.Println("len", l.Len())
}

func main() {
	l := list.New()
	e4 := l.PushBack(4)
	e1 := l.PushFront(1)
	l.InsertBefore(3, e4)
	l.InsertAfter(2, e1)
	printList(l)
	l.MoveToBack(e1)
	l.MoveToFront(e4)
	printList(l)
	fmt.Println(l.Remove(e4), l.Front().Value, l.Back().Value)
	other := list.New()
	other.PushBack("x")
	l.PushBackList(other)
	l.PushFrontList(l)
	printList(l)
	var zero list.List
	zero.PushBack("lazy")
	printList(&zero)

	h := &ints{5, 2, 8}
	heap.Init(h)
	heap.Push(h, 3)
	heap.Push(h, 1)
	for h.Len() > 0 {
		fmt.Print(heap.Pop(h), " ")
	}
	fmt.Println()
	q := queue{}
	for i, n := range []string{"low", "mid", "high"} {
		heap.Push(&q, &item{name: n, priority: i})
	}
	q.update(q[len(q)-1], 10)
	heap.Remove(&q, 0)
	for q.Len() > 0 {
		fmt.Print(heap.Pop(&q).(*item).name, " ")
	}
	fmt.Println()

	r := ring.New(5)
	for i := 0; i < r.Len(); i++ {
		r.Value = i
		r = r.Next()
	}
	r.Do(func(v any) { fmt.Print(v, " ") })
	fmt.Println()
	removed := r.Unlink(2)
	r.Move(-1).Do(func(v any) { fmt.Print(v, " ") })
	fmt.Println("| removed", removed.Len())
	r.Link(removed)
	r.Do(func(v any) { fmt.Print(v, " ") })
	fmt.Println(r.Len())
}
