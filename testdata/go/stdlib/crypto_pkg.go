package main

import (
	"bytes"
	"crypto"
	"crypto/hmac"
	"crypto/md5"
	"crypto/rand"
	"crypto/sha1"
	"crypto/sha256"
	"crypto/sha512"
	"crypto/subtle"
	"encoding"
	"fmt"
	"hash"
	"io"
	"strings"
)

func main() {
	inputs := []string{"", "abc", "The quick brown fox jumps over the lazy dog", strings.Repeat("a", 55), strings.Repeat("b", 56),
		strings.Repeat("c", 64), strings.Repeat("d", 111), strings.Repeat("e", 112), strings.Repeat("f", 1000)}
	for _, s := range inputs {
		b := []byte(s)
		fmt.Printf("%d md5 %x\n", len(b), md5.Sum(b))
		fmt.Printf("%d sha1 %x\n", len(b), sha1.Sum(b))
		fmt.Printf("%d sha224 %x\n", len(b), sha256.Sum224(b))
		fmt.Printf("%d sha256 %x\n", len(b), sha256.Sum256(b))
		fmt.Printf("%d sha384 %x\n", len(b), sha512.Sum384(b))
		fmt.Printf("%d sha512 %x\n", len(b), sha512.Sum512(b))
		fmt.Printf("%d sha512/224 %x\n", len(b), sha512.Sum512_224(b))
		fmt.Printf("%d sha512/256 %x\n", len(b), sha512.Sum512_256(b))
	}

	// hash.Hash behaviour: pieces, Sum appends and leaves the state, Reset.
	for _, h := range []hash.Hash{md5.New(), sha1.New(), sha256.New(), sha256.New224(), sha512.New(), sha512.New384(), sha512.New512_224(), sha512.New512_256()} {
		io.WriteString(h, "hello ")
		first := h.Sum([]byte("prefix:"))
		io.WriteString(h, "world")
		whole := h.Sum(nil)
		st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
		h.Reset()
		io.WriteString(h, "hello world")
		fmt.Printf("%d %d %s %x %v %d\n", h.Size(), h.BlockSize(), first[:7], whole, bytes.Equal(whole, h.Sum(nil)), len(st))
	}
	h := sha256.New()
	io.WriteString(h, "split ")
	st, _ := h.(encoding.BinaryMarshaler).MarshalBinary()
	h2 := sha256.New()
	fmt.Println(h2.(encoding.BinaryUnmarshaler).UnmarshalBinary(st), sha1.New().(encoding.BinaryUnmarshaler).UnmarshalBinary(st))
	io.WriteString(h2, "state")
	fmt.Printf("%x %x\n", h2.Sum(nil), sha256.Sum256([]byte("split state")))
	fmt.Println(sha512.New().(encoding.BinaryUnmarshaler).UnmarshalBinary(st[:10]))

	// HMAC, with short and long keys.
	for _, key := range []string{"", "key", strings.Repeat("k", 64), strings.Repeat("K", 200)} {
		m := hmac.New(sha256.New, []byte(key))
		m.Write([]byte("The quick brown fox jumps over the lazy dog"))
		sum := m.Sum(nil)
		m5 := hmac.New(md5.New, []byte(key))
		m5.Write([]byte("msg"))
		m512 := hmac.New(sha512.New, []byte(key))
		m512.Write([]byte("msg"))
		fmt.Printf("%x %x %x\n", sum, m5.Sum(nil), m512.Sum(nil)[:16])
		m.Reset()
		m.Write([]byte("The quick brown fox jumps over the lazy dog"))
		fmt.Println(hmac.Equal(sum, m.Sum(nil)), hmac.Equal(sum, sum[1:]), m.Size(), m.BlockSize())
	}

	// crypto.Hash: names, sizes, the registry.
	for _, c := range []crypto.Hash{crypto.MD4, crypto.MD5, crypto.SHA1, crypto.SHA256, crypto.SHA512_256, crypto.BLAKE2b_512, 0, 42} {
		fmt.Println(c, c.Available(), c.HashFunc() == c)
	}
	fmt.Println(crypto.SHA384.Size(), crypto.SHA384.New().Size())
	func() {
		defer func() { fmt.Println("panic:", recover()) }()
		crypto.RIPEMD160.New()
	}()

	// subtle.
	fmt.Println(subtle.ConstantTimeCompare([]byte("abc"), []byte("abc")), subtle.ConstantTimeCompare([]byte("abc"), []byte("abd")),
		subtle.ConstantTimeCompare([]byte("ab"), []byte("abc")), subtle.ConstantTimeByteEq(3, 3), subtle.ConstantTimeEq(5, 6),
		subtle.ConstantTimeSelect(1, 10, 20), subtle.ConstantTimeSelect(0, 10, 20), subtle.ConstantTimeLessOrEq(3, 4), subtle.ConstantTimeLessOrEq(5, 4))
	dst := []byte("aaaa")
	subtle.ConstantTimeCopy(1, dst, []byte("bbbb"))
	fmt.Println(string(dst))
	func() {
		defer func() { fmt.Println("panic:", recover()) }()
		subtle.ConstantTimeCopy(1, dst, []byte("b"))
	}()

	// crypto/rand fills whole buffers with different bytes each time.
	a, b := make([]byte, 64), make([]byte, 64)
	n, err := rand.Read(a)
	n2, err2 := io.ReadFull(rand.Reader, b)
	fmt.Println(n, err, n2, err2, bytes.Equal(a, b), bytes.Equal(a, make([]byte, 64)))
}
