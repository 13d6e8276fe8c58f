// Non-uniform distributions: standard normal, exponential and Zipf.
//
// NormFloat64 uses Marsaglia's polar method and ExpFloat64 inversion of the
// distribution function, where Go uses ziggurat tables; the distributions
// are the same, the particular numbers for a given Source are not.
package rand

import "math"

// NormFloat64 returns a normally distributed float64 with mean 0 and
// standard deviation 1. Scale it for other parameters:
// x*stddev + mean.
func (r *Rand) NormFloat64() float64 {
	for {
		// A point uniform in the unit disc (not its centre) gives two
		// independent normal values; one is used.
		u := 2*r.Float64() - 1
		v := 2*r.Float64() - 1
		s := u*u + v*v
		if s > 0 && s < 1 {
			return u * math.Sqrt(-2*math.Log(s)/s)
		}
	}
}

// ExpFloat64 returns an exponentially distributed float64 in
// (0, +math.MaxFloat64] with rate 1 (mean 1). Divide it by the rate for
// others: x / lambda.
func (r *Rand) ExpFloat64() float64 {
	for {
		// 1-Float64() lies in (0, 1], so the logarithm is finite.
		if x := -math.Log(1 - r.Float64()); x > 0 {
			return x
		}
	}
}

// A Zipf draws integers k in [0, imax] with probability proportional to
// (v+k)^(-s).
type Zipf struct {
	r            *Rand
	imax         float64
	v            float64
	q            float64 // the exponent s
	oneMinusQ    float64
	oneMinusQInv float64
	hxm          float64 // H(imax + 1/2)
	hx0MinusHxm  float64 // H(1/2) - v^-q - H(imax + 1/2): the range drawn from
	s            float64 // squeeze: x within this of k is accepted at once
}

// h is the integral of the hat function (v+x)^(-q); hInv is its inverse.
func (z *Zipf) h(x float64) float64 {
	return math.Exp(z.oneMinusQ*math.Log(z.v+x)) * z.oneMinusQInv
}

func (z *Zipf) hInv(x float64) float64 {
	return math.Exp(z.oneMinusQInv*math.Log(z.oneMinusQ*x)) - z.v
}

// NewZipf returns a Zipf generator drawing from r, with s > 1 and v >= 1;
// for other parameters it returns nil.
func NewZipf(r *Rand, s float64, v float64, imax uint64) *Zipf {
	if s <= 1.0 || v < 1 {
		return nil
	}
	z := &Zipf{r: r, imax: float64(imax), v: v, q: s}
	z.oneMinusQ = 1.0 - s
	z.oneMinusQInv = 1.0 / z.oneMinusQ
	z.hxm = z.h(z.imax + 0.5)
	z.hx0MinusHxm = z.h(0.5) - math.Exp(math.Log(v)*(-s)) - z.hxm
	z.s = 1 - z.hInv(z.h(1.5)-math.Exp(-s*math.Log(v+1.0)))
	return z
}

// Uint64 returns a value drawn from the Zipf distribution, by rejection-
// inversion (Hörmann and Derflinger): invert the hat's integral at a
// uniform point, round to the nearest integer k, and accept k when the
// point falls under the true mass of k.
func (z *Zipf) Uint64() uint64 {
	if z == nil {
		panic("rand: nil Zipf")
	}
	for {
		u := z.hxm + z.r.Float64()*z.hx0MinusHxm
		x := z.hInv(u)
		k := math.Floor(x + 0.5)
		if k-x <= z.s || u >= z.h(k+0.5)-math.Exp(-math.Log(k+z.v)*z.q) {
			return uint64(k)
		}
	}
}
