// Package crypto names the hash functions and the key interfaces shared by
// the cryptography packages. A hash package registers its constructor
// here when it is imported, so that Hash.New finds it.
package crypto

import (
	"hash"
	"io"
	"strconv"
)

// Hash identifies a hash function.
type Hash uint

// The hash functions, in Go's numbering.
const (
	MD4 Hash = 1 + iota
	MD5
	SHA1
	SHA224
	SHA256
	SHA384
	SHA512
	MD5SHA1 // no package: for TLS's RSA signatures
	RIPEMD160
	SHA3_224
	SHA3_256
	SHA3_384
	SHA3_512
	SHA512_224
	SHA512_256
	BLAKE2s_256
	BLAKE2b_256
	BLAKE2b_384
	BLAKE2b_512
	maxHash
)

var hashInfo = [maxHash]struct {
	name string
	size uint8
}{
	MD4: {"MD4", 16}, MD5: {"MD5", 16}, SHA1: {"SHA-1", 20}, SHA224: {"SHA-224", 28}, SHA256: {"SHA-256", 32},
	SHA384: {"SHA-384", 48}, SHA512: {"SHA-512", 64}, MD5SHA1: {"MD5+SHA1", 36}, RIPEMD160: {"RIPEMD-160", 20},
	SHA3_224: {"SHA3-224", 28}, SHA3_256: {"SHA3-256", 32}, SHA3_384: {"SHA3-384", 48}, SHA3_512: {"SHA3-512", 64},
	SHA512_224: {"SHA-512/224", 28}, SHA512_256: {"SHA-512/256", 32}, BLAKE2s_256: {"BLAKE2s-256", 32},
	BLAKE2b_256: {"BLAKE2b-256", 32}, BLAKE2b_384: {"BLAKE2b-384", 48}, BLAKE2b_512: {"BLAKE2b-512", 64},
}

var constructors [maxHash]func() hash.Hash

// HashFunc returns h itself, so that a Hash is a SignerOpts.
func (h Hash) HashFunc() Hash { return h }

func (h Hash) String() string {
	if h > 0 && h < maxHash {
		return hashInfo[h].name
	}
	return "unknown hash value " + strconv.Itoa(int(h))
}

// Size returns the length in bytes of h's digests.
func (h Hash) Size() int {
	if h > 0 && h < maxHash {
		return int(hashInfo[h].size)
	}
	panic("crypto: Size of unknown hash function")
}

// New returns a new hash.Hash of h; it panics when no package providing h
// has been imported.
func (h Hash) New() hash.Hash {
	if h > 0 && h < maxHash && constructors[h] != nil {
		return constructors[h]()
	}
	panic("crypto: requested hash function #" + strconv.Itoa(int(h)) + " is unavailable")
}

// Available reports whether a package providing h has been imported.
func (h Hash) Available() bool { return h < maxHash && constructors[h] != nil }

// RegisterHash records the constructor of h; the hash packages call it
// from their init functions.
func RegisterHash(h Hash, f func() hash.Hash) {
	if h >= maxHash {
		panic("crypto: RegisterHash of unknown hash function")
	}
	constructors[h] = f
}

// PublicKey is a public key of an unspecified algorithm.
type PublicKey any

// PrivateKey is a private key of an unspecified algorithm.
type PrivateKey any

// A Signer is a private key that can sign digests.
type Signer interface {
	Public() PublicKey
	Sign(rand io.Reader, digest []byte, opts SignerOpts) (signature []byte, err error)
}

// SignerOpts holds the options of Signer.Sign.
type SignerOpts interface {
	HashFunc() Hash
}

// A Decrypter is a private key that can decrypt.
type Decrypter interface {
	Public() PublicKey
	Decrypt(rand io.Reader, msg []byte, opts DecrypterOpts) (plaintext []byte, err error)
}

// DecrypterOpts holds the options of Decrypter.Decrypt.
type DecrypterOpts any
