// os/exec: StdinPipe, StdoutPipe and StderrPipe, extra descriptors, and
// streams that are files.
package main

import (
	"bufio"
	"fmt"
	"io"
	"os"
	"os/exec"
	"strings"
)

func main() {
	cmd := exec.Command("sh", "-c", "while read l; do echo got $l; done; echo done >&2")
	stdin, err := cmd.StdinPipe()
	fmt.Println(err)
	stdout, _ := cmd.StdoutPipe()
	stderr, _ := cmd.StderrPipe()
	fmt.Println(cmd.Start())
	go func() {
		for i := 1; i <= 3; i++ {
			fmt.Fprintf(stdin, "line %d\n", i)
		}
		stdin.Close()
	}()
	sc := bufio.NewScanner(stdout)
	for sc.Scan() {
		fmt.Println(sc.Text())
	}
	rest, _ := io.ReadAll(stderr)
	fmt.Printf("%q\n", rest)
	fmt.Println(cmd.Wait())
	fmt.Println(stdin.Close()) // closed once: the first close's result

	// A child that closed its standard input: writing to it is a broken
	// pipe, an error and not the end of this program.
	cmd = exec.Command("sh", "-c", "exec 0<&-; echo closed")
	stdin, _ = cmd.StdinPipe()
	stdout, _ = cmd.StdoutPipe()
	cmd.Start()
	line, _ := bufio.NewReader(stdout).ReadString('\n')
	_, err = stdin.Write([]byte("x"))
	fmt.Printf("%q %v\n", line, err)
	fmt.Println(cmd.Wait())

	// The pipes refuse a second stream and a started command.
	cmd = exec.Command("true")
	cmd.Stdin = strings.NewReader("")
	_, err = cmd.StdinPipe()
	fmt.Println(err)
	cmd.Run()
	_, err = cmd.StdoutPipe()
	fmt.Println(err)
	_, err = cmd.StderrPipe()
	fmt.Println(err)

	// Output with a pipe for stdin.
	cmd = exec.Command("wc", "-c")
	in, _ := cmd.StdinPipe()
	go func() {
		io.WriteString(in, strings.Repeat("x", 100000))
		in.Close()
	}()
	out, err := cmd.Output()
	fmt.Printf("%q %v\n", strings.TrimSpace(string(out)), err)

	// ExtraFiles: descriptor 3 of the child is the first one.
	r, w, _ := os.Pipe()
	cmd = exec.Command("sh", "-c", "echo to fd3 >&3")
	cmd.ExtraFiles = []*os.File{w}
	fmt.Println(cmd.Run())
	w.Close()
	got, _ := io.ReadAll(r)
	fmt.Printf("%q\n", got)

	// A file as Stdout and Stdin.
	f, _ := os.CreateTemp("", "execout")
	defer os.Remove(f.Name())
	cmd = exec.Command("echo", "into a file")
	cmd.Stdout = f
	fmt.Println(cmd.Run())
	f.Close()
	f, _ = os.Open(f.Name())
	cmd = exec.Command("tr", "a-z", "A-Z")
	cmd.Stdin = f
	out, err = cmd.Output()
	f.Close()
	fmt.Printf("%q %v\n", out, err)

	// os.Stdout and os.Stderr as the streams.
	cmd = exec.Command("sh", "-c", "echo to stdout; echo to stderr >&2")
	cmd.Stdout = os.Stdout
	cmd.Stderr = os.Stdout
	fmt.Println(cmd.Run())
}
