package main

import (
	"bufio"
	"errors"
	"fmt"
	"io"
)

func main() {
	r, w := io.Pipe()
	go func() {
		for i := 0; i < 3; i++ {
			fmt.Fprintf(w, "line %d\n", i)
		}
		w.Close()
	}()
	sc := bufio.NewScanner(r)
	for sc.Scan() {
		fmt.Println("got", sc.Text())
	}
	fmt.Println(sc.Err())

	r2, w2 := io.Pipe()
	done := make(chan bool)
	go func() {
		n, err := w2.Write([]byte("0123456789"))
		fmt.Println("wrote", n, err)
		done <- true
	}()
	buf := make([]byte, 4)
	n, _ := io.ReadFull(r2, buf)
	fmt.Println(n, string(buf))
	r2.CloseWithError(errors.New("reader gone"))
	<-done
	_, err := w2.Write([]byte("x"))
	fmt.Println(err)

	r3, w3 := io.Pipe()
	go func() {
		w3.Write([]byte("partial"))
		w3.CloseWithError(errors.New("producer failed"))
	}()
	all, err := io.ReadAll(r3)
	fmt.Println(string(all), err)
	_, err = r3.Read(buf)
	fmt.Println(err)
	r3.Close()
	_, err = r3.Read(buf)
	fmt.Println(err)
}
