package main

import (
	"bufio"
	"bytes"
	"encoding/binary"
	"fmt"
	"io"
	"math"
	"strings"
)

type myOrder struct{ binary.ByteOrder }

type header struct {
	Magic   [4]byte
	Version uint16
	_       uint16
	Flags   flags
	Size    int64
	Ratio   float32
	OK      bool
	Pos     struct{ X, Y int16 }
}

type flags uint8

type secret struct{ a int32 }

func main() {
	b := make([]byte, 8)
	binary.LittleEndian.PutUint64(b, 0x0102030405060708)
	fmt.Println(b, binary.BigEndian.Uint64(b), binary.LittleEndian.Uint32(b[4:]), binary.BigEndian.Uint16(b[6:]))
	binary.BigEndian.PutUint32(b, 0xcafebabe)
	binary.LittleEndian.PutUint16(b[4:], 0xbeef)
	fmt.Printf("%x\n", b)
	fmt.Printf("%x %x\n", binary.BigEndian.AppendUint64([]byte{0xff}, 1), binary.LittleEndian.AppendUint32(binary.LittleEndian.AppendUint16(nil, 0x1234), 0x56789abc))
	fmt.Println(binary.LittleEndian, binary.BigEndian)
	fmt.Printf("%v %#v\n", binary.ByteOrder(binary.BigEndian), binary.LittleEndian)
	var ao binary.AppendByteOrder = binary.BigEndian
	fmt.Println(ao.String())
	func() {
		defer func() { fmt.Println("panic:", recover()) }()
		binary.BigEndian.Uint32(b[:3])
	}()

	for _, v := range []int64{0, 1, -1, 63, -64, 64, 1 << 20, -1 << 40, math.MaxInt64, math.MinInt64} {
		buf := make([]byte, binary.MaxVarintLen64)
		n := binary.PutVarint(buf, v)
		x, m := binary.Varint(buf[:n])
		u := binary.AppendUvarint(nil, uint64(v))
		y, k := binary.Uvarint(u)
		fmt.Printf("%d: %x %d %d | %x %d %d\n", v, buf[:n], x, m, u, y, k)
	}
	fmt.Println(binary.Uvarint([]byte{0x80, 0x80}))
	fmt.Println(binary.Uvarint([]byte{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}))
	fmt.Println(binary.Uvarint(bytes.Repeat([]byte{0x80}, 11)))
	fmt.Println(binary.Varint(nil))
	fmt.Println(binary.MaxVarintLen16, binary.MaxVarintLen32, binary.MaxVarintLen64, len(binary.AppendVarint(nil, -1)))
	r := bufio.NewReader(bytes.NewReader(binary.AppendVarint(binary.AppendUvarint(nil, 300), -300)))
	fmt.Println(binary.ReadUvarint(r))
	fmt.Println(binary.ReadVarint(r))
	fmt.Println(binary.ReadVarint(r))
	fmt.Println(binary.ReadUvarint(bytes.NewReader([]byte{0x81})))
	fmt.Println(binary.ReadUvarint(bytes.NewReader(bytes.Repeat([]byte{0xff}, 10))))

	var out bytes.Buffer
	i16, f64, yes := int16(-2), math.Pi, true
	for _, v := range []any{uint8(7), int16(-300), uint32(0xdeadbeef), int64(-1), float32(1.5), -0.25, complex(1, -1), complex64(2i),
		true, &i16, &f64, &yes, []uint16{1, 2, 3}, []bool{true, false}, []float32{0.5}, []int8{-1, 1}, &[]int32{-2, 2}, []byte("hi")} {
		out.Reset()
		err := binary.Write(&out, binary.BigEndian, v)
		fmt.Printf("%T size=%d %x %v\n", v, binary.Size(v), out.Bytes(), err)
	}
	out.Reset()
	fmt.Println(binary.Write(&out, myOrder{binary.LittleEndian}, []uint32{1, 2}), out.Bytes())
	fmt.Println(binary.Write(&out, binary.BigEndian, 5), binary.Write(&out, binary.BigEndian, "s"), binary.Size(5), binary.Size(uint(1)))

	src := bytes.NewReader([]byte{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28})
	var a uint16
	var c int32
	var d float64
	var e bool
	s := make([]uint16, 3)
	var cx complex64
	fmt.Println(binary.Read(src, binary.LittleEndian, &a), a)
	fmt.Println(binary.Read(src, binary.BigEndian, &c), c)
	fmt.Println(binary.Read(src, binary.BigEndian, &d), d)
	fmt.Println(binary.Read(src, binary.BigEndian, &e), e)
	fmt.Println(binary.Read(src, binary.LittleEndian, s), s)
	fmt.Println(binary.Read(src, binary.LittleEndian, &cx), cx)
	fmt.Println(binary.Read(src, binary.LittleEndian, &d), binary.Read(src, binary.LittleEndian, &d))
	fmt.Println(binary.Read(strings.NewReader("abc"), binary.BigEndian, new(int)), binary.Read(strings.NewReader("abc"), binary.BigEndian, int16(0)))
	h := header{Magic: [4]byte{'G', 'O', 'B', 'N'}, Version: 3, Flags: 0x81, Size: -5, Ratio: 0.5, OK: true}
	h.Pos.X, h.Pos.Y = -1, 2
	out.Reset()
	fmt.Println(binary.Size(h), binary.Size(&h), binary.Size([]header{h, h}), binary.Size(flags(1)), binary.Size(struct{ A int }{}), binary.Size([3][2]uint16{}))
	fmt.Println(binary.Write(&out, binary.BigEndian, &h))
	fmt.Printf("%x\n", out.Bytes())
	var h2 header
	fmt.Println(binary.Read(bytes.NewReader(out.Bytes()), binary.BigEndian, &h2), h2 == h, string(h2.Magic[:]), h2.Flags, h2.Pos)
	hs := make([]header, 2)
	fmt.Println(binary.Read(bytes.NewReader(append(out.Bytes(), out.Bytes()...)), binary.BigEndian, hs), hs[1].Size, hs[1].Pos.X)
	fmt.Println(binary.Read(bytes.NewReader(out.Bytes()[:10]), binary.BigEndian, &h2))
	fmt.Println(binary.Write(&out, binary.LittleEndian, struct{ A int }{}), binary.Read(&out, binary.LittleEndian, h2))
	out.Reset()
	fmt.Println(binary.Write(&out, binary.LittleEndian, secret{7}), out.Bytes(), binary.Write(&out, binary.LittleEndian, []flags{1, 2}), out.Bytes())
	var fl flags
	fmt.Println(binary.Read(bytes.NewReader([]byte{9}), binary.LittleEndian, &fl), fl)
	err := binary.Read(strings.NewReader(""), binary.BigEndian, &a)
	fmt.Println(err == io.EOF, binary.Read(strings.NewReader("ab"), binary.BigEndian, []uint16{}))
}
