// Select over cases made at run time: ready, blocking, default, closed,
// send cases, and the panics for malformed cases.
package main

import (
	"fmt"
	"reflect"
)

func main() {
	a := make(chan int, 1)
	b := make(chan string)
	a <- 7
	cases := []reflect.SelectCase{
		{Dir: reflect.SelectRecv, Chan: reflect.ValueOf(a)},
		{Dir: reflect.SelectRecv, Chan: reflect.ValueOf(b)},
	}
	i, v, ok := reflect.Select(cases)
	fmt.Println(i, v, ok)
	go func() { b <- "hello" }()
	i, v, ok = reflect.Select(cases)
	fmt.Println(i, v, ok)
	cases = append(cases, reflect.SelectCase{Dir: reflect.SelectDefault})
	i, v, ok = reflect.Select(cases)
	fmt.Println(i, v.IsValid(), ok)
	close(a)
	i, v, ok = reflect.Select(cases[:2])
	fmt.Println(i, v, ok)
	c := make(chan int, 1)
	i, _, _ = reflect.Select([]reflect.SelectCase{{Dir: reflect.SelectSend, Chan: reflect.ValueOf(c), Send: reflect.ValueOf(9)}})
	fmt.Println(i, <-c)
	done := make(chan bool)
	go func() {
		i, v, ok := reflect.Select([]reflect.SelectCase{{Dir: reflect.SelectRecv, Chan: reflect.ValueOf(c)}})
		fmt.Println("got", i, v, ok)
		done <- true
	}()
	c <- 11
	<-done
	func() {
		defer func() { fmt.Println(recover()) }()
		reflect.Select([]reflect.SelectCase{{Dir: reflect.SelectDefault}, {Dir: reflect.SelectDefault}})
	}()
	func() {
		defer func() { fmt.Println(recover()) }()
		reflect.Select([]reflect.SelectCase{{Dir: reflect.SelectRecv, Chan: reflect.ValueOf(c), Send: reflect.ValueOf(1)}})
	}()
}
