// os/exec: script io.Writer and io.Reader values as the streams (a failing
// writer, an io.Pipe fed by a goroutine), commands run by many goroutines at
// once, a context ending a command whose output goes to a buffer, and the
// dynamic types of the errors and pipes.
package main

import (
	"bytes"
	"context"
	"errors"
	"fmt"
	"io"
	"os"
	"os/exec"
	"sort"
	"strings"
	"sync"
	"time"
)

type upper struct{ parts []string }

func (u *upper) Write(p []byte) (int, error) {
	u.parts = append(u.parts, strings.ToUpper(string(p)))
	return len(p), nil
}

type failing struct{}

func (failing) Write(p []byte) (int, error) { return 0, errors.New("sink is full") }

func main() {
	err := exec.Command("sh", "-c", "exit 2").Run()
	fmt.Printf("%T %v\n", err, err)
	_, err = exec.LookPath("no-such-program-here")
	fmt.Printf("%T\n", err)
	c := exec.Command("cat")
	w, _ := c.StdinPipe()
	r, _ := c.StdoutPipe()
	fmt.Printf("%T %T\n", w, r)
	fmt.Println(c.ProcessState.String(), c.ProcessState.ExitCode())

	u := &upper{}
	c = exec.Command("echo", "abc")
	c.Stdout = u
	fmt.Println(c.Run(), strings.Join(u.parts, ""))
	c = exec.Command("echo", "abc")
	c.Stdout = failing{}
	fmt.Println(c.Run())

	pr, pw := io.Pipe()
	go func() {
		for i := 0; i < 3; i++ {
			fmt.Fprintf(pw, "chunk %d\n", i)
			time.Sleep(5 * time.Millisecond)
		}
		pw.Close()
	}()
	c = exec.Command("cat")
	c.Stdin = pr
	out, err := c.Output()
	fmt.Printf("%q %v\n", out, err)

	var mu sync.Mutex
	var wg sync.WaitGroup
	var got []string
	for i := 0; i < 20; i++ {
		wg.Add(1)
		go func(i int) {
			defer wg.Done()
			out, err := exec.Command("sh", "-c", fmt.Sprintf("sleep 0.0%d; echo %02d", i%5, i)).Output()
			mu.Lock()
			got = append(got, strings.TrimSpace(string(out))+fmt.Sprint(err))
			mu.Unlock()
		}(i)
	}
	wg.Wait()
	sort.Strings(got)
	fmt.Println(len(got), got[0], got[19])

	ctx, cancel := context.WithTimeout(context.Background(), 50*time.Millisecond)
	defer cancel()
	var buf bytes.Buffer
	c = exec.CommandContext(ctx, "sh", "-c", "echo started; sleep 5; echo never")
	c.Stdout = &buf
	err = c.Run()
	fmt.Printf("%q %v %v\n", buf.String(), err, errors.Is(err, context.DeadlineExceeded))

	c = exec.Command("sh", "-c", "echo $EXEC_GOLDEN")
	c.Env = append(os.Environ(), "EXEC_GOLDEN=bar")
	out, _ = c.Output()
	fmt.Printf("%q\n", out)

	c = exec.Command("sleep", "1")
	c.Start()
	done := make(chan error)
	go func() { done <- c.Wait() }()
	time.Sleep(20 * time.Millisecond)
	c.Process.Signal(os.Kill)
	fmt.Println(<-done, c.ProcessState.Sys())

	c = exec.Command("echo")
	c.Args = nil
	out, err = c.Output()
	fmt.Printf("%q %v\n", out, err)
}
