package main

import (
	"fmt"
	"hash"
	"hash/adler32"
	"hash/crc32"
	"hash/crc64"
	"hash/fnv"
)

func main() {
	data := []byte("The quick brown fox jumps over the lazy dog")
	hs := []hash.Hash{fnv.New32(), fnv.New32a(), fnv.New64(), fnv.New64a(), fnv.New128(), fnv.New128a(), crc32.NewIEEE(),
		crc32.New(crc32.MakeTable(crc32.Castagnoli)), crc32.New(crc32.MakeTable(crc32.Koopman)),
		crc64.New(crc64.MakeTable(crc64.ISO)), crc64.New(crc64.MakeTable(crc64.ECMA)), adler32.New()}
	for _, h := range hs {
		h.Write(data[:10])
		h.Write(data[10:])
		fmt.Printf("%d %d %x\n", h.Size(), h.BlockSize(), h.Sum(nil))
	}
	h32 := fnv.New32a()
	h32.Write([]byte("hello"))
	fmt.Println(h32.Sum32())
	h32.Reset()
	fmt.Println(h32.Sum32())
	h64 := fnv.New64()
	h64.Write([]byte("hello"))
	fmt.Println(h64.Sum64())
	fmt.Println(crc32.ChecksumIEEE(data), crc32.Checksum(data, crc32.MakeTable(crc32.Castagnoli)))
	crc := crc32.Update(0, crc32.IEEETable, data[:5])
	fmt.Println(crc32.Update(crc, crc32.IEEETable, data[5:]) == crc32.ChecksumIEEE(data))
	long := make([]byte, 10000)
	for i := range long {
		long[i] = byte(i * 31)
	}
	fmt.Printf("%08x %08x\n", crc32.ChecksumIEEE(long), crc32.Checksum(long, crc32.MakeTable(crc32.Castagnoli)))
	fmt.Printf("%016x %08x\n", crc64.Checksum(long, crc64.MakeTable(crc64.ECMA)), adler32.Checksum(long))
}
