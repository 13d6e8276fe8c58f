// Library-bound: SHA-256 over 64 MiB written in 1 MiB pieces, with MD5,
// SHA-1 and SHA-512 over the first 8 MiB and CRC-32 over all of it.
package main

import (
	"crypto/md5"
	"crypto/sha1"
	"crypto/sha256"
	"crypto/sha512"
	"fmt"
	"hash/crc32"
)

func main() {
	chunk := make([]byte, 1<<20)
	for i := range chunk {
		chunk[i] = byte(i*7 + i>>9)
	}
	h := sha256.New()
	m, s1, s5 := md5.New(), sha1.New(), sha512.New()
	var crc uint32
	for i := 0; i < 64; i++ {
		chunk[0] = byte(i)
		h.Write(chunk)
		crc = crc32.Update(crc, crc32.IEEETable, chunk)
		if i < 8 {
			m.Write(chunk)
			s1.Write(chunk)
			s5.Write(chunk)
		}
	}
	fmt.Printf("%x\n%x\n%x\n%x\n%08x\n", h.Sum(nil), m.Sum(nil), s1.Sum(nil), s5.Sum(nil), crc)
}
