// sortmap.go: the key order of range over a map, as fmt prints maps:
// numbers and strings ascending, false before true, NaN first, nil first,
// structs and arrays element by element.
package template

import (
	"reflect"
	"sort"
)

// sortedMap returns the map's keys in order and the values beside them.
func sortedMap(m reflect.Value) (keys, values []reflect.Value) {
	keys = make([]reflect.Value, 0, m.Len())
	values = make([]reflect.Value, 0, m.Len())
	it := m.MapRange()
	for it.Next() {
		keys = append(keys, it.Key())
		values = append(values, it.Value())
	}
	sort.Stable(keyOrder{keys, values})
	return keys, values
}

type keyOrder struct{ keys, values []reflect.Value }

func (o keyOrder) Len() int           { return len(o.keys) }
func (o keyOrder) Less(i, j int) bool { return compareKeys(o.keys[i], o.keys[j]) < 0 }
func (o keyOrder) Swap(i, j int) {
	o.keys[i], o.keys[j] = o.keys[j], o.keys[i]
	o.values[i], o.values[j] = o.values[j], o.values[i]
}

func sign(less, more bool) int {
	switch {
	case less:
		return -1
	case more:
		return 1
	}
	return 0
}

func compareFloats(a, b float64) int {
	switch {
	case a != a && b != b:
		return 0
	case a != a:
		return -1
	case b != b:
		return 1
	}
	return sign(a < b, a > b)
}

// compareKeys orders two keys of one map's key type.
func compareKeys(a, b reflect.Value) int {
	if a.Type() != b.Type() {
		return sign(a.Type().String() < b.Type().String(), a.Type().String() > b.Type().String())
	}
	switch a.Kind() {
	case reflect.Int, reflect.Int8, reflect.Int16, reflect.Int32, reflect.Int64:
		return sign(a.Int() < b.Int(), a.Int() > b.Int())
	case reflect.Uint, reflect.Uint8, reflect.Uint16, reflect.Uint32, reflect.Uint64, reflect.Uintptr:
		return sign(a.Uint() < b.Uint(), a.Uint() > b.Uint())
	case reflect.String:
		return sign(a.String() < b.String(), a.String() > b.String())
	case reflect.Float32, reflect.Float64:
		return compareFloats(a.Float(), b.Float())
	case reflect.Complex64, reflect.Complex128:
		if c := compareFloats(real(a.Complex()), real(b.Complex())); c != 0 {
			return c
		}
		return compareFloats(imag(a.Complex()), imag(b.Complex()))
	case reflect.Bool:
		return sign(!a.Bool() && b.Bool(), a.Bool() && !b.Bool())
	case reflect.Pointer, reflect.UnsafePointer, reflect.Chan:
		return sign(a.Pointer() < b.Pointer(), a.Pointer() > b.Pointer())
	case reflect.Struct:
		for i := 0; i < a.NumField(); i++ {
			if c := compareKeys(a.Field(i), b.Field(i)); c != 0 {
				return c
			}
		}
		return 0
	case reflect.Array:
		for i := 0; i < a.Len(); i++ {
			if c := compareKeys(a.Index(i), b.Index(i)); c != 0 {
				return c
			}
		}
		return 0
	case reflect.Interface:
		if a.IsNil() || b.IsNil() {
			return sign(a.IsNil() && !b.IsNil(), !a.IsNil() && b.IsNil())
		}
		return compareKeys(a.Elem(), b.Elem())
	}
	return 0
}
