package binary_test

import (
	"bufio"
	"bytes"
	realbinary "encoding/binary"
	"errors"
	"fmt"
	"io"
	"math"
	"math/rand"
	"strings"
	"testing"

	"gosrctest/encoding/binary"
)

func panicText(f func()) (s string) {
	defer func() { s = fmt.Sprint(recover()) }()
	f()
	return
}

func TestOrdersAgainstReal(t *testing.T) {
	orders := [][2]interface{}{{binary.LittleEndian, realbinary.LittleEndian}, {binary.BigEndian, realbinary.BigEndian}}
	rng := rand.New(rand.NewSource(1))
	for _, o := range orders {
		m, r := o[0].(binary.ByteOrder), o[1].(realbinary.ByteOrder)
		ma, ra := o[0].(binary.AppendByteOrder), o[1].(realbinary.AppendByteOrder)
		for i := 0; i < 1000; i++ {
			b := make([]byte, 8)
			rng.Read(b)
			x := rng.Uint64()
			if m.Uint16(b) != r.Uint16(b) || m.Uint32(b) != r.Uint32(b) || m.Uint64(b) != r.Uint64(b) {
				t.Fatalf("%s decode %x", m, b)
			}
			p, q := make([]byte, 8), make([]byte, 8)
			m.PutUint64(p, x)
			r.PutUint64(q, x)
			m.PutUint32(p[1:], uint32(x>>7))
			r.PutUint32(q[1:], uint32(x>>7))
			m.PutUint16(p[5:], uint16(x>>3))
			r.PutUint16(q[5:], uint16(x>>3))
			if !bytes.Equal(p, q) || !bytes.Equal(ma.AppendUint64(ma.AppendUint32(ma.AppendUint16([]byte{1}, uint16(x)), uint32(x)), x),
				ra.AppendUint64(ra.AppendUint32(ra.AppendUint16([]byte{1}, uint16(x)), uint32(x)), x)) {
				t.Fatalf("%s encode %x", m, x)
			}
		}
		if m.String() != r.String() || fmt.Sprintf("%#v", m) != fmt.Sprintf("%#v", r) {
			t.Errorf("names %v %#v", m, m)
		}
		short := []byte{1, 2, 3}
		for _, c := range [][2]func(){
			{func() { m.Uint32(short) }, func() { r.Uint32(short) }},
			{func() { m.PutUint64(short, 1) }, func() { r.PutUint64(short, 1) }},
			{func() { m.Uint16(nil) }, func() { r.Uint16(nil) }},
		} {
			if g, w := panicText(c[0]), panicText(c[1]); g != w {
				t.Errorf("panic %q want %q", g, w)
			}
		}
	}
}

func TestVarintsAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(2))
	vals := []uint64{0, 1, 127, 128, 255, 300, 1<<14 - 1, 1 << 14, 1<<63 - 1, 1 << 63, math.MaxUint64}
	for i := 0; i < 2000; i++ {
		vals = append(vals, rng.Uint64()>>uint(rng.Intn(64)))
	}
	for _, v := range vals {
		a, b := binary.AppendUvarint([]byte{9}, v), realbinary.AppendUvarint([]byte{9}, v)
		c, d := binary.AppendVarint(nil, int64(v)), realbinary.AppendVarint(nil, int64(v))
		p := make([]byte, binary.MaxVarintLen64)
		n := binary.PutVarint(p, int64(v))
		n2 := binary.PutUvarint(p[:0:10][:10], v)
		if !bytes.Equal(a, b) || !bytes.Equal(c, d) || n != len(d) || n2 != len(b)-1 {
			t.Fatalf("encode %d", v)
		}
	}
	// Decoding arbitrary bytes, overlong and truncated ones included.
	for i := 0; i < 20000; i++ {
		b := make([]byte, rng.Intn(13))
		for j := range b {
			b[j] = byte(rng.Intn(256))
			if rng.Intn(3) > 0 {
				b[j] |= 0x80
			}
		}
		if rng.Intn(4) == 0 && len(b) > 0 {
			b[len(b)-1] = byte(rng.Intn(4))
		}
		x, n := binary.Uvarint(b)
		y, m := realbinary.Uvarint(b)
		sx, sn := binary.Varint(b)
		sy, sm := realbinary.Varint(b)
		rx, rerr := binary.ReadUvarint(bytes.NewReader(b))
		ry, rerr2 := realbinary.ReadUvarint(bytes.NewReader(b))
		vx, verr := binary.ReadVarint(bufio.NewReader(bytes.NewReader(b)))
		vy, verr2 := realbinary.ReadVarint(bufio.NewReader(bytes.NewReader(b)))
		if x != y || n != m || sx != sy || sn != sm || rx != ry || fmt.Sprint(rerr) != fmt.Sprint(rerr2) || vx != vy || fmt.Sprint(verr) != fmt.Sprint(verr2) {
			t.Fatalf("decode %x: %d %d %v / %d %d %v", b, x, n, rerr, y, m, rerr2)
		}
	}
	if binary.MaxVarintLen16 != realbinary.MaxVarintLen16 || binary.MaxVarintLen32 != realbinary.MaxVarintLen32 {
		t.Error("constants")
	}
}

// swapped is a ByteOrder of the caller's own (no append methods).
type swapped struct{ binary.ByteOrder }

type swapped2 struct{ realbinary.ByteOrder }

// record has every kind of field, a blank one, an array and a nested struct.
type record struct {
	A bool
	B int8
	_ [3]byte
	C uint16
	D [2]float32
	E struct {
		F complex64
		G int64
	}
	H complex128
	I named
}

type named uint32

// hidden has unexported fields: Write reads them, Read cannot set them.
type hidden struct{ a, b int16 }

var rec = record{A: true, B: -2, C: 500, D: [2]float32{1.5, -2}, H: 3i, I: 9}
var nm named = 0x01020304

func TestReadWriteAgainstReal(t *testing.T) {
	x16, x32, x64 := int16(-2), uint32(0xdeadbeef), int64(-1<<40)
	f32, f64, c64, c128 := float32(1.5), math.Pi, complex64(complex(1, -2)), complex(3.25, math.Inf(1))
	yes := true
	values := []any{true, false, int8(-3), uint8(200), int16(-300), uint16(65000), int32(-7), uint32(7), int64(-9), uint64(9),
		float32(2.5), float64(-0.1), complex64(complex(1, 2)), complex(-1, 0.5), &x16, &x32, &x64, &f32, &f64, &c64, &c128, &yes,
		[]bool{true, false, true}, []int8{-1, 2}, []uint8{1, 2, 3}, []int16{-1, 300}, []uint16{1, 2}, []int32{-5}, []uint32{5, 6},
		[]float32{1, -1}, []int64{1 << 50}, []uint64{1, 2, 3}, []float64{math.NaN()}, []complex64{1i}, []complex128{2 + 3i},
		&[]uint16{7, 8}, []int32{}, int(1), uint(2), "str", struct{}{}, [2]int8{-1, 1}, &[]string{}, rec, &rec, []record{rec, {}}, &[]record{rec},
		named(7), &nm, []named{1, 2}, [2][3]uint16{{1, 2, 3}, {4, 5, 6}}, hidden{1, 2}, struct{ A int }{}, []*int32{}, &[]*int32{}, map[int]int{}}
	for _, order := range [][2]interface{}{{binary.BigEndian, realbinary.BigEndian}, {binary.LittleEndian, realbinary.LittleEndian},
		{swapped{binary.BigEndian}, swapped2{realbinary.BigEndian}}} {
		mo, ro := order[0].(binary.ByteOrder), order[1].(realbinary.ByteOrder)
		for _, v := range values {
			var a, b bytes.Buffer
			err, err2 := binary.Write(&a, mo, v), realbinary.Write(&b, ro, v)
			if !bytes.Equal(a.Bytes(), b.Bytes()) || fmt.Sprint(err) != fmt.Sprint(err2) {
				t.Errorf("Write %T %v: %x %v, want %x %v", v, v, a.Bytes(), err, b.Bytes(), err2)
			}
			if v != nil && binary.Size(v) != realbinary.Size(v) {
				t.Errorf("Size %T: %d want %d", v, binary.Size(v), realbinary.Size(v))
			}
		}
	}
	// Reading back into pointers and slices, short inputs, and refusals.
	src := make([]byte, 64)
	rand.New(rand.NewSource(3)).Read(src)
	targets := func() []any {
		return []any{new(bool), new(int8), new(uint8), new(int16), new(uint16), new(int32), new(uint32), new(int64), new(uint64),
			new(float32), new(float64), new(complex64), new(complex128), make([]bool, 3), make([]int8, 2), make([]uint8, 5),
			make([]int16, 3), make([]uint16, 1), make([]int32, 2), make([]uint32, 3), make([]float32, 2), make([]int64, 2),
			make([]uint64, 1), make([]float64, 3), make([]complex64, 2), make([]complex128, 1), &[]uint32{0, 0}, new(int), int16(0), "s",
			new(record), make([]record, 1), new(named), make([]named, 2), new([3]int16), new(struct{}), record{}}
	}
	mine, real := targets(), targets()
	for i := range mine {
		for _, n := range []int{64, 3, 0} {
			err := binary.Read(bytes.NewReader(src[:n]), binary.LittleEndian, mine[i])
			err2 := realbinary.Read(bytes.NewReader(src[:n]), realbinary.LittleEndian, real[i])
			got, want := fmt.Sprint(mine[i]), fmt.Sprint(real[i])
			if p, ok := mine[i].(interface{}); ok && fmt.Sprintf("%T", p)[0] == '*' {
				got, want = fmt.Sprintf("%v", deref(mine[i])), fmt.Sprintf("%v", deref(real[i]))
			}
			if got != want || fmt.Sprint(err) != fmt.Sprint(err2) {
				t.Errorf("Read %T from %d bytes: %s %v, want %s %v", mine[i], n, got, err, want, err2)
			}
		}
	}
	// A value (not a pointer) has its bytes consumed before the refusal.
	r := strings.NewReader("abcdef")
	err := binary.Read(r, binary.BigEndian, int16(0))
	if err == nil || err.Error() != "binary.Read: invalid type int16" || r.Len() != 4 {
		t.Errorf("value target: %v, %d left", err, r.Len())
	}
	if err := binary.Read(strings.NewReader(""), binary.BigEndian, new(int32)); !errors.Is(err, io.EOF) {
		t.Errorf("empty input: %v", err)
	}
	// A struct value (not a pointer) is refused before anything is read.
	r = strings.NewReader("abcdef")
	if err := binary.Read(r, binary.BigEndian, record{}); err == nil || r.Len() != 6 {
		t.Errorf("struct value target: %v, %d left", err, r.Len())
	}
	// The blank field is skipped on reading: what it held stays.
	var got record
	got.E.G = 5
	var buf bytes.Buffer
	binary.Write(&buf, binary.LittleEndian, rec)
	if err := binary.Read(&buf, binary.LittleEndian, &got); err != nil || got != rec {
		t.Errorf("round trip %+v %v", got, err)
	}
	p := func(f func()) (s string) { defer func() { s = fmt.Sprint(recover()) }(); f(); return }
	if g, w := p(func() { binary.Read(strings.NewReader("abcd"), binary.BigEndian, new(hidden)) }),
		p(func() { realbinary.Read(strings.NewReader("abcd"), realbinary.BigEndian, new(hidden)) }); g != w {
		t.Errorf("unexported field: %q want %q", g, w)
	}
}

func deref(v any) any {
	switch p := v.(type) {
	case *bool:
		return *p
	case *int8:
		return *p
	case *uint8:
		return *p
	case *int16:
		return *p
	case *uint16:
		return *p
	case *int32:
		return *p
	case *uint32:
		return *p
	case *int64:
		return *p
	case *uint64:
		return *p
	case *float32:
		return *p
	case *float64:
		return *p
	case *complex64:
		return *p
	case *complex128:
		return *p
	case *[]uint32:
		return *p
	case *int:
		return *p
	case *record:
		return *p
	case *named:
		return *p
	case *[3]int16:
		return *p
	}
	return v
}
