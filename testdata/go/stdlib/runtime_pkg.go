package main

import (
	"errors"
	"fmt"
	"runtime"
	"runtime/debug"
	"strings"
	"sync"
)

type big struct{ data [1 << 16]byte }

func classify(f func()) (s string) {
	defer func() {
		r := recover()
		re, ok := r.(runtime.Error)
		s = fmt.Sprintf("runtime.Error=%v %v", ok, r)
		if ok {
			var target runtime.Error
			s += fmt.Sprintf(" errors.As=%v %q", errors.As(re, &target), re.Error())
		}
	}()
	f()
	return "no panic"
}

func main() {
	fmt.Println(runtime.GOOS, runtime.GOARCH, runtime.Compiler)
	fmt.Println(runtime.NumCPU() > 0, runtime.GOMAXPROCS(0) > 0, runtime.NumGoroutine())
	fmt.Println(strings.HasPrefix(runtime.Version(), "go"))

	// Goroutines parked on a channel count; Gosched lets them run.
	var wg sync.WaitGroup
	block := make(chan bool)
	for i := 0; i < 3; i++ {
		wg.Add(1)
		go func() {
			defer wg.Done()
			<-block
		}()
	}
	runtime.Gosched()
	fmt.Println(runtime.NumGoroutine())
	close(block)
	wg.Wait()

	// Goexit runs the goroutine's deferred calls and ends only it.
	done := make(chan string)
	go func() {
		defer func() { done <- "deferred ran" }()
		runtime.Goexit()
		done <- "not reached"
	}()
	fmt.Println(<-done)

	// The collector runs and the statistics say so.
	var before, after runtime.MemStats
	runtime.ReadMemStats(&before)
	for i := 0; i < 100; i++ {
		b := new(big)
		runtime.KeepAlive(b)
	}
	runtime.GC()
	runtime.ReadMemStats(&after)
	fmt.Println(after.NumGC > before.NumGC, after.TotalAlloc > before.TotalAlloc, after.Sys > 0,
		after.HeapAlloc <= after.HeapSys, len(after.PauseNs), len(after.BySize), after.EnableGC)
	x := new(int)
	runtime.SetFinalizer(x, func(*int) {})
	runtime.SetFinalizer(x, nil)

	fmt.Println(classify(func() {
		var s []int
		_ = s[3]
	}))
	fmt.Println(classify(func() {
		var m map[string]int
		m["a"] = 1
	}))
	fmt.Println(classify(func() { panic("plain") }))

	// runtime/debug settings return what was set before.
	fmt.Println(debug.SetGCPercent(50), debug.SetGCPercent(100))
	fmt.Println(debug.SetMaxStack(1<<20) > 0, debug.SetMaxStack(1<<30))
	debug.FreeOSMemory()
	bi, ok := debug.ReadBuildInfo()
	fmt.Println(ok, bi.Path, strings.HasPrefix(bi.GoVersion, "go"))

	// Tracebacks of the running goroutine.
	st := string(debug.Stack())
	fmt.Println(strings.HasPrefix(st, "goroutine 1 [running]:\n"), strings.Contains(st, "\nmain.main()\n\t"))
	buf := make([]byte, 4096)
	n := runtime.Stack(buf, false)
	fmt.Println(strings.HasPrefix(string(buf[:n]), "goroutine 1 [running]:\nmain.main()\n\t"),
		strings.Contains(string(buf[:n]), "runtime_pkg.go:"))
	fmt.Println(runtime.Stack(buf[:10], false))
}
