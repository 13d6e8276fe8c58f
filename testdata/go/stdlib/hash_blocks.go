// The hash packages over inputs of every length from 0 to 300 bytes (each
// around several block and padding boundaries) and over a few MiB, written
// whole, in uneven pieces and through a saved and restored state.
package main

import (
	"crypto/md5"
	"crypto/sha1"
	"crypto/sha256"
	"crypto/sha512"
	"encoding"
	"fmt"
	"hash"
	"hash/crc32"
	"hash/fnv"
)

// data is n bytes of a fixed pseudo-random sequence picked by seed.
func data(n int, seed uint32) []byte {
	b := make([]byte, n)
	x := seed*2654435761 + 1
	for i := range b {
		x = x*1664525 + 1013904223
		b[i] = byte(x >> 24)
	}
	return b
}

type algo struct {
	name string
	new  func() hash.Hash
}

var algos = []algo{
	{"md5", md5.New}, {"sha1", sha1.New}, {"sha224", sha256.New224}, {"sha256", sha256.New},
	{"sha384", sha512.New384}, {"sha512", sha512.New}, {"sha512/224", sha512.New512_224},
	{"sha512/256", sha512.New512_256},
	{"crc32-ieee", func() hash.Hash { return crc32.NewIEEE() }},
	{"crc32-castagnoli", func() hash.Hash { return crc32.New(crc32.MakeTable(crc32.Castagnoli)) }},
	{"crc32-koopman", func() hash.Hash { return crc32.New(crc32.MakeTable(crc32.Koopman)) }},
}

// pieces writes b to h in pieces of 1, 2, ... step bytes, round and round.
func pieces(h hash.Hash, b []byte, step int) {
	for k := 1; len(b) > 0; k = k%step + 1 {
		n := k
		if n > len(b) {
			n = len(b)
		}
		h.Write(b[:n])
		b = b[n:]
	}
}

// restarted writes the first half of b, moves the state to a new hash and
// writes the rest there.
func restarted(a algo, b []byte) []byte {
	h := a.new()
	h.Write(b[:len(b)/2])
	st, err := h.(encoding.BinaryMarshaler).MarshalBinary()
	if err != nil {
		panic(err)
	}
	h2 := a.new()
	if err := h2.(encoding.BinaryUnmarshaler).UnmarshalBinary(st); err != nil {
		panic(err)
	}
	h2.Write(b[len(b)/2:])
	return h2.Sum(nil)
}

func main() {
	for _, a := range algos {
		// One line per algorithm: an FNV-1a of the 301 digests, and
		// whether writing in pieces and restarting agree with one Write.
		all := fnv.New64a()
		same := true
		for n := 0; n <= 300; n++ {
			b := data(n, uint32(n))
			h := a.new()
			h.Write(b)
			sum := h.Sum(nil)
			all.Write(sum)
			p := a.new()
			pieces(p, b, 1+n%70)
			if string(p.Sum(nil)) != string(sum) || string(restarted(a, b)) != string(sum) {
				same = false
				fmt.Println(a.name, "differs at length", n)
			}
			if n == 0 || n == 55 || n == 56 || n == 64 || n == 111 || n == 112 || n == 128 || n == 300 {
				fmt.Printf("%s %d %x\n", a.name, n, sum)
			}
		}
		fmt.Printf("%s 0..300 %016x %v\n", a.name, all.Sum64(), same)
	}

	// A few MiB, with a tail that is no whole block: one Write, pieces of
	// just under a MiB, and the package-level functions.
	big := data(3<<20+77, 99)
	for _, a := range algos {
		h := a.new()
		h.Write(big)
		sum := h.Sum(nil)
		p := a.new()
		for b := big; len(b) > 0; {
			n := 1<<20 - 1
			if n > len(b) {
				n = len(b)
			}
			p.Write(b[:n])
			b = b[n:]
		}
		fmt.Printf("%s 3MiB %x %v %v\n", a.name, sum, string(p.Sum(nil)) == string(sum), string(restarted(a, big)) == string(sum))
	}
	fmt.Printf("%x\n%x\n%x\n", md5.Sum(big), sha1.Sum(big), sha256.Sum224(big))
	fmt.Printf("%x\n%x\n", sha256.Sum256(big), sha512.Sum384(big))
	fmt.Printf("%x\n%x\n%x\n", sha512.Sum512(big), sha512.Sum512_224(big), sha512.Sum512_256(big))
	fmt.Printf("%08x %08x\n", crc32.ChecksumIEEE(big), crc32.Checksum(big, crc32.MakeTable(0xd5828281)))
	fmt.Printf("%08x %08x\n", crc32.Update(0x1234, nil, nil), crc32.Update(crc32.ChecksumIEEE(big[:1000]), crc32.IEEETable, big[1000:]))
}
