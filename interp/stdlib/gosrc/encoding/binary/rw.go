// Read, Write and Size. Values travel as their bits in the given byte
// order, booleans as one byte (1 or 0, any non-zero byte reading as true),
// complex numbers as real then imaginary part, composite values field by
// field and element by element. This file has the direct path for the
// basic types, pointers to them, slices of them and pointers to such
// slices; reflect.go the rest.
package binary

import (
	"fmt"
	"io"
	"math"
	"reflect"
)

// Size returns how many bytes Write would write for v, or -1 when v is
// not a fixed-size value, a pointer to one, or a slice of them.
func Size(v any) int {
	if n := basicSize(v); n >= 0 {
		return n
	}
	return valueSize(reflect.Indirect(reflect.ValueOf(v)))
}

// basicSize is Size for the basic types, pointers to them, slices of them
// and pointers to such slices; -1 for other values.
func basicSize(v any) int {
	switch d := v.(type) {
	case bool, int8, uint8, *bool, *int8, *uint8:
		return 1
	case int16, uint16, *int16, *uint16:
		return 2
	case int32, uint32, float32, *int32, *uint32, *float32:
		return 4
	case int64, uint64, float64, complex64, *int64, *uint64, *float64, *complex64:
		return 8
	case complex128, *complex128:
		return 16
	case []bool:
		return len(d)
	case []int8:
		return len(d)
	case []uint8:
		return len(d)
	case []int16:
		return 2 * len(d)
	case []uint16:
		return 2 * len(d)
	case []int32:
		return 4 * len(d)
	case []uint32:
		return 4 * len(d)
	case []float32:
		return 4 * len(d)
	case []int64:
		return 8 * len(d)
	case []uint64:
		return 8 * len(d)
	case []float64:
		return 8 * len(d)
	case []complex64:
		return 8 * len(d)
	case []complex128:
		return 16 * len(d)
	}
	if s, ok := derefSlice(v); ok {
		return basicSize(s)
	}
	return -1
}

// derefSlice returns *p for p a pointer to a slice of fixed-size values.
func derefSlice(v any) (any, bool) {
	switch p := v.(type) {
	case *[]bool:
		return *p, true
	case *[]int8:
		return *p, true
	case *[]uint8:
		return *p, true
	case *[]int16:
		return *p, true
	case *[]uint16:
		return *p, true
	case *[]int32:
		return *p, true
	case *[]uint32:
		return *p, true
	case *[]float32:
		return *p, true
	case *[]int64:
		return *p, true
	case *[]uint64:
		return *p, true
	case *[]float64:
		return *p, true
	case *[]complex64:
		return *p, true
	case *[]complex128:
		return *p, true
	}
	return nil, false
}

// Read reads Size(data) bytes from r into data, which must be a pointer to
// a fixed-size value (a basic value, or a struct or array of them), a
// slice of them or a pointer to such a slice. Fewer bytes give io.EOF
// (none read) or io.ErrUnexpectedEOF.
func Read(r io.Reader, order ByteOrder, data any) error {
	n := basicSize(data)
	if n <= 0 {
		return readReflect(r, order, data)
	}
	buf := make([]byte, n)
	if _, err := io.ReadFull(r, buf); err != nil {
		return err
	}
	if s, ok := derefSlice(data); ok {
		data = s
	}
	if !decode(buf, order, data) {
		// A value, not a pointer: Go reads its bytes before refusing it.
		return fmt.Errorf("binary.Read: invalid type %T", data)
	}
	return nil
}

func decode(b []byte, order ByteOrder, data any) bool {
	switch d := data.(type) {
	case *bool:
		*d = b[0] != 0
	case *int8:
		*d = int8(b[0])
	case *uint8:
		*d = b[0]
	case *int16:
		*d = int16(order.Uint16(b))
	case *uint16:
		*d = order.Uint16(b)
	case *int32:
		*d = int32(order.Uint32(b))
	case *uint32:
		*d = order.Uint32(b)
	case *float32:
		*d = math.Float32frombits(order.Uint32(b))
	case *int64:
		*d = int64(order.Uint64(b))
	case *uint64:
		*d = order.Uint64(b)
	case *float64:
		*d = math.Float64frombits(order.Uint64(b))
	case *complex64:
		*d = complex(math.Float32frombits(order.Uint32(b)), math.Float32frombits(order.Uint32(b[4:])))
	case *complex128:
		*d = complex(math.Float64frombits(order.Uint64(b)), math.Float64frombits(order.Uint64(b[8:])))
	case []bool:
		for i := range d {
			d[i] = b[i] != 0
		}
	case []int8:
		for i := range d {
			d[i] = int8(b[i])
		}
	case []uint8:
		copy(d, b)
	case []int16:
		for i := range d {
			d[i] = int16(order.Uint16(b[2*i:]))
		}
	case []uint16:
		for i := range d {
			d[i] = order.Uint16(b[2*i:])
		}
	case []int32:
		for i := range d {
			d[i] = int32(order.Uint32(b[4*i:]))
		}
	case []uint32:
		for i := range d {
			d[i] = order.Uint32(b[4*i:])
		}
	case []float32:
		for i := range d {
			d[i] = math.Float32frombits(order.Uint32(b[4*i:]))
		}
	case []int64:
		for i := range d {
			d[i] = int64(order.Uint64(b[8*i:]))
		}
	case []uint64:
		for i := range d {
			d[i] = order.Uint64(b[8*i:])
		}
	case []float64:
		for i := range d {
			d[i] = math.Float64frombits(order.Uint64(b[8*i:]))
		}
	case []complex64:
		for i := range d {
			decode(b[8*i:], order, &d[i])
		}
	case []complex128:
		for i := range d {
			decode(b[16*i:], order, &d[i])
		}
	default:
		return false
	}
	return true
}

// Write writes the bytes of data, a fixed-size value (a basic value, or a
// struct or array of them), a pointer to one, a slice of them or a
// pointer to such a slice, to w in one call.
func Write(w io.Writer, order ByteOrder, data any) error {
	ao, ok := order.(AppendByteOrder)
	if !ok {
		ao = putAppender{order}
	}
	n := basicSize(data)
	if n < 0 {
		return writeReflect(w, ao, data)
	}
	if s, ok := derefSlice(data); ok {
		data = s
	}
	_, err := w.Write(encode(make([]byte, 0, n), ao, data))
	return err
}

// putAppender gives a ByteOrder of the caller's own the append methods.
type putAppender struct{ ByteOrder }

func (p putAppender) AppendUint16(b []byte, v uint16) []byte {
	var a [2]byte
	p.PutUint16(a[:], v)
	return append(b, a[:]...)
}

func (p putAppender) AppendUint32(b []byte, v uint32) []byte {
	var a [4]byte
	p.PutUint32(a[:], v)
	return append(b, a[:]...)
}

func (p putAppender) AppendUint64(b []byte, v uint64) []byte {
	var a [8]byte
	p.PutUint64(a[:], v)
	return append(b, a[:]...)
}

func encode(b []byte, order AppendByteOrder, data any) []byte {
	switch d := data.(type) {
	case bool:
		if d {
			return append(b, 1)
		}
		return append(b, 0)
	case *bool:
		return encode(b, order, *d)
	case int8:
		return append(b, byte(d))
	case *int8:
		return append(b, byte(*d))
	case uint8:
		return append(b, d)
	case *uint8:
		return append(b, *d)
	case int16:
		return order.AppendUint16(b, uint16(d))
	case *int16:
		return order.AppendUint16(b, uint16(*d))
	case uint16:
		return order.AppendUint16(b, d)
	case *uint16:
		return order.AppendUint16(b, *d)
	case int32:
		return order.AppendUint32(b, uint32(d))
	case *int32:
		return order.AppendUint32(b, uint32(*d))
	case uint32:
		return order.AppendUint32(b, d)
	case *uint32:
		return order.AppendUint32(b, *d)
	case float32:
		return order.AppendUint32(b, math.Float32bits(d))
	case *float32:
		return order.AppendUint32(b, math.Float32bits(*d))
	case int64:
		return order.AppendUint64(b, uint64(d))
	case *int64:
		return order.AppendUint64(b, uint64(*d))
	case uint64:
		return order.AppendUint64(b, d)
	case *uint64:
		return order.AppendUint64(b, *d)
	case float64:
		return order.AppendUint64(b, math.Float64bits(d))
	case *float64:
		return order.AppendUint64(b, math.Float64bits(*d))
	case complex64:
		b = order.AppendUint32(b, math.Float32bits(real(d)))
		return order.AppendUint32(b, math.Float32bits(imag(d)))
	case *complex64:
		return encode(b, order, *d)
	case complex128:
		b = order.AppendUint64(b, math.Float64bits(real(d)))
		return order.AppendUint64(b, math.Float64bits(imag(d)))
	case *complex128:
		return encode(b, order, *d)
	case []bool:
		for _, v := range d {
			b = encode(b, order, v)
		}
	case []int8:
		for _, v := range d {
			b = append(b, byte(v))
		}
	case []uint8:
		b = append(b, d...)
	case []int16:
		for _, v := range d {
			b = order.AppendUint16(b, uint16(v))
		}
	case []uint16:
		for _, v := range d {
			b = order.AppendUint16(b, v)
		}
	case []int32:
		for _, v := range d {
			b = order.AppendUint32(b, uint32(v))
		}
	case []uint32:
		for _, v := range d {
			b = order.AppendUint32(b, v)
		}
	case []float32:
		for _, v := range d {
			b = order.AppendUint32(b, math.Float32bits(v))
		}
	case []int64:
		for _, v := range d {
			b = order.AppendUint64(b, uint64(v))
		}
	case []uint64:
		for _, v := range d {
			b = order.AppendUint64(b, v)
		}
	case []float64:
		for _, v := range d {
			b = order.AppendUint64(b, math.Float64bits(v))
		}
	case []complex64:
		for _, v := range d {
			b = encode(b, order, v)
		}
	case []complex128:
		for _, v := range d {
			b = encode(b, order, v)
		}
	}
	return b
}
