// Package hmac implements keyed-hash message authentication codes
// (FIPS 198-1): H((K ^ opad) || H((K ^ ipad) || message)). Compare MACs
// with Equal, which takes the same time wherever they differ.
package hmac

import (
	"crypto/subtle"
	"hash"
)

// mac is the hash.Hash of an HMAC: inner hashes the key block and then
// the message; outer is rerun over its key block and inner's sum by Sum.
type mac struct {
	inner, outer hash.Hash
	ipad, opad   []byte // the key XORed with 0x36 and 0x5c, one block long
}

// New returns an HMAC hash.Hash over the hash function that h returns,
// with the given key. A key longer than the hash's block is hashed first.
// h must return a new value each time; New panics otherwise.
func New(h func() hash.Hash, key []byte) hash.Hash {
	m := &mac{inner: h(), outer: h()}
	if sameValue(m.inner, m.outer) {
		panic("crypto/hmac: hash generation function does not produce unique values")
	}
	block := m.inner.BlockSize()
	if len(key) > block {
		m.outer.Write(key)
		key = m.outer.Sum(nil)
	}
	m.ipad = make([]byte, block)
	m.opad = make([]byte, block)
	copy(m.ipad, key)
	copy(m.opad, key)
	for i := range m.ipad {
		m.ipad[i] ^= 0x36
		m.opad[i] ^= 0x5c
	}
	m.inner.Write(m.ipad)
	return m
}

// sameValue reports whether a and b are the same value; hash types that
// cannot be compared are taken to differ.
func sameValue(a, b hash.Hash) (same bool) {
	defer func() { recover() }()
	return a == b
}

func (m *mac) Write(p []byte) (int, error) { return m.inner.Write(p) }
func (m *mac) Size() int                   { return m.outer.Size() }
func (m *mac) BlockSize() int              { return m.inner.BlockSize() }

// Sum appends the MAC of the message so far to b; writing may go on.
func (m *mac) Sum(b []byte) []byte {
	n := len(b)
	b = m.inner.Sum(b)
	m.outer.Reset()
	m.outer.Write(m.opad)
	m.outer.Write(b[n:])
	return m.outer.Sum(b[:n])
}

// Reset starts a new message with the same key.
func (m *mac) Reset() {
	m.inner.Reset()
	m.inner.Write(m.ipad)
}

// Equal compares two MACs in time that depends only on their lengths.
func Equal(mac1, mac2 []byte) bool {
	return subtle.ConstantTimeCompare(mac1, mac2) == 1
}
