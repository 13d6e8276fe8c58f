// Package ioutil keeps the older names of helpers that now live in io and
// os; each forwards to its successor, so both behave alike.
package ioutil

import (
	"io"
	"io/fs"
	"os"
)

// ReadAll reads r until EOF or an error; EOF is not an error here.
func ReadAll(r io.Reader) ([]byte, error) { return io.ReadAll(r) }

// ReadFile returns the contents of the named file.
func ReadFile(filename string) ([]byte, error) { return os.ReadFile(filename) }

// WriteFile writes data to the named file, creating it with perm (before
// the umask) if missing and truncating it otherwise.
func WriteFile(filename string, data []byte, perm fs.FileMode) error {
	return os.WriteFile(filename, data, perm)
}

// ReadDir returns the FileInfo of each entry of the directory, sorted by
// name (os.ReadDir's order). An entry that cannot be described ends the
// listing with its error.
func ReadDir(dirname string) ([]fs.FileInfo, error) {
	entries, err := os.ReadDir(dirname)
	if err != nil {
		return nil, err
	}
	infos := make([]fs.FileInfo, 0, len(entries))
	for _, e := range entries {
		info, err := e.Info()
		if err != nil {
			return nil, err
		}
		infos = append(infos, info)
	}
	return infos, nil
}

// NopCloser wraps r in a ReadCloser whose Close does nothing.
func NopCloser(r io.Reader) io.ReadCloser { return io.NopCloser(r) }

// TempFile creates a new file in dir (os.TempDir() when empty) named after
// pattern, whose last "*" is replaced by a random string, opened for reading
// and writing.
func TempFile(dir, pattern string) (f *os.File, err error) { return os.CreateTemp(dir, pattern) }

// TempDir creates a new directory in dir named after pattern, as TempFile
// names files, and returns its path.
func TempDir(dir, pattern string) (name string, err error) { return os.MkdirTemp(dir, pattern) }

// Discard is a Writer on which every Write succeeds without doing anything.
var Discard io.Writer = io.Discard
