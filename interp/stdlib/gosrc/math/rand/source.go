// The package's own Source and the locked Source behind the package-level
// functions.
//
// NewSource's generator is a 64-bit counter stepped by the golden-ratio
// increment and passed through a 64-bit finaliser mix (SplitMix64): its
// period is 2^64 and its output passes the usual statistical batteries.
// Its numbers are not those Go's own generator gives for the same seed,
// only as deterministic. Seeds are reduced as Go reduces them: modulo
// 2^31-1, negative ones made positive, 0 taken as 89482311, so that seeds
// equal after that reduction give equal sequences here too.
package rand

import "sync"

// splitMix is NewSource's Source; it is a Source64.
type splitMix struct {
	state uint64
}

const (
	seedModulus = 1<<31 - 1
	zeroSeed    = 89482311
	golden      = 0x9e3779b97f4a7c15
)

// NewSource returns a Source seeded with seed. It is not safe for
// concurrent use.
func NewSource(seed int64) Source {
	s := &splitMix{}
	s.Seed(seed)
	return s
}

// Seed restarts the sequence from seed.
func (s *splitMix) Seed(seed int64) {
	seed %= seedModulus
	if seed < 0 {
		seed += seedModulus
	}
	if seed == 0 {
		seed = zeroSeed
	}
	// Spread the seed's 31 bits over the whole state before the first step.
	s.state = mix64(uint64(seed) * golden)
}

// Uint64 returns the next value of the sequence.
func (s *splitMix) Uint64() uint64 {
	s.state += golden
	return mix64(s.state)
}

// Int63 returns the top 63 bits of the next value.
func (s *splitMix) Int63() int64 { return int64(s.Uint64() >> 1) }

// mix64 is a bijective 64-bit finaliser: every input bit affects every
// output bit.
func mix64(z uint64) uint64 {
	z = (z ^ z>>30) * 0xbf58476d1ce4e5b9
	z = (z ^ z>>27) * 0x94d049bb133111eb
	return z ^ z>>31
}

// lockedSource guards a Source for the package-level functions, Read's
// kept-back bytes included.
type lockedSource struct {
	mu  sync.Mutex
	src *splitMix
}

func (ls *lockedSource) Int63() int64 {
	ls.mu.Lock()
	n := ls.src.Int63()
	ls.mu.Unlock()
	return n
}

func (ls *lockedSource) Uint64() uint64 {
	ls.mu.Lock()
	n := ls.src.Uint64()
	ls.mu.Unlock()
	return n
}

func (ls *lockedSource) Seed(seed int64) {
	ls.mu.Lock()
	ls.src.Seed(seed)
	ls.mu.Unlock()
}

// reseed seeds and drops the bytes Read kept back, in one step.
func (ls *lockedSource) reseed(seed int64, readPos *int8) {
	ls.mu.Lock()
	ls.src.Seed(seed)
	*readPos = 0
	ls.mu.Unlock()
}

func (ls *lockedSource) read(p []byte, val *int64, pos *int8) (int, error) {
	ls.mu.Lock()
	n := readBytes(p, ls.src, val, pos)
	ls.mu.Unlock()
	return n, nil
}

var globalRand = New(&lockedSource{src: NewSource(1).(*splitMix)})

// Seed seeds the shared Source. Until it is called the shared Source
// behaves as if seeded with 1.
func Seed(seed int64) { globalRand.Seed(seed) }

// Int63 returns a non-negative int64 from the shared Source.
func Int63() int64 { return globalRand.Int63() }

// Uint32 returns a uint32 from the shared Source.
func Uint32() uint32 { return globalRand.Uint32() }

// Uint64 returns a uint64 from the shared Source.
func Uint64() uint64 { return globalRand.Uint64() }

// Int31 returns a non-negative int32 from the shared Source.
func Int31() int32 { return globalRand.Int31() }

// Int returns a non-negative int from the shared Source.
func Int() int { return globalRand.Int() }

// Int63n returns an int64 in [0, n) from the shared Source; it panics if n <= 0.
func Int63n(n int64) int64 { return globalRand.Int63n(n) }

// Int31n returns an int32 in [0, n) from the shared Source; it panics if n <= 0.
func Int31n(n int32) int32 { return globalRand.Int31n(n) }

// Intn returns an int in [0, n) from the shared Source; it panics if n <= 0.
func Intn(n int) int { return globalRand.Intn(n) }

// Float64 returns a float64 in [0.0, 1.0) from the shared Source.
func Float64() float64 { return globalRand.Float64() }

// Float32 returns a float32 in [0.0, 1.0) from the shared Source.
func Float32() float32 { return globalRand.Float32() }

// Perm returns a random permutation of [0, n) from the shared Source.
func Perm(n int) []int { return globalRand.Perm(n) }

// Shuffle shuffles n elements with the shared Source; it panics if n < 0.
func Shuffle(n int, swap func(i, j int)) { globalRand.Shuffle(n, swap) }

// Read fills p with bytes from the shared Source; the error is always nil.
func Read(p []byte) (n int, err error) { return globalRand.Read(p) }

// NormFloat64 returns a standard normal float64 from the shared Source.
func NormFloat64() float64 { return globalRand.NormFloat64() }

// ExpFloat64 returns a rate-1 exponential float64 from the shared Source.
func ExpFloat64() float64 { return globalRand.ExpFloat64() }
