package main

import (
	"errors"
	"fmt"
	"io"
	"os"
	"strings"
)

func base(p string) string { return p[strings.LastIndex(p, "/")+1:] }

func main() {
	os.Setenv("GOI_TEST_A", "alpha")
	v, ok := os.LookupEnv("GOI_TEST_A")
	fmt.Println(v, ok, os.Getenv("GOI_TEST_MISSING") == "")
	_, ok = os.LookupEnv("GOI_TEST_MISSING")
	fmt.Println(ok, os.ExpandEnv("x=$GOI_TEST_A ${GOI_TEST_A}! $ $$ ${} end$"))
	fmt.Println(os.Expand("$a-${b}-$1", func(k string) string { return "<" + k + ">" }))
	fmt.Println(os.Setenv("", "x"), os.Setenv("A=B", "x"))
	os.Unsetenv("GOI_TEST_A")
	fmt.Println(os.Getenv("GOI_TEST_A") == "")
	found := false
	os.Setenv("GOI_TEST_B", "1")
	for _, kv := range os.Environ() {
		if kv == "GOI_TEST_B=1" {
			found = true
		}
	}
	fmt.Println("environ", found)

	dir, err := os.MkdirTemp("", "goi-os-*")
	fmt.Println(err, strings.HasPrefix(base(dir), "goi-os-"))
	defer os.RemoveAll(dir)
	p := dir + "/a.txt"
	fmt.Println(os.WriteFile(p, []byte("hello\nworld\n"), 0644))
	data, err := os.ReadFile(p)
	fmt.Printf("%q %v\n", data, err)
	st, err := os.Stat(p)
	fmt.Println(st.Name(), st.Size(), st.Mode(), st.IsDir(), st.Mode().IsRegular(), err, st.ModTime().IsZero())
	_, err = os.Stat(dir + "/missing")
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", 1))
	fmt.Println(os.IsNotExist(err), errors.Is(err, os.ErrNotExist), errors.Is(err, os.ErrExist))
	var pe *os.PathError
	if errors.As(err, &pe) {
		fmt.Println("PathError", pe.Op, pe.Err)
	}
	fmt.Println(os.Mkdir(dir+"/sub", 0755))
	err = os.Mkdir(dir+"/sub", 0755)
	fmt.Println(os.IsExist(err), errors.Is(err, os.ErrExist), strings.Replace(err.Error(), dir, "DIR", 1))
	fmt.Println(os.MkdirAll(dir+"/sub/x/y", 0755), os.MkdirAll(dir+"/sub/x/y", 0755))
	err = os.MkdirAll(p+"/z", 0755)
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", 1))
	ds, _ := os.Stat(dir + "/sub")
	fmt.Println(ds.Mode(), ds.IsDir(), ds.Mode().Perm(), ds.Mode()&os.ModeDir != 0)

	f, err := os.Create(dir + "/b.txt")
	fmt.Println(err)
	n, err := f.WriteString("0123456789")
	fmt.Println(n, err, strings.HasSuffix(f.Name(), "/b.txt"))
	pos, err := f.Seek(2, io.SeekStart)
	fmt.Println(pos, err)
	buf := make([]byte, 4)
	n, err = f.Read(buf)
	fmt.Println(n, err, string(buf[:n]))
	n, err = f.ReadAt(buf, 8)
	fmt.Println(n, err, string(buf[:n]))
	fi, _ := f.Stat()
	fmt.Println(fi.Size(), fi.Name())
	fmt.Println(f.Close())
	fmt.Println(strings.Replace(f.Close().Error(), dir, "DIR", 1))
	_, err = f.Write([]byte("x"))
	fmt.Println(errors.Is(err, os.ErrClosed))

	r, _ := os.Open(dir + "/b.txt")
	all := make([]byte, 64)
	n, err = r.Read(all)
	fmt.Println(string(all[:n]), err)
	n, err = r.Read(buf)
	fmt.Println(n, err == io.EOF)
	r.Close()

	entries, err := os.ReadDir(dir)
	for _, e := range entries {
		info, _ := e.Info()
		fmt.Println(e.Name(), e.IsDir(), e.Type(), info.Size() > 0 || e.IsDir())
	}
	fmt.Println(os.Rename(dir+"/b.txt", dir+"/c.txt"))
	err = os.Rename(dir+"/nope", dir+"/c.txt")
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", -1), os.IsNotExist(err))
	fmt.Println(os.Remove(dir+"/c.txt"), os.IsNotExist(os.Remove(dir+"/c.txt")))
	err = os.Remove(dir + "/sub")
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", 1))
	fmt.Println(os.RemoveAll(dir+"/sub"), os.RemoveAll(dir+"/never"))
	_, err = os.MkdirTemp(dir, "a/b*")
	fmt.Println(err)
	tf, err := os.CreateTemp(dir, "t-*.txt")
	fmt.Println(err, strings.HasPrefix(base(tf.Name()), "t-"), strings.HasSuffix(tf.Name(), ".txt"))
	tf.Close()

	wd, err := os.Getwd()
	fmt.Println(err, wd != "")
	fmt.Println(os.Chdir(dir), os.Chdir(wd))
	fmt.Println(os.FileMode(0644), os.FileMode(0755)|os.ModeDir, os.ModeSymlink|0777, os.FileMode(0), os.ModeNamedPipe|os.ModeSetuid|0600)
	h, err := os.Hostname()
	fmt.Println(h != "", err, os.Getpid() > 0, len(os.Args) > 0, os.TempDir() != "")
	fmt.Fprintln(os.Stdout, "to stdout")
	os.Stdout.WriteString("written\n")
	os.Exit(3)
	fmt.Println("not reached")
}
