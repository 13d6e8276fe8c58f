// os/exec: the PATH search and its errors (ErrNotFound, ErrDot, *exec.Error),
// start failures as *fs.PathError, and misuse of a command.
package main

import (
	"errors"
	"fmt"
	"io/fs"
	"os"
	"os/exec"
	"strings"
)

func main() {
	_, err := exec.LookPath("no-such-program-here")
	fmt.Println(err)
	fmt.Println(errors.Is(err, exec.ErrNotFound))
	var e *exec.Error
	if errors.As(err, &e) {
		fmt.Printf("%q %v\n", e.Name, e.Err == exec.ErrNotFound)
	}

	path, err := exec.LookPath("sh")
	fmt.Println(strings.HasSuffix(path, "/sh"), err)

	dir, _ := os.MkdirTemp("", "lp")
	defer os.RemoveAll(dir)
	prog := dir + "/tool"
	os.WriteFile(prog, []byte("#!/bin/sh\necho tool ran\n"), 0755)
	os.WriteFile(dir+"/data", []byte("not a program"), 0644)

	// A program found through a relative PATH entry is refused.
	os.Chdir(dir)
	old := os.Getenv("PATH")
	os.Setenv("PATH", ".:"+old)
	path, err = exec.LookPath("tool")
	fmt.Printf("%q %v %v\n", path, err, errors.Is(err, exec.ErrDot))
	cmd := exec.Command("tool")
	fmt.Println(cmd.Err != nil, errors.Is(cmd.Run(), exec.ErrDot))
	os.Setenv("PATH", dir+":"+old)
	out, err := exec.Command("tool").Output()
	fmt.Printf("%q %v\n", out, err)
	os.Setenv("PATH", old)

	// Paths with a slash are not searched.
	_, err = exec.LookPath("./tool")
	fmt.Println(err)
	_, err = exec.LookPath("./data")
	fmt.Println(err, errors.Is(err, fs.ErrPermission))
	_, err = exec.LookPath("./missing")
	fmt.Println(err, errors.Is(err, fs.ErrNotExist))

	// Not found: the error waits for Run, and String shows the name asked for.
	cmd = exec.Command("no-such-program-here", "a", "b")
	fmt.Println(cmd.String())
	fmt.Println(cmd.Run())
	out, err = exec.Command("no-such-program-here").CombinedOutput()
	fmt.Println(len(out), err)

	// Start failures.
	err = exec.Command("./data").Run()
	var pe *fs.PathError
	fmt.Println(err, errors.As(err, &pe))
	if pe != nil {
		fmt.Println(pe.Op, pe.Path, pe.Err)
	}
	cmd = exec.Command("/bin/true")
	cmd.Dir = "/no/such/dir"
	err = cmd.Run()
	fmt.Println(err, errors.Is(err, fs.ErrNotExist))
	fmt.Println(exec.Command("").Run())

	// Misuse.
	cmd = exec.Command("true")
	fmt.Println(cmd.Wait())
	fmt.Println(cmd.Run(), cmd.Start(), cmd.Wait(), cmd.Wait())
	cmd = exec.Command("true")
	cmd.Stdout = os.Stdout
	_, err = cmd.Output()
	fmt.Println(err)
	_, err = cmd.CombinedOutput()
	fmt.Println(err)
	_, err = cmd.StdoutPipe()
	fmt.Println(err)
	cmd = exec.Command("true")
	cmd.Env = []string{"A=x\x00y"}
	fmt.Println(cmd.Run())
}
