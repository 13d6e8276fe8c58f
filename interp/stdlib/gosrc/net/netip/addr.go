// Package netip holds small comparable value types for IP addresses,
// address-port pairs and prefixes. An Addr is an IPv4 address, an IPv6
// address (with an optional zone) or the invalid zero Addr; values are
// compared with ==, and may be map keys.
package netip

import (
	"errors"
	"math/bits"
	"strconv"
)

// The kinds of Addr.
const (
	kindInvalid = iota // the zero Addr
	kind4
	kind6
)

// An Addr is an IP address. The 128 bits hold IPv4 addresses in their
// IPv4-mapped IPv6 form (::ffff:a.b.c.d); kind tells the two apart.
type Addr struct {
	hi, lo uint64 // the address, most significant half first
	kind   uint8
	zone   string // the IPv6 zone; always "" for other kinds
}

const v4Mapped = 0xffff << 32 // lo's bits 32-47 in an IPv4-mapped address

// AddrFrom4 returns the IPv4 address with the given bytes.
func AddrFrom4(addr [4]byte) Addr {
	return Addr{lo: v4Mapped | uint64(addr[0])<<24 | uint64(addr[1])<<16 | uint64(addr[2])<<8 | uint64(addr[3]), kind: kind4}
}

// AddrFrom16 returns the IPv6 address with the given bytes; an
// IPv4-mapped address stays an IPv6 address (see Unmap).
func AddrFrom16(addr [16]byte) Addr {
	return Addr{hi: be64(addr[:8]), lo: be64(addr[8:]), kind: kind6}
}

// AddrFromSlice returns the address of a 4- or 16-byte slice; other
// lengths give the zero Addr and false.
func AddrFromSlice(slice []byte) (ip Addr, ok bool) {
	switch len(slice) {
	case 4:
		var a [4]byte
		copy(a[:], slice)
		return AddrFrom4(a), true
	case 16:
		return Addr{hi: be64(slice[:8]), lo: be64(slice[8:]), kind: kind6}, true
	}
	return Addr{}, false
}

// IPv4Unspecified returns 0.0.0.0.
func IPv4Unspecified() Addr { return AddrFrom4([4]byte{}) }

// IPv6Unspecified returns ::.
func IPv6Unspecified() Addr { return Addr{kind: kind6} }

// IPv6LinkLocalAllNodes returns ff02::1.
func IPv6LinkLocalAllNodes() Addr { return Addr{hi: 0xff02 << 48, lo: 1, kind: kind6} }

func be64(b []byte) uint64 {
	return uint64(b[0])<<56 | uint64(b[1])<<48 | uint64(b[2])<<40 | uint64(b[3])<<32 |
		uint64(b[4])<<24 | uint64(b[5])<<16 | uint64(b[6])<<8 | uint64(b[7])
}

func putBE64(b []byte, v uint64) {
	for i := 0; i < 8; i++ {
		b[i] = byte(v >> (56 - 8*i))
	}
}

// byte4 is byte i (0-3) of an IPv4 address.
func (ip Addr) byte4(i uint) uint8 { return uint8(ip.lo >> ((3 - i) * 8)) }

// word16 is the 16-bit group i (0-7) of the 128 bits.
func (ip Addr) word16(i uint) uint16 {
	if i < 4 {
		return uint16(ip.hi >> ((3 - i) * 16))
	}
	return uint16(ip.lo >> ((7 - i) * 16))
}

// IsValid reports whether ip is not the zero Addr.
func (ip Addr) IsValid() bool { return ip.kind != kindInvalid }

// BitLen returns 32 for IPv4, 128 for IPv6 and 0 for the zero Addr.
func (ip Addr) BitLen() int {
	switch ip.kind {
	case kind4:
		return 32
	case kind6:
		return 128
	}
	return 0
}

// Zone returns ip's IPv6 zone, or "".
func (ip Addr) Zone() string { return ip.zone }

// Compare orders addresses by bit length, then value, then zone: -1, 0
// or +1.
func (ip Addr) Compare(ip2 Addr) int {
	if a, b := ip.BitLen(), ip2.BitLen(); a != b {
		return sign(a < b)
	}
	if ip.hi != ip2.hi {
		return sign(ip.hi < ip2.hi)
	}
	if ip.lo != ip2.lo {
		return sign(ip.lo < ip2.lo)
	}
	if ip.zone != ip2.zone {
		return sign(ip.zone < ip2.zone)
	}
	return 0
}

func sign(less bool) int {
	if less {
		return -1
	}
	return 1
}

// Less reports whether ip sorts before ip2.
func (ip Addr) Less(ip2 Addr) bool { return ip.Compare(ip2) == -1 }

// Is4 reports whether ip is an IPv4 address.
func (ip Addr) Is4() bool { return ip.kind == kind4 }

// Is6 reports whether ip is an IPv6 address, IPv4-mapped ones included.
func (ip Addr) Is6() bool { return ip.kind == kind6 }

// Is4In6 reports whether ip is an IPv4-mapped IPv6 address.
func (ip Addr) Is4In6() bool { return ip.kind == kind6 && ip.hi == 0 && ip.lo>>32 == 0xffff }

// Unmap returns the IPv4 address inside an IPv4-mapped one, else ip.
func (ip Addr) Unmap() Addr {
	if ip.Is4In6() {
		ip.kind, ip.zone = kind4, ""
	}
	return ip
}

// WithZone returns ip with the zone set (removed for ""); addresses other
// than IPv6 ones come back unchanged.
func (ip Addr) WithZone(zone string) Addr {
	if ip.kind == kind6 {
		ip.zone = zone
	}
	return ip
}

// IsLinkLocalUnicast: 169.254.0.0/16 or fe80::/10.
func (ip Addr) IsLinkLocalUnicast() bool {
	switch ip.kind {
	case kind4:
		return ip.byte4(0) == 169 && ip.byte4(1) == 254
	case kind6:
		return ip.word16(0)&0xffc0 == 0xfe80
	}
	return false
}

// IsLoopback: 127.0.0.0/8 or ::1.
func (ip Addr) IsLoopback() bool {
	switch ip.kind {
	case kind4:
		return ip.byte4(0) == 127
	case kind6:
		return ip.hi == 0 && ip.lo == 1
	}
	return false
}

// IsMulticast: 224.0.0.0/4 or ff00::/8.
func (ip Addr) IsMulticast() bool {
	switch ip.kind {
	case kind4:
		return ip.byte4(0)&0xf0 == 0xe0
	case kind6:
		return ip.hi>>56 == 0xff
	}
	return false
}

// IsInterfaceLocalMulticast: IPv6 ff01::/16 (with any flags).
func (ip Addr) IsInterfaceLocalMulticast() bool {
	return ip.kind == kind6 && ip.word16(0)&0xff0f == 0xff01
}

// IsLinkLocalMulticast: 224.0.0.0/24 or ff02::/16 (with any flags).
func (ip Addr) IsLinkLocalMulticast() bool {
	switch ip.kind {
	case kind4:
		return ip.byte4(0) == 224 && ip.byte4(1) == 0 && ip.byte4(2) == 0
	case kind6:
		return ip.word16(0)&0xff0f == 0xff02
	}
	return false
}

// IsGlobalUnicast reports whether ip is none of: the zero Addr, an
// unspecified, loopback, multicast or link-local unicast address, or the
// IPv4 broadcast address. Private addresses count as global.
func (ip Addr) IsGlobalUnicast() bool {
	if ip.kind == kindInvalid {
		return false
	}
	if ip.kind == kind4 && (ip == IPv4Unspecified() || ip == AddrFrom4([4]byte{255, 255, 255, 255})) {
		return false
	}
	return ip != IPv6Unspecified() && !ip.IsLoopback() && !ip.IsMulticast() && !ip.IsLinkLocalUnicast()
}

// IsPrivate: 10/8, 172.16/12, 192.168/16 or fc00::/7.
func (ip Addr) IsPrivate() bool {
	switch ip.kind {
	case kind4:
		a, b := ip.byte4(0), ip.byte4(1)
		return a == 10 || (a == 172 && b&0xf0 == 16) || (a == 192 && b == 168)
	case kind6:
		return ip.hi>>57 == 0xfc>>1
	}
	return false
}

// IsUnspecified: 0.0.0.0 or :: (without a zone).
func (ip Addr) IsUnspecified() bool { return ip == IPv4Unspecified() || ip == IPv6Unspecified() }

// mask returns the 128-bit mask of the first n bits.
func mask(n int) (hi, lo uint64) {
	return ^(^uint64(0) >> uint(n)), ^uint64(0) << uint(128-n)
}

// Prefix returns the prefix of ip's first b bits, the other bits cleared;
// the zero Addr gives the zero Prefix.
func (ip Addr) Prefix(b int) (Prefix, error) {
	if b < 0 {
		return Prefix{}, errors.New("negative Prefix bits")
	}
	eff := b
	switch ip.kind {
	case kindInvalid:
		return Prefix{}, nil
	case kind4:
		if b > 32 {
			return Prefix{}, errors.New("prefix length " + strconv.Itoa(b) + " too large for IPv4")
		}
		eff += 96
	default:
		if b > 128 {
			return Prefix{}, errors.New("prefix length " + strconv.Itoa(b) + " too large for IPv6")
		}
	}
	mh, ml := mask(eff)
	ip.hi &= mh
	ip.lo &= ml
	return PrefixFrom(ip, b), nil
}

// As16 returns the 16 bytes of ip (IPv4 addresses in the mapped form).
func (ip Addr) As16() (a16 [16]byte) {
	putBE64(a16[:8], ip.hi)
	putBE64(a16[8:], ip.lo)
	return a16
}

// As4 returns the 4 bytes of an IPv4 or IPv4-mapped address; it panics
// for other addresses.
func (ip Addr) As4() (a4 [4]byte) {
	if ip.kind == kind4 || ip.Is4In6() {
		for i := range a4 {
			a4[i] = ip.byte4(uint(i))
		}
		return a4
	}
	if ip.kind == kindInvalid {
		panic("As4 called on IP zero value")
	}
	panic("As4 called on IPv6 address")
}

// AsSlice returns ip's 4 or 16 bytes, or nil for the zero Addr.
func (ip Addr) AsSlice() []byte {
	switch ip.kind {
	case kind4:
		a := ip.As4()
		return a[:]
	case kind6:
		a := ip.As16()
		return a[:]
	}
	return nil
}

// Next returns the address after ip, or the zero Addr past the last one.
func (ip Addr) Next() Addr {
	var carry uint64
	ip.lo, carry = bits.Add64(ip.lo, 1, 0)
	ip.hi += carry
	if ip.kind == kind4 {
		if uint32(ip.lo) == 0 {
			return Addr{}
		}
	} else if ip.hi|ip.lo == 0 {
		return Addr{}
	}
	return ip
}

// Prev returns the address before ip, or the zero Addr before the first.
func (ip Addr) Prev() Addr {
	if ip.kind == kind4 {
		if uint32(ip.lo) == 0 {
			return Addr{}
		}
	} else if ip.hi|ip.lo == 0 {
		return Addr{}
	}
	var borrow uint64
	ip.lo, borrow = bits.Sub64(ip.lo, 1, 0)
	ip.hi -= borrow
	return ip
}
