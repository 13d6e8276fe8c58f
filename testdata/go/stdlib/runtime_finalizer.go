// Finalizers: each parameter form, results dropped, removal with nil, and
// Go's order (an object's finalizer runs before that of what it points to),
// all on one goroutine.
package main

import (
	"fmt"
	"runtime"
	"time"
)

type Res struct {
	id   int
	next *Res
}

type Closer interface{ Close() }

func (r *Res) Close() {}

func main() {
	done := make(chan string, 100)
	for i := 0; i < 30; i++ {
		r := &Res{id: i}
		switch i % 3 {
		case 0:
			runtime.SetFinalizer(r, func(r *Res) [4]int { done <- "ptr"; return [4]int{r.id} })
		case 1:
			runtime.SetFinalizer(r, func(x any) { done <- fmt.Sprintf("any %T", x) })
		case 2:
			runtime.SetFinalizer(r, func(c Closer) { done <- fmt.Sprintf("iface %T", c) })
		}
	}
	removed := &Res{id: 99}
	runtime.SetFinalizer(removed, func(*Res) { done <- "removed ran" })
	runtime.SetFinalizer(removed, nil)
	removed = nil

	// Pairs a -> b: b's finalizer may run only after a's.
	seen := map[int]bool{}
	order := make(chan string, 100)
	for i := 0; i < 10; i++ {
		b := &Res{id: 100 + i}
		a := &Res{id: i, next: b}
		runtime.SetFinalizer(b, func(b *Res) {
			if !seen[b.id-100] {
				order <- "b before a"
				return
			}
			order <- "pair"
		})
		runtime.SetFinalizer(a, func(a *Res) { seen[a.id] = true })
	}

	counts := map[string]int{}
	got, pairs := 0, 0
	deadline := time.Now().Add(10 * time.Second)
	for (got < 15 || pairs < 5) && time.Now().Before(deadline) {
		runtime.GC()
		select {
		case s := <-done:
			counts[s]++
			got++
		case s := <-order:
			counts[s]++
			pairs++
		case <-time.After(5 * time.Millisecond):
		}
	}
	fmt.Println("ran:", got >= 15, pairs >= 5)
	fmt.Println("forms:", counts["ptr"] > 0, counts["any *main.Res"] > 0, counts["iface *main.Res"] > 0)
	fmt.Println("removed:", counts["removed ran"], "out of order:", counts["b before a"])
}
