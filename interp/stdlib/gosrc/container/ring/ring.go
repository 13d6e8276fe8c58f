// Package ring implements operations on circular lists.
//
// A Ring is an element of a circular list; there is no beginning or end,
// and any element stands for the whole ring. The zero Ring is a ring of
// one element (it links itself on first use).
package ring

// Ring is an element of a circular list, or ring.
type Ring struct {
	next, prev *Ring
	Value      any // the caller's value; the ring never reads it
}

func (r *Ring) init() *Ring {
	r.next = r
	r.prev = r
	return r
}

// Next returns the element after r.
func (r *Ring) Next() *Ring {
	if r.next == nil {
		return r.init()
	}
	return r.next
}

// Prev returns the element before r.
func (r *Ring) Prev() *Ring {
	if r.next == nil {
		return r.init()
	}
	return r.prev
}

// Move returns the element |n| steps away from r: forward for n > 0,
// backward for n < 0 (r itself for 0).
func (r *Ring) Move(n int) *Ring {
	if r.next == nil {
		return r.init()
	}
	switch {
	case n < 0:
		for ; n < 0; n++ {
			r = r.prev
		}
	case n > 0:
		for ; n > 0; n-- {
			r = r.next
		}
	}
	return r
}

// New returns a ring of n elements with nil values, or nil for n <= 0.
func New(n int) *Ring {
	if n <= 0 {
		return nil
	}
	r := new(Ring)
	p := r
	for i := 1; i < n; i++ {
		p.next = &Ring{prev: p}
		p = p.next
	}
	p.next = r
	r.prev = p
	return r
}

// Link splices s in after r, so that r.Next() is s afterwards, and returns
// the element that followed r before. With s on another ring the two rings
// become one, s's ring placed after r; with s on r's own ring the elements
// strictly between r and s drop out and form the returned ring.
func (r *Ring) Link(s *Ring) *Ring {
	n := r.Next()
	if s != nil {
		p := s.Prev()
		r.next = s
		s.prev = r
		n.prev = p
		p.next = n
	}
	return n
}

// Unlink takes the n elements after r out of its ring (counting modulo the
// ring's length) and returns them as a ring of their own; nil for n <= 0.
func (r *Ring) Unlink(n int) *Ring {
	if n <= 0 {
		return nil
	}
	return r.Link(r.Move(n + 1))
}

// Len walks the ring once and returns its number of elements (0 for nil).
func (r *Ring) Len() int {
	n := 0
	if r != nil {
		n = 1
		for p := r.Next(); p != r; p = p.next {
			n++
		}
	}
	return n
}

// Do calls f with the value of every element, r first, going forward. f
// must leave the ring's links alone.
func (r *Ring) Do(f func(any)) {
	if r != nil {
		f(r.Value)
		for p := r.Next(); p != r; p = p.next {
			f(p.Value)
		}
	}
}
