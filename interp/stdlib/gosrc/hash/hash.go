// Package hash provides the interfaces that hash functions implement.
package hash

import "io"

// Hash is the common interface of hash functions. Write adds data to the
// running hash and never returns an error; Sum appends the current hash to
// b without changing the state; Reset restarts from the initial state.
type Hash interface {
	io.Writer
	Sum(b []byte) []byte
	Reset()
	Size() int      // bytes that Sum appends
	BlockSize() int // the hash's underlying block size, in bytes
}

// Hash32 is a Hash with a 32-bit result.
type Hash32 interface {
	Hash
	Sum32() uint32
}

// Hash64 is a Hash with a 64-bit result.
type Hash64 interface {
	Hash
	Sum64() uint64
}
