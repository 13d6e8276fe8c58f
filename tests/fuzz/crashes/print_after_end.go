// Goroutines still printing when main returns: destroying the interpreter
// freed the streams they were writing to (a use after free).
package main

import "time"

func spam(id int) {
	for {
		println("spam", id)
		println("spam", id)
		println("spam", id)
		println("spam", id)
	}
}

func main() {
	for i := 0; i < 8; i++ {
		go spam(i)
	}
	time.Sleep(2 * time.Millisecond)
}
