// Prints the expected results of the os cores' tests, tab separated:
//
//	go run gen_golden.go > golden.txt
package main

import (
	"fmt"
	"os"
	"syscall"
)

func main() {
	modes := []os.FileMode{0, 0644, 0755, 0777, os.ModeDir | 0755, os.ModeSymlink | 0777, os.ModeNamedPipe | 0600,
		os.ModeSocket | 0700, os.ModeDevice | 0660, os.ModeDevice | os.ModeCharDevice | 0620, os.ModeSetuid | 04755,
		os.ModeSetgid | os.ModeSticky | 0777, os.ModeAppend | os.ModeExclusive | os.ModeTemporary | 0400,
		os.ModeIrregular, 0xFFFFFFFF}
	for _, m := range modes {
		fmt.Printf("mode\t%d\t%s\t%v\t%v\n", uint32(m), m.String(), m.IsDir(), m.IsRegular())
	}
	mapping := func(k string) string {
		switch k {
		case "HOME":
			return "/home/x"
		case "1":
			return "one"
		case "*":
			return "all"
		}
		return "<" + k + ">"
	}
	for _, s := range []string{"", "plain", "$HOME", "${HOME}", "$HOME/bin", "${HOME}x", "$HOMEx", "$", "x$", "$$",
		"${}", "${", "${HOME", "$1$2", "${*}", "$*", "a$-b", "$@", "${a b}", "$ HOME", "$!x", "${}rest", "$_under_9x"} {
		fmt.Printf("expand\t%s\t%s\n", s, os.Expand(s, mapping))
	}
	for _, e := range []syscall.Errno{syscall.ENOENT, syscall.EACCES, syscall.EEXIST, syscall.ENOTDIR, syscall.EISDIR,
		syscall.ENOTEMPTY, syscall.EPIPE, syscall.EAGAIN, syscall.EINVAL, syscall.Errno(200)} {
		fmt.Printf("errno\t%d\t%s\n", int(e), e.Error())
	}
}
