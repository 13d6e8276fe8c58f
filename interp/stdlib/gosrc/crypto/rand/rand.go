// Package rand provides a cryptographically secure random number
// generator: Reader reads the kernel's generator through /dev/urandom.
package rand

import (
	"io"
	"os"
	"sync"
)

// Reader is the shared secure random source. Its Read fills the whole
// buffer or returns an error; it is safe for concurrent use.
var Reader io.Reader = &urandom{}

// urandom reads /dev/urandom, opened on first use and kept open.
type urandom struct {
	mu sync.Mutex
	f  *os.File
}

func (u *urandom) Read(b []byte) (int, error) {
	u.mu.Lock()
	defer u.mu.Unlock()
	if u.f == nil {
		f, err := os.Open("/dev/urandom")
		if err != nil {
			return 0, err
		}
		u.f = f
	}
	return io.ReadFull(u.f, b)
}

// Read fills b from Reader with io.ReadFull: n == len(b) when err is nil.
func Read(b []byte) (n int, err error) {
	return io.ReadFull(Reader, b)
}
