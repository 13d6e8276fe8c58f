// os/exec: processes ended by signals, Process.Kill and Signal, and
// CommandContext's deadline and cancellation.
package main

import (
	"context"
	"errors"
	"fmt"
	"os"
	"os/exec"
	"syscall"
	"time"
)

func main() {
	cmd := exec.Command("sleep", "10")
	fmt.Println(cmd.Start())
	fmt.Println(cmd.Process.Pid > 0)
	fmt.Println(cmd.Process.Kill())
	err := cmd.Wait()
	fmt.Println(err)
	var ee *exec.ExitError
	if errors.As(err, &ee) {
		fmt.Println(ee.ExitCode(), ee.Exited(), ee.Success())
		ws := ee.Sys().(syscall.WaitStatus)
		fmt.Println(ws.Signaled(), ws.Signal(), ws.Signal() == syscall.SIGKILL, ws.ExitStatus())
	}
	fmt.Println(cmd.Process.Kill())
	fmt.Println(cmd.ProcessState.String(), cmd.ProcessState.Exited())

	cmd = exec.Command("sleep", "10")
	cmd.Start()
	fmt.Println(cmd.Process.Signal(syscall.SIGTERM))
	fmt.Println(cmd.Wait())
	cmd = exec.Command("sleep", "10")
	cmd.Start()
	cmd.Process.Signal(os.Interrupt)
	fmt.Println(cmd.Wait())
	fmt.Println(os.Kill, syscall.SIGTERM, syscall.SIGHUP)
	cmd = exec.Command("true")
	cmd.Start()
	fmt.Println(cmd.Process.Release(), cmd.Process.Pid, cmd.Process.Kill())

	err = exec.Command("sh", "-c", "kill -HUP $$").Run()
	fmt.Println(err)

	ctx, cancel := context.WithTimeout(context.Background(), 100*time.Millisecond)
	defer cancel()
	start := time.Now()
	err = exec.CommandContext(ctx, "sleep", "10").Run()
	fmt.Println(err, time.Since(start) < 5*time.Second, ctx.Err())

	ctx2, cancel2 := context.WithCancel(context.Background())
	cancel2()
	err = exec.CommandContext(ctx2, "true").Run()
	fmt.Println(err, errors.Is(err, context.Canceled))

	ctx3, cancel3 := context.WithTimeout(context.Background(), 5*time.Second)
	defer cancel3()
	out, err := exec.CommandContext(ctx3, "echo", "in time").Output()
	fmt.Printf("%q %v\n", out, err)

	defer func() { fmt.Println("recovered:", recover()) }()
	//lint:ignore SA1012 a nil Context panics
	exec.CommandContext(nil, "true")
}
