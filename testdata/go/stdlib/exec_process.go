// os processes that os/exec brings: StartProcess with ProcAttr's files,
// directory and environment, Process.Wait, FindProcess, Release, and a
// command's Wait after its Process was waited for.
package main

import (
	"fmt"
	"io"
	"os"
	"os/exec"
)

func main() {
	r, w, _ := os.Pipe()
	p, err := os.StartProcess("/bin/sh", []string{"sh", "-c", "echo $X in $(pwd); exit 4"},
		&os.ProcAttr{Dir: "/", Env: []string{"X=env"}, Files: []*os.File{nil, w, w}})
	fmt.Println(err, p.Pid > 0)
	w.Close()
	st, err := p.Wait()
	fmt.Println(st, err, st.ExitCode(), st.Exited(), st.Pid() == p.Pid)
	out, _ := io.ReadAll(r)
	fmt.Printf("%q\n", out)
	_, err = p.Wait()
	fmt.Println(err)

	_, err = os.StartProcess("/no/such/program", []string{"x"}, &os.ProcAttr{})
	fmt.Println(err)
	_, err = os.StartProcess("/bin/true", []string{"true"}, &os.ProcAttr{Dir: "/no/such/dir"})
	fmt.Println(err)

	self, err := os.FindProcess(os.Getpid())
	fmt.Println(self.Pid == os.Getpid(), err)
	_, err = self.Wait()
	fmt.Println(err)

	cmd := exec.Command("sh", "-c", "exit 5")
	cmd.Start()
	st, err = cmd.Process.Wait()
	fmt.Println(st, err)
	fmt.Println(cmd.Wait())

	p, _ = os.StartProcess("/bin/sleep", []string{"sleep", "10"}, &os.ProcAttr{})
	fmt.Println(p.Kill())
	st, _ = p.Wait()
	fmt.Println(st, p.Signal(os.Kill))
	fmt.Println(p.Release(), p.Pid)
	_, err = p.Wait()
	fmt.Println(err)
}
