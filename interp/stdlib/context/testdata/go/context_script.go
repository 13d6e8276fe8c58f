package main

import (
	"context"
	"errors"
	"fmt"
	"time"
)

type key string

func main() {
	bg := context.Background()
	fmt.Println(bg, context.TODO(), bg.Err(), bg.Done() == nil)
	_, has := bg.Deadline()
	fmt.Println(has)

	ctx, cancel := context.WithCancel(bg)
	child, cancelChild := context.WithCancel(ctx)
	defer cancelChild()
	vctx := context.WithValue(child, key("user"), "ann")
	fmt.Println(ctx.Err(), child.Err(), vctx.Value(key("user")), vctx.Value(key("other")), vctx.Value("user"))
	go func() {
		time.Sleep(5 * time.Millisecond)
		cancel()
	}()
	<-vctx.Done()
	fmt.Println(ctx.Err(), child.Err(), vctx.Err(), errors.Is(child.Err(), context.Canceled))
	cancel()
	cancel()

	tctx, tcancel := context.WithTimeout(bg, 10*time.Millisecond)
	defer tcancel()
	dl, ok := tctx.Deadline()
	fmt.Println(ok, time.Until(dl) <= 10*time.Millisecond)
	select {
	case <-tctx.Done():
		fmt.Println("timeout", tctx.Err(), tctx.Err() == context.DeadlineExceeded)
	case <-time.After(2 * time.Second):
		fmt.Println("too slow")
	}
	inner, icancel := context.WithTimeout(tctx, time.Hour)
	defer icancel()
	fmt.Println(inner.Err())
	d2, _ := inner.Deadline()
	fmt.Println(d2.Equal(dl))

	past, pcancel := context.WithDeadline(bg, time.Now().Add(-time.Second))
	defer pcancel()
	fmt.Println(past.Err())
	var te interface{ Timeout() bool }
	fmt.Println(errors.As(past.Err(), &te) && te.Timeout())

	long, lcancel := context.WithTimeout(bg, time.Hour)
	lcancel()
	<-long.Done()
	fmt.Println(long.Err())
	func() {
		defer func() { fmt.Println("recovered", recover()) }()
		context.WithValue(bg, nil, 1)
	}()
}
