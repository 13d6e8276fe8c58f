// Package rand generates pseudo-random numbers for simulations and tests
// (not for secrets: see crypto/rand). A Rand turns the 63-bit values of a
// Source into integers in a range, floats, permutations and bytes; the same
// Source sequence always gives the same results. The package-level
// functions share one Source, safe for concurrent use, seeded with 1 until
// Seed is called.
package rand

// A Source yields uniformly distributed int64 values in [0, 1<<63). A
// Source is not safe for concurrent use unless it says so.
type Source interface {
	Int63() int64
	Seed(seed int64)
}

// A Source64 also yields uniformly distributed uint64 values.
type Source64 interface {
	Source
	Uint64() uint64
}

// A Rand is a source of random numbers. It is not safe for concurrent use.
type Rand struct {
	src Source
	s64 Source64 // src when it is a Source64, else nil

	// Read hands out the bytes of one Int63 value seven at a time.
	readVal int64 // the bytes not yet handed out, lowest first
	readPos int8  // how many of them are left
}

// New returns a Rand drawing from src.
func New(src Source) *Rand {
	s64, _ := src.(Source64)
	return &Rand{src: src, s64: s64}
}

// Seed reseeds the Source and drops the bytes Read had kept back.
func (r *Rand) Seed(seed int64) {
	if ls, ok := r.src.(*lockedSource); ok {
		ls.reseed(seed, &r.readPos)
		return
	}
	r.src.Seed(seed)
	r.readPos = 0
}

// Int63 returns a non-negative int64.
func (r *Rand) Int63() int64 { return r.src.Int63() }

// Uint32 returns a uint32: the high 32 of Int63's 63 bits.
func (r *Rand) Uint32() uint32 { return uint32(r.Int63() >> 31) }

// Uint64 returns a uint64, from the Source's own Uint64 when it has one.
func (r *Rand) Uint64() uint64 {
	if r.s64 != nil {
		return r.s64.Uint64()
	}
	lo := uint64(r.Int63()) >> 31
	return lo | uint64(r.Int63())<<32
}

// Int31 returns a non-negative int32: the high 31 of Int63's 63 bits.
func (r *Rand) Int31() int32 { return int32(r.Int63() >> 32) }

// Int returns a non-negative int.
func (r *Rand) Int() int { return int(uint(r.Int63()) &^ (1 << 63)) }

// Int63n returns an int64 in [0, n). It panics if n <= 0.
func (r *Rand) Int63n(n int64) int64 {
	if n <= 0 {
		panic("invalid argument to Int63n")
	}
	if n&(n-1) == 0 {
		return r.Int63() & (n - 1)
	}
	// Values at or above the largest multiple of n would favour the low
	// results: draw again.
	limit := int64((1 << 63) - 1 - (1<<63)%uint64(n))
	v := r.Int63()
	for v > limit {
		v = r.Int63()
	}
	return v % n
}

// Int31n returns an int32 in [0, n). It panics if n <= 0.
func (r *Rand) Int31n(n int32) int32 {
	if n <= 0 {
		panic("invalid argument to Int31n")
	}
	if n&(n-1) == 0 {
		return r.Int31() & (n - 1)
	}
	limit := int32((1 << 31) - 1 - (1<<31)%uint32(n))
	v := r.Int31()
	for v > limit {
		v = r.Int31()
	}
	return v % n
}

// boundedUint32 returns an int32 in [0, n) for n > 0 by scaling a uint32
// with one multiplication, rejecting only the few products that would bias
// the result (Lemire's method). Shuffle draws through it.
func (r *Rand) boundedUint32(n int32) int32 {
	bound := uint32(n)
	prod := uint64(r.Uint32()) * uint64(bound)
	if uint32(prod) < bound {
		reject := -bound % bound
		for uint32(prod) < reject {
			prod = uint64(r.Uint32()) * uint64(bound)
		}
	}
	return int32(prod >> 32)
}

// Intn returns an int in [0, n). It panics if n <= 0.
func (r *Rand) Intn(n int) int {
	if n <= 0 {
		panic("invalid argument to Intn")
	}
	if n <= 1<<31-1 {
		return int(r.Int31n(int32(n)))
	}
	return int(r.Int63n(int64(n)))
}

// Float64 returns a float64 in [0.0, 1.0).
func (r *Rand) Float64() float64 {
	for {
		// Rounding can carry the largest Int63 values up to exactly 1.
		if f := float64(r.Int63()) / (1 << 63); f != 1 {
			return f
		}
	}
}

// Float32 returns a float32 in [0.0, 1.0).
func (r *Rand) Float32() float32 {
	for {
		if f := float32(r.Float64()); f != 1 {
			return f
		}
	}
}

// Perm returns a random permutation of the ints [0, n).
func (r *Rand) Perm(n int) []int {
	p := make([]int, n)
	// Inside-out Fisher-Yates: place i at a random index j <= i, moving
	// what was there to i.
	for i := range p {
		j := r.Intn(i + 1)
		p[i] = p[j]
		p[j] = i
	}
	return p
}

// Shuffle puts n elements in random order, swap exchanging the elements
// at i and j. It panics if n < 0.
func (r *Rand) Shuffle(n int, swap func(i, j int)) {
	if n < 0 {
		panic("invalid argument to Shuffle")
	}
	i := n - 1
	for ; i >= 1<<31-1; i-- {
		swap(i, int(r.Int63n(int64(i+1))))
	}
	for ; i > 0; i-- {
		swap(i, int(r.boundedUint32(int32(i+1))))
	}
}

// Read fills p with random bytes and returns len(p) and a nil error.
func (r *Rand) Read(p []byte) (n int, err error) {
	if ls, ok := r.src.(*lockedSource); ok {
		return ls.read(p, &r.readVal, &r.readPos)
	}
	return readBytes(p, r.src, &r.readVal, &r.readPos), nil
}

// readBytes fills p from src, seven bytes of each Int63 value, lowest
// first, keeping what a call leaves over for the next.
func readBytes(p []byte, src Source, val *int64, pos *int8) int {
	v, left := *val, *pos
	for i := range p {
		if left == 0 {
			v, left = src.Int63(), 7
		}
		p[i] = byte(v)
		v >>= 8
		left--
	}
	*val, *pos = v, left
	return len(p)
}
