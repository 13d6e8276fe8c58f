// os/exec: Run, Output and CombinedOutput, exit statuses and the
// *exec.ExitError they become, Stdin from a reader, Env, Dir and the
// command's text.
package main

import (
	"bytes"
	"errors"
	"fmt"
	"os/exec"
	"strings"
)

func main() {
	out, err := exec.Command("echo", "hello", "world").Output()
	fmt.Printf("%q %v\n", out, err)

	err = exec.Command("sh", "-c", "exit 3").Run()
	fmt.Println(err)
	var ee *exec.ExitError
	if errors.As(err, &ee) {
		fmt.Println(ee.ExitCode(), ee.Exited(), ee.Success(), ee.String())
		fmt.Println(ee.ProcessState.ExitCode(), ee.Pid() > 0)
	}
	fmt.Println(exec.Command("true").Run())

	out, err = exec.Command("sh", "-c", "echo out; echo err >&2; exit 1").Output()
	fmt.Printf("%q %v\n", out, err)
	if errors.As(err, &ee) {
		fmt.Printf("stderr kept: %q\n", ee.Stderr)
	}

	out, err = exec.Command("sh", "-c", "echo one; echo two >&2; echo three").CombinedOutput()
	fmt.Printf("%q %v\n", out, err)

	cmd := exec.Command("tr", "a-z", "A-Z")
	cmd.Stdin = strings.NewReader("from a reader\n")
	var buf, ebuf bytes.Buffer
	cmd.Stdout = &buf
	cmd.Stderr = &ebuf
	err = cmd.Run()
	fmt.Printf("%q %q %v\n", buf.String(), ebuf.String(), err)
	fmt.Println(cmd.ProcessState.Success(), cmd.ProcessState.String(), cmd.ProcessState.ExitCode())

	cmd = exec.Command("sh", "-c", "echo $A-$B; pwd")
	cmd.Env = []string{"A=1", "B=2", "A=3"}
	cmd.Dir = "/"
	out, err = cmd.Output()
	fmt.Printf("%q %v\n", out, err)
	fmt.Println(cmd.Environ())

	cmd = exec.Command("sh", "-c", "echo x", "arg")
	fmt.Println(cmd.String() == cmd.Path+" -c echo x arg", cmd.Args)

	// Exit statuses above 128 are codes, not signals.
	for _, code := range []string{"0", "1", "2", "127", "200", "255"} {
		err := exec.Command("sh", "-c", "exit "+code).Run()
		if errors.As(err, &ee) {
			fmt.Println(code, err, ee.ExitCode())
		} else {
			fmt.Println(code, err)
		}
	}

	// A command that writes a lot through a pipe while we feed it.
	big := strings.Repeat("abcdefghij", 20000)
	cmd = exec.Command("cat")
	cmd.Stdin = strings.NewReader(big)
	out, err = cmd.Output()
	fmt.Println(len(out), string(out) == big, err)
}
