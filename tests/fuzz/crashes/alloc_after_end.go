// Goroutines still allocating when main returns, while the harness destroys
// the interpreter: the fuzzer's merge crashed on programs of this shape
// before the interpreter waited for its goroutines to stop.
package main

var sink []byte

var throttle = make(chan struct{}, 10)

func work(a, b, c uintptr) {
	sink = make([]byte, 4096)
	<-throttle
}

func main() {
	for i := 0; i < 1000; i++ {
		throttle <- struct{}{}
		go work(1, 2, 3)
		sink = make([]byte, 4096)
	}
}
