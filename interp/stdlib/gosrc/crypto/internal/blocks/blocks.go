// Package blocks holds the compression functions of MD5, SHA-1, SHA-256 and
// SHA-512 over whole blocks, for the hash packages of crypto/. The
// interpreter binds this package in C++ (interp/stdlib/crypto), and that
// binding wins over this source; this Go version is what the packages use
// when they are tested with the Go toolchain (testdata/run_go119.sh).
//
// Each function folds the whole blocks of p into the state and ignores a
// trailing partial block.
package blocks

// MD5Blocks hashes whole 64-byte blocks of p into s: four rounds of sixteen
// steps, each round with its own mixing function and word order.
func MD5Blocks(s *[4]uint32, p []byte) {
	var x [16]uint32
	s0, s1, s2, s3 := s[0], s[1], s[2], s[3]
	for len(p) >= 64 {
		for i := range x {
			j := 4 * i
			x[i] = uint32(p[j]) | uint32(p[j+1])<<8 | uint32(p[j+2])<<16 | uint32(p[j+3])<<24
		}
		a, b, c, dd := s0, s1, s2, s3
		for i := 0; i < 64; i++ {
			var f uint32
			var g int
			switch i >> 4 {
			case 0:
				f, g = b&c|^b&dd, i
			case 1:
				f, g = b&dd|c&^dd, (5*i+1)&15
			case 2:
				f, g = b^c^dd, (3*i+5)&15
			default:
				f, g = c^(b|^dd), (7*i)&15
			}
			t := a + f + md5T[i] + x[g]
			a, dd, c = dd, c, b
			r := md5Shifts[i>>4][i&3]
			b += t<<r | t>>(32-r)
		}
		s0, s1, s2, s3 = s0+a, s1+b, s2+c, s3+dd
		p = p[64:]
	}
	*s = [4]uint32{s0, s1, s2, s3}
}

// md5Shifts are the left rotations of the steps of each round.
var md5Shifts = [4][4]uint{{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}}

// SHA1Blocks hashes whole 64-byte blocks of p into h: 80 rounds in four
// groups of 20, each with its own mixing function and constant.
func SHA1Blocks(h *[5]uint32, p []byte) {
	var w [80]uint32
	h0, h1, h2, h3, h4 := h[0], h[1], h[2], h[3], h[4]
	for len(p) >= 64 {
		for i := 0; i < 16; i++ {
			j := 4 * i
			w[i] = uint32(p[j])<<24 | uint32(p[j+1])<<16 | uint32(p[j+2])<<8 | uint32(p[j+3])
		}
		for i := 16; i < 80; i++ {
			x := w[i-3] ^ w[i-8] ^ w[i-14] ^ w[i-16]
			w[i] = x<<1 | x>>31
		}
		a, b, c, dd, e := h0, h1, h2, h3, h4
		for i := 0; i < 80; i++ {
			var f, k uint32
			switch {
			case i < 20:
				f, k = b&c|^b&dd, 0x5a827999
			case i < 40:
				f, k = b^c^dd, 0x6ed9eba1
			case i < 60:
				f, k = b&c|b&dd|c&dd, 0x8f1bbcdc
			default:
				f, k = b^c^dd, 0xca62c1d6
			}
			t := (a<<5 | a>>27) + f + e + k + w[i]
			a, b, c, dd, e = t, a, (b<<30 | b>>2), c, dd
		}
		h0, h1, h2, h3, h4 = h0+a, h1+b, h2+c, h3+dd, h4+e
		p = p[64:]
	}
	*h = [5]uint32{h0, h1, h2, h3, h4}
}

// SHA256Blocks hashes whole 64-byte blocks of p into h (SHA-256 and
// SHA-224 alike).
func SHA256Blocks(hs *[8]uint32, p []byte) {
	var w [64]uint32
	h0, h1, h2, h3, h4, h5, h6, h7 := hs[0], hs[1], hs[2], hs[3], hs[4], hs[5], hs[6], hs[7]
	for len(p) >= 64 {
		for i := 0; i < 16; i++ {
			j := 4 * i
			w[i] = uint32(p[j])<<24 | uint32(p[j+1])<<16 | uint32(p[j+2])<<8 | uint32(p[j+3])
		}
		for i := 16; i < 64; i++ {
			a, b := w[i-15], w[i-2]
			s0 := (a>>7 | a<<25) ^ (a>>18 | a<<14) ^ a>>3
			s1 := (b>>17 | b<<15) ^ (b>>19 | b<<13) ^ b>>10
			w[i] = w[i-16] + s0 + w[i-7] + s1
		}
		a, b, c, dd, e, f, g, h := h0, h1, h2, h3, h4, h5, h6, h7
		for i := 0; i < 64; i++ {
			t1 := h + ((e>>6 | e<<26) ^ (e>>11 | e<<21) ^ (e>>25 | e<<7)) +
				(e&f ^ ^e&g) + sha256K[i] + w[i]
			t2 := ((a>>2 | a<<30) ^ (a>>13 | a<<19) ^ (a>>22 | a<<10)) +
				(a&b ^ a&c ^ b&c)
			h, g, f, e, dd, c, b, a = g, f, e, dd+t1, c, b, a, t1+t2
		}
		h0, h1, h2, h3, h4, h5, h6, h7 = h0+a, h1+b, h2+c, h3+dd, h4+e, h5+f, h6+g, h7+h
		p = p[64:]
	}
	*hs = [8]uint32{h0, h1, h2, h3, h4, h5, h6, h7}
}

// SHA512Blocks hashes whole 128-byte blocks of p into h (SHA-512 and its
// truncated forms alike).
func SHA512Blocks(hs *[8]uint64, p []byte) {
	var w [80]uint64
	h0, h1, h2, h3, h4, h5, h6, h7 := hs[0], hs[1], hs[2], hs[3], hs[4], hs[5], hs[6], hs[7]
	for len(p) >= 128 {
		for i := 0; i < 16; i++ {
			q := p[8*i : 8*i+8]
			w[i] = uint64(q[0])<<56 | uint64(q[1])<<48 | uint64(q[2])<<40 | uint64(q[3])<<32 |
				uint64(q[4])<<24 | uint64(q[5])<<16 | uint64(q[6])<<8 | uint64(q[7])
		}
		for i := 16; i < 80; i++ {
			a, b := w[i-15], w[i-2]
			s0 := (a>>1 | a<<63) ^ (a>>8 | a<<56) ^ a>>7
			s1 := (b>>19 | b<<45) ^ (b>>61 | b<<3) ^ b>>6
			w[i] = w[i-16] + s0 + w[i-7] + s1
		}
		a, b, c, dd, e, f, g, h := h0, h1, h2, h3, h4, h5, h6, h7
		for i := 0; i < 80; i++ {
			t1 := h + ((e>>14 | e<<50) ^ (e>>18 | e<<46) ^ (e>>41 | e<<23)) +
				(e&f ^ ^e&g) + sha512K[i] + w[i]
			t2 := ((a>>28 | a<<36) ^ (a>>34 | a<<30) ^ (a>>39 | a<<25)) +
				(a&b ^ a&c ^ b&c)
			h, g, f, e, dd, c, b, a = g, f, e, dd+t1, c, b, a, t1+t2
		}
		h0, h1, h2, h3, h4, h5, h6, h7 = h0+a, h1+b, h2+c, h3+dd, h4+e, h5+f, h6+g, h7+h
		p = p[128:]
	}
	*hs = [8]uint64{h0, h1, h2, h3, h4, h5, h6, h7}
}
