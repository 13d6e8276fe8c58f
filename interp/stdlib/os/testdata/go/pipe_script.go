package main

import (
	"fmt"
	"io"
	"os"
)

func main() {
	r, w, err := os.Pipe()
	fmt.Println(err)
	go func() {
		w.Write([]byte("through the pipe"))
		w.Close()
	}()
	b, err := io.ReadAll(r)
	fmt.Println(string(b), err)
	r.Close()
	fmt.Println(os.Getpagesize() > 0, os.Geteuid() >= 0)
	os.Setenv("XDG_CACHE_HOME", "/tmp/cache")
	d, err := os.UserCacheDir()
	fmt.Println(d, err)
	os.Setenv("XDG_CONFIG_HOME", "rel")
	_, err = os.UserConfigDir()
	fmt.Println(err)
	os.Unsetenv("XDG_CONFIG_HOME")
	os.Unsetenv("HOME")
	_, err = os.UserConfigDir()
	fmt.Println(err)
}
