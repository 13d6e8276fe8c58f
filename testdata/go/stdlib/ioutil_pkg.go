package main

import (
	"fmt"
	"io"
	"io/ioutil"
	"os"
	"path/filepath"
	"strings"
)

func main() {
	dir, err := ioutil.TempDir("", "ioutil-*-test")
	if err != nil {
		panic(err)
	}
	defer os.RemoveAll(dir)
	base := filepath.Base(dir)
	fmt.Println(strings.HasPrefix(base, "ioutil-"), strings.HasSuffix(base, "-test"), len(base) > len("ioutil--test"))

	for i, name := range []string{"b.txt", "a.txt", "c.txt"} {
		if err := ioutil.WriteFile(filepath.Join(dir, name), []byte(strings.Repeat("x", i)), 0o600); err != nil {
			panic(err)
		}
	}
	os.Mkdir(filepath.Join(dir, "sub"), 0o755)
	infos, err := ioutil.ReadDir(dir)
	fmt.Println(len(infos), err)
	for _, fi := range infos {
		size := fi.Size()
		if fi.IsDir() {
			size = -1 // a directory's size depends on the file system
		}
		fmt.Println(fi.Name(), size, fi.IsDir(), fi.Mode().IsRegular())
	}
	data, err := ioutil.ReadFile(filepath.Join(dir, "c.txt"))
	fmt.Printf("%q %v\n", data, err)

	// Errors are os's *PathError values.
	_, err = ioutil.ReadFile(filepath.Join(dir, "missing"))
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", 1), os.IsNotExist(err))
	_, err = ioutil.ReadDir(filepath.Join(dir, "nodir"))
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", 1))
	err = ioutil.WriteFile(filepath.Join(dir, "nodir", "f"), nil, 0o644)
	fmt.Println(strings.Replace(err.Error(), dir, "DIR", 1))

	f, err := ioutil.TempFile(dir, "tmp*.log")
	fmt.Println(err, strings.HasPrefix(filepath.Base(f.Name()), "tmp"), strings.HasSuffix(f.Name(), ".log"), filepath.Dir(f.Name()) == dir)
	io.WriteString(f, "temp contents")
	f.Seek(0, io.SeekStart)
	all, err := ioutil.ReadAll(f)
	fmt.Printf("%q %v\n", all, err)
	f.Close()
	_, err = ioutil.TempFile(dir, "bad/pattern")
	fmt.Println(err)

	rc := ioutil.NopCloser(strings.NewReader("nop"))
	b, _ := ioutil.ReadAll(rc)
	fmt.Println(string(b), rc.Close())
	n, err := ioutil.Discard.Write([]byte("12345"))
	fmt.Println(n, err, ioutil.Discard == io.Discard)
	n64, err := io.Copy(ioutil.Discard, strings.NewReader(strings.Repeat("z", 10000)))
	fmt.Println(n64, err)
}
