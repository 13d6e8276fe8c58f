package maps_test

import (
	"reflect"
	"sort"
	"strings"
	"testing"

	"gosrctest/maps"
)

func TestEqualCloneCopy(t *testing.T) {
	m := map[string]int{"a": 1, "b": 2}
	if !maps.Equal(m, map[string]int{"b": 2, "a": 1}) || maps.Equal(m, map[string]int{"a": 1, "b": 3}) ||
		maps.Equal(m, map[string]int{"a": 1, "c": 2}) || !maps.Equal(map[int]int(nil), map[int]int{}) {
		t.Error("Equal")
	}
	if !maps.EqualFunc(m, map[string]string{"a": "x", "b": "yy"}, func(v int, s string) bool { return len(s) == v }) {
		t.Error("EqualFunc")
	}
	if maps.Clone(map[int]int(nil)) != nil {
		t.Error("Clone(nil)")
	}
	c := maps.Clone(m)
	c["z"] = 26
	if len(m) != 2 || !reflect.DeepEqual(c, map[string]int{"a": 1, "b": 2, "z": 26}) {
		t.Error("Clone")
	}
	maps.Copy(c, map[string]int{"a": 10, "q": 0})
	if !reflect.DeepEqual(c, map[string]int{"a": 10, "b": 2, "z": 26, "q": 0}) {
		t.Errorf("Copy %v", c)
	}
	maps.DeleteFunc(c, func(k string, v int) bool { return v >= 10 || k == "q" })
	if !reflect.DeepEqual(c, map[string]int{"b": 2}) {
		t.Errorf("DeleteFunc %v", c)
	}
}

func TestIterators(t *testing.T) {
	m := map[string]int{"a": 1, "b": 2, "c": 3}
	var keys, pairs []string
	var sum int
	maps.Keys(m)(func(k string) bool { keys = append(keys, k); return true })
	maps.Values(m)(func(v int) bool { sum += v; return true })
	maps.All(m)(func(k string, v int) bool { pairs = append(pairs, strings.Repeat(k, v)); return true })
	sort.Strings(keys)
	sort.Strings(pairs)
	if !reflect.DeepEqual(keys, []string{"a", "b", "c"}) || sum != 6 || !reflect.DeepEqual(pairs, []string{"a", "bb", "ccc"}) {
		t.Errorf("%v %d %v", keys, sum, pairs)
	}
	n := 0
	maps.Keys(m)(func(string) bool { n++; return false })
	if n != 1 {
		t.Error("Keys ignores a false yield")
	}
	got := maps.Collect(maps.All(m))
	maps.Insert(got, maps.All(map[string]int{"a": 9, "d": 4}))
	if !reflect.DeepEqual(got, map[string]int{"a": 9, "b": 2, "c": 3, "d": 4}) {
		t.Errorf("Collect/Insert %v", got)
	}
}
