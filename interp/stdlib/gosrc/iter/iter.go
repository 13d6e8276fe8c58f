// Package iter defines the iterator function types that range over
// functions accepts, and Pull, which turns such a push iterator into a pair
// of next/stop functions.
package iter

// Seq is an iterator over single values: it calls yield with each value in
// turn and stops early when yield returns false.
type Seq[V any] func(yield func(V) bool)

// Seq2 is an iterator over pairs of values.
type Seq2[K, V any] func(yield func(K, V) bool)

// puller runs a push iterator on its own goroutine, one step per request,
// so that the caller pulls values. Channels hand control back and forth:
// only one side runs at a time, which also orders every field access.
type puller struct {
	resume   chan bool     // true: produce the next value; false: stop
	yielded  chan struct{} // a value is ready, or the iterator has ended
	started  bool
	done     bool
	panicked bool
	panicVal any
}

func newPuller() *puller {
	return &puller{resume: make(chan bool), yielded: make(chan struct{})}
}

// run calls body (which drives the sequence) once the first request
// arrives, and reports the end, or a panic of the sequence, to the puller.
func (p *puller) run(body func(), reset func()) {
	defer func() {
		if r := recover(); r != nil {
			p.panicked, p.panicVal = true, r
		}
		p.done = true
		reset()
		p.yielded <- struct{}{}
	}()
	if !<-p.resume {
		return
	}
	body()
}

// yield hands one value (already stored by the caller) to the puller and
// waits for the next request. After stop it only returns false, for a
// sequence that keeps calling yield.
func (p *puller) yield() bool {
	if p.done {
		return false
	}
	p.yielded <- struct{}{}
	return <-p.resume
}

// step asks for the next value and waits; it re-raises a panic of the
// sequence in the caller's goroutine.
func (p *puller) step(start func()) bool {
	if p.done {
		return false
	}
	if !p.started {
		p.started = true
		go start()
	}
	p.resume <- true
	<-p.yielded
	p.rethrow()
	return !p.done
}

// stop ends the sequence: its yield returns false, and the goroutine ends.
func (p *puller) stop() {
	if p.done {
		return
	}
	if !p.started {
		p.done = true
		return
	}
	// Marked first, so a sequence that calls yield again gets false at
	// once instead of waiting for a request that never comes.
	p.done = true
	p.resume <- false
	<-p.yielded
	p.rethrow()
}

func (p *puller) rethrow() {
	if p.panicked {
		p.panicked = false
		panic(p.panicVal)
	}
}

// Pull converts the push iterator seq into a pull iterator: next returns
// each value of seq and true, then the zero value and false once seq is
// exhausted or stop was called. stop may be called any number of times; a
// caller that does not read seq to its end calls stop to end it.
func Pull[V any](seq Seq[V]) (next func() (V, bool), stop func()) {
	p := newPuller()
	var v V
	reset := func() {
		var zero V
		v = zero
	}
	start := func() {
		p.run(func() {
			seq(func(x V) bool {
				v = x
				return p.yield()
			})
		}, reset)
	}
	next = func() (V, bool) {
		if !p.step(start) {
			var zero V
			return zero, false
		}
		return v, true
	}
	return next, p.stop
}

// Pull2 converts the push iterator seq into a pull iterator over pairs, as
// Pull does for single values.
func Pull2[K, V any](seq Seq2[K, V]) (next func() (K, V, bool), stop func()) {
	p := newPuller()
	var k K
	var v V
	reset := func() {
		var zk K
		var zv V
		k, v = zk, zv
	}
	start := func() {
		p.run(func() {
			seq(func(x K, y V) bool {
				k, v = x, y
				return p.yield()
			})
		}, reset)
	}
	next = func() (K, V, bool) {
		if !p.step(start) {
			var zk K
			var zv V
			return zk, zv, false
		}
		return k, v, true
	}
	return next, p.stop
}
