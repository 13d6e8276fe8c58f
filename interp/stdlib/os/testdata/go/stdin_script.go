package main

import (
	"bufio"
	"fmt"
	"os"
)

func main() {
	sc := bufio.NewScanner(os.Stdin)
	for sc.Scan() {
		fmt.Printf("read %q\n", sc.Text())
	}
	fmt.Println(sc.Err())
	fmt.Fprintln(os.Stderr, "to stderr")
}
