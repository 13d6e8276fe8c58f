// Read, Write and Size for the composite values: structs and arrays of
// fixed-size values, slices of them and named fixed-size types, walked
// with reflect. Fields named "_" are written as zeros and skipped when
// read; Read into a struct with other unexported fields panics, as
// reflect refuses to set them.
package binary

import (
	"errors"
	"io"
	"math"
	"reflect"
)

// typeSize returns the encoded size of values of t, or -1 when t is not
// of fixed size.
func typeSize(t reflect.Type) int {
	switch t.Kind() {
	case reflect.Array:
		if s := typeSize(t.Elem()); s >= 0 {
			return s * t.Len()
		}
	case reflect.Struct:
		sum := 0
		for i := 0; i < t.NumField(); i++ {
			s := typeSize(t.Field(i).Type)
			if s < 0 {
				return -1
			}
			sum += s
		}
		return sum
	case reflect.Bool, reflect.Int8, reflect.Int16, reflect.Int32, reflect.Int64,
		reflect.Uint8, reflect.Uint16, reflect.Uint32, reflect.Uint64,
		reflect.Float32, reflect.Float64, reflect.Complex64, reflect.Complex128:
		return int(t.Size())
	}
	return -1
}

// valueSize is typeSize for v's type, times the length for a slice.
func valueSize(v reflect.Value) int {
	if v.Kind() == reflect.Slice {
		if s := typeSize(v.Type().Elem()); s >= 0 {
			return s * v.Len()
		}
		return -1
	}
	return typeSize(v.Type())
}

func readReflect(r io.Reader, order ByteOrder, data any) error {
	v := reflect.ValueOf(data)
	size := -1
	switch v.Kind() {
	case reflect.Pointer:
		v = v.Elem()
		size = valueSize(v)
	case reflect.Slice:
		size = valueSize(v)
	}
	if size < 0 {
		return errors.New("binary.Read: invalid type " + reflect.TypeOf(data).String())
	}
	buf := make([]byte, size)
	if _, err := io.ReadFull(r, buf); err != nil {
		return err
	}
	decodeValue(buf, order, v)
	return nil
}

func writeReflect(w io.Writer, order AppendByteOrder, data any) error {
	v := reflect.Indirect(reflect.ValueOf(data))
	size := valueSize(v)
	if size < 0 {
		return errors.New("binary.Write: invalid type " + reflect.TypeOf(data).String())
	}
	_, err := w.Write(encodeValue(make([]byte, 0, size), order, v))
	return err
}

// decodeValue sets v from the front of b and returns the rest.
func decodeValue(b []byte, order ByteOrder, v reflect.Value) []byte {
	switch v.Kind() {
	case reflect.Array, reflect.Slice:
		for i := 0; i < v.Len(); i++ {
			b = decodeValue(b, order, v.Index(i))
		}
		return b
	case reflect.Struct:
		t := v.Type()
		for i := 0; i < v.NumField(); i++ {
			f := v.Field(i)
			if !f.CanSet() && t.Field(i).Name == "_" {
				b = b[typeSize(f.Type()):]
				continue
			}
			b = decodeValue(b, order, f)
		}
		return b
	case reflect.Bool:
		v.SetBool(b[0] != 0)
		return b[1:]
	case reflect.Int8:
		v.SetInt(int64(int8(b[0])))
		return b[1:]
	case reflect.Int16:
		v.SetInt(int64(int16(order.Uint16(b))))
		return b[2:]
	case reflect.Int32:
		v.SetInt(int64(int32(order.Uint32(b))))
		return b[4:]
	case reflect.Int64:
		v.SetInt(int64(order.Uint64(b)))
		return b[8:]
	case reflect.Uint8:
		v.SetUint(uint64(b[0]))
		return b[1:]
	case reflect.Uint16:
		v.SetUint(uint64(order.Uint16(b)))
		return b[2:]
	case reflect.Uint32:
		v.SetUint(uint64(order.Uint32(b)))
		return b[4:]
	case reflect.Uint64:
		v.SetUint(order.Uint64(b))
		return b[8:]
	case reflect.Float32:
		v.SetFloat(float64(math.Float32frombits(order.Uint32(b))))
		return b[4:]
	case reflect.Float64:
		v.SetFloat(math.Float64frombits(order.Uint64(b)))
		return b[8:]
	case reflect.Complex64:
		re, im := math.Float32frombits(order.Uint32(b)), math.Float32frombits(order.Uint32(b[4:]))
		v.SetComplex(complex(float64(re), float64(im)))
		return b[8:]
	case reflect.Complex128:
		v.SetComplex(complex(math.Float64frombits(order.Uint64(b)), math.Float64frombits(order.Uint64(b[8:]))))
		return b[16:]
	}
	return b
}

// encodeValue appends the bytes of v to b.
func encodeValue(b []byte, order AppendByteOrder, v reflect.Value) []byte {
	switch v.Kind() {
	case reflect.Array, reflect.Slice:
		for i := 0; i < v.Len(); i++ {
			b = encodeValue(b, order, v.Index(i))
		}
	case reflect.Struct:
		t := v.Type()
		for i := 0; i < v.NumField(); i++ {
			f := v.Field(i)
			if !f.CanSet() && t.Field(i).Name == "_" {
				b = append(b, make([]byte, typeSize(f.Type()))...)
				continue
			}
			b = encodeValue(b, order, f)
		}
	case reflect.Bool:
		if v.Bool() {
			return append(b, 1)
		}
		return append(b, 0)
	case reflect.Int8:
		return append(b, byte(v.Int()))
	case reflect.Int16:
		return order.AppendUint16(b, uint16(v.Int()))
	case reflect.Int32:
		return order.AppendUint32(b, uint32(v.Int()))
	case reflect.Int64:
		return order.AppendUint64(b, uint64(v.Int()))
	case reflect.Uint8:
		return append(b, byte(v.Uint()))
	case reflect.Uint16:
		return order.AppendUint16(b, uint16(v.Uint()))
	case reflect.Uint32:
		return order.AppendUint32(b, uint32(v.Uint()))
	case reflect.Uint64:
		return order.AppendUint64(b, v.Uint())
	case reflect.Float32:
		return order.AppendUint32(b, math.Float32bits(float32(v.Float())))
	case reflect.Float64:
		return order.AppendUint64(b, math.Float64bits(v.Float()))
	case reflect.Complex64:
		c := v.Complex()
		b = order.AppendUint32(b, math.Float32bits(float32(real(c))))
		return order.AppendUint32(b, math.Float32bits(float32(imag(c))))
	case reflect.Complex128:
		c := v.Complex()
		b = order.AppendUint64(b, math.Float64bits(real(c)))
		return order.AppendUint64(b, math.Float64bits(imag(c)))
	}
	return b
}
