package main

import (
	"fmt"
	"sync"
	"sync/atomic"
)

type counter struct {
	mu sync.Mutex
	n  int
}

func sortInts(a []int) {
	for i := range a {
		for j := i; j > 0 && a[j] < a[j-1]; j-- {
			a[j], a[j-1] = a[j-1], a[j]
		}
	}
}

func sortStrings(a []string) {
	for i := range a {
		for j := i; j > 0 && a[j] < a[j-1]; j-- {
			a[j], a[j-1] = a[j-1], a[j]
		}
	}
}

func main() {
	var wg sync.WaitGroup
	c := &counter{}
	var hits int64
	var a32 atomic.Int32
	for i := 0; i < 50; i++ {
		wg.Add(1)
		go func() {
			defer wg.Done()
			for j := 0; j < 100; j++ {
				c.mu.Lock()
				c.n++
				c.mu.Unlock()
				atomic.AddInt64(&hits, 1)
				a32.Add(2)
			}
		}()
	}
	wg.Wait()
	fmt.Println(c.n, atomic.LoadInt64(&hits), a32.Load())
	fmt.Println(c.mu.TryLock(), c.mu.TryLock())
	c.mu.Unlock()

	var rw sync.RWMutex
	shared := map[int]int{}
	var wg2 sync.WaitGroup
	for i := 0; i < 10; i++ {
		wg2.Add(2)
		go func(i int) {
			defer wg2.Done()
			rw.Lock()
			shared[i] = i * i
			rw.Unlock()
		}(i)
		go func() {
			defer wg2.Done()
			rw.RLock()
			_ = len(shared)
			rw.RUnlock()
		}()
	}
	wg2.Wait()
	fmt.Println(len(shared), shared[9])

	var once sync.Once
	for i := 0; i < 3; i++ {
		once.Do(func() { fmt.Println("once", i) })
	}
	var once2 sync.Once
	func() {
		defer func() { fmt.Println("recovered", recover()) }()
		once2.Do(func() { panic("in once") })
	}()
	once2.Do(func() { fmt.Println("not again") })
	fmt.Println("after panicking once")

	var mu sync.Mutex
	cond := sync.NewCond(&mu)
	ready := false
	done := make(chan int)
	for i := 0; i < 3; i++ {
		go func(i int) {
			mu.Lock()
			for !ready {
				cond.Wait()
			}
			mu.Unlock()
			done <- i
		}(i)
	}
	mu.Lock()
	ready = true
	cond.Broadcast()
	mu.Unlock()
	got := []int{<-done, <-done, <-done}
	sortInts(got)
	fmt.Println("cond", got)

	var m sync.Map
	m.Store("a", 1)
	m.Store(2, "two")
	v, ok := m.Load("a")
	fmt.Println(v, ok)
	v, loaded := m.LoadOrStore("a", 9)
	fmt.Println(v, loaded)
	v, loaded = m.LoadOrStore("b", 3)
	fmt.Println(v, loaded)
	m.Delete(2)
	_, ok = m.Load(2)
	fmt.Println(ok)
	keys := []string{}
	m.Range(func(k, v any) bool { keys = append(keys, fmt.Sprint(k, "=", v)); return true })
	sortStrings(keys)
	fmt.Println(keys)
	v, loaded = m.LoadAndDelete("b")
	fmt.Println(v, loaded)

	pool := sync.Pool{New: func() any { return "fresh" }}
	fmt.Println(pool.Get())
	pool.Put("reused")
	fmt.Println(pool.Get(), pool.Get())

	var x int32 = 5
	fmt.Println(atomic.CompareAndSwapInt32(&x, 5, 7), atomic.CompareAndSwapInt32(&x, 5, 8))
	fmt.Println(x)
	fmt.Println(atomic.SwapInt32(&x, 1))
	fmt.Println(x)
	var u atomic.Uint64
	u.Store(10)
	fmt.Println(u.Add(5), u.CompareAndSwap(15, 1), u.Load())
	var b atomic.Bool
	fmt.Println(b.Load(), b.Swap(true), b.Load())
	var av atomic.Value
	fmt.Println(av.Load())
	av.Store("x")
	fmt.Println(av.Load(), av.CompareAndSwap("x", "y"), av.Load())
	func() {
		defer func() { fmt.Println("recovered", recover()) }()
		av.Store(1)
	}()
	func() {
		defer func() { fmt.Println("recovered", recover()) }()
		var w sync.WaitGroup
		w.Done()
	}()
	var bad sync.Mutex
	bad.Unlock()
}
