package main

import "fmt"

func producer(n int, out chan<- int) {
	for i := 0; i < n; i++ {
		out <- i
	}
	close(out)
}

func worker(id int, jobs <-chan int, results chan<- [2]int) {
	for j := range jobs {
		results <- [2]int{id, j * j}
	}
}

func main() {
	ch := make(chan int)
	go producer(5, ch)
	sum := 0
	for v := range ch {
		sum += v
	}
	fmt.Println("sum", sum)

	jobs := make(chan int, 100)
	results := make(chan [2]int, 100)
	for w := 0; w < 4; w++ {
		go worker(w, jobs, results)
	}
	for i := 1; i <= 20; i++ {
		jobs <- i
	}
	close(jobs)
	total := 0
	for i := 0; i < 20; i++ {
		r := <-results
		total += r[1]
	}
	fmt.Println("squares", total)

	// select with timeout-free patterns: default, nil channels, closed channels.
	var nilch chan int
	select {
	case v := <-nilch:
		fmt.Println("impossible", v)
	default:
		fmt.Println("default taken")
	}
	done := make(chan struct{})
	close(done)
	select {
	case _, ok := <-done:
		fmt.Println("closed channel ready, ok =", ok)
	}
	a, b := make(chan string, 1), make(chan string, 1)
	a <- "from a"
	got := 0
	for got < 2 {
		select {
		case m := <-a:
			fmt.Println(m)
			b <- "from b"
			got++
		case m := <-b:
			fmt.Println(m)
			got++
		}
	}

	// Unbuffered ping-pong.
	ping, pong := make(chan int), make(chan int)
	go func() {
		for v := range ping {
			pong <- v + 1
		}
	}()
	v := 0
	for i := 0; i < 1000; i++ {
		ping <- v
		v = <-pong
	}
	fmt.Println("ping-pong", v)

	// A panic in a deferred-recovering goroutine does not end the program.
	res := make(chan string)
	go func() {
		defer func() { res <- fmt.Sprint("recovered: ", recover()) }()
		var m map[string]int
		m["x"] = 1
	}()
	fmt.Println(<-res)
}
