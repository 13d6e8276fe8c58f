package iter_test

import (
	"reflect"
	"testing"

	"gosrctest/iter"
)

func count(n int, log *[]string) iter.Seq[int] {
	return func(yield func(int) bool) {
		defer func() { *log = append(*log, "end") }()
		for i := 0; i < n; i++ {
			if !yield(i) {
				*log = append(*log, "stopped")
				return
			}
		}
	}
}

func TestPullReadsToEnd(t *testing.T) {
	var log []string
	next, stop := iter.Pull(count(3, &log))
	var got []int
	for {
		v, ok := next()
		if !ok {
			break
		}
		got = append(got, v)
	}
	if v, ok := next(); ok || v != 0 {
		t.Errorf("next after end = %v, %v", v, ok)
	}
	stop()
	if !reflect.DeepEqual(got, []int{0, 1, 2}) || !reflect.DeepEqual(log, []string{"end"}) {
		t.Errorf("got %v, log %v", got, log)
	}
}

func TestPullStopEarly(t *testing.T) {
	var log []string
	next, stop := iter.Pull(count(10, &log))
	next()
	next()
	stop()
	stop()
	if v, ok := next(); ok || v != 0 {
		t.Errorf("next after stop = %v, %v", v, ok)
	}
	if !reflect.DeepEqual(log, []string{"stopped", "end"}) {
		t.Errorf("log %v", log)
	}
	// Stopping before the first next never runs the sequence.
	log = nil
	_, stop = iter.Pull(count(10, &log))
	stop()
	if log != nil {
		t.Errorf("log %v", log)
	}
}

func TestPullPanicReachesCaller(t *testing.T) {
	next, _ := iter.Pull(iter.Seq[int](func(yield func(int) bool) {
		yield(1)
		panic("boom")
	}))
	next()
	defer func() {
		if r := recover(); r != "boom" {
			t.Errorf("recovered %v", r)
		}
	}()
	next()
	t.Error("no panic")
}

func TestPull2(t *testing.T) {
	next, stop := iter.Pull2(iter.Seq2[string, int](func(yield func(string, int) bool) {
		_ = yield("a", 1) && yield("b", 2)
	}))
	defer stop()
	k, v, ok := next()
	k2, v2, ok2 := next()
	k3, v3, ok3 := next()
	if k != "a" || v != 1 || !ok || k2 != "b" || v2 != 2 || !ok2 || k3 != "" || v3 != 0 || ok3 {
		t.Errorf("%v %v %v / %v %v %v / %v %v %v", k, v, ok, k2, v2, ok2, k3, v3, ok3)
	}
}

func TestYieldAfterStop(t *testing.T) {
	calls := 0
	next, stop := iter.Pull(iter.Seq[int](func(yield func(int) bool) {
		for i := 0; i < 5; i++ {
			calls++
			yield(i) // ignores false
		}
	}))
	next()
	stop()
	if calls != 5 {
		t.Errorf("sequence ran %d steps", calls)
	}
	if _, ok := next(); ok {
		t.Error("next after stop")
	}
}
