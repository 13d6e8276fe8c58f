// Prefix: an address and a number of leading bits, "10.0.0.0/8".
package netip

import (
	"errors"
	"strconv"
	"strings"
)

// A Prefix is an IP address and a prefix length. PrefixFrom does not
// clear the bits past the length; Masked does.
type Prefix struct {
	ip   Addr  // without zone
	bits int16 // -1 when out of range for ip
}

// PrefixFrom returns the Prefix of ip (its zone dropped) and bits; a
// length out of range for ip gives an invalid Prefix.
func PrefixFrom(ip Addr, bits int) Prefix {
	if bits < 0 || bits > ip.BitLen() {
		bits = -1
	}
	ip.zone = ""
	return Prefix{ip: ip, bits: int16(bits)}
}

// Addr returns p's address.
func (p Prefix) Addr() Addr { return p.ip }

// Bits returns p's length, -1 if invalid.
func (p Prefix) Bits() int { return int(p.bits) }

// IsValid reports whether p has a valid address and a length in range.
func (p Prefix) IsValid() bool {
	return p.ip.kind != kindInvalid && p.bits >= 0 && int(p.bits) <= p.ip.BitLen()
}

// IsSingleIP reports whether p covers exactly one address.
func (p Prefix) IsSingleIP() bool { return p.bits != 0 && int(p.bits) == p.ip.BitLen() }

// ParsePrefix parses "addr/bits"; the address may not have a zone.
func ParsePrefix(s string) (Prefix, error) {
	fail := func(msg string) (Prefix, error) {
		return Prefix{}, errors.New("netip.ParsePrefix(" + strconv.Quote(s) + "): " + msg)
	}
	i := strings.LastIndexByte(s, '/')
	if i < 0 {
		return fail("no '/'")
	}
	ip, err := ParseAddr(s[:i])
	if err != nil {
		return fail(err.Error())
	}
	if ip.zone != "" {
		return fail("IPv6 zones cannot be present in a prefix")
	}
	bitsText := s[i+1:]
	bits, err := strconv.Atoi(bitsText)
	if err != nil {
		return fail("bad bits after slash: " + strconv.Quote(bitsText))
	}
	if bits < 0 || bits > ip.BitLen() {
		return fail("prefix length out of range")
	}
	return PrefixFrom(ip, bits), nil
}

// MustParsePrefix is ParsePrefix that panics on an error.
func MustParsePrefix(s string) Prefix {
	p, err := ParsePrefix(s)
	if err != nil {
		panic(err)
	}
	return p
}

// Masked returns p with the bits past its length cleared; an invalid p
// gives the zero Prefix.
func (p Prefix) Masked() Prefix {
	m, err := p.ip.Prefix(int(p.bits))
	if err != nil {
		return Prefix{}
	}
	return m
}

// Contains reports whether p covers ip. An address with a zone, or of the
// other family, is never covered.
func (p Prefix) Contains(ip Addr) bool {
	if !p.IsValid() || ip.zone != "" || ip.kind != p.ip.kind {
		return false
	}
	if ip.kind == kind4 {
		return uint32((ip.lo^p.ip.lo)>>uint(32-p.bits)) == 0
	}
	mh, ml := mask(int(p.bits))
	return (ip.hi^p.ip.hi)&mh == 0 && (ip.lo^p.ip.lo)&ml == 0
}

// Overlaps reports whether p and o have an address in common.
func (p Prefix) Overlaps(o Prefix) bool {
	if !p.IsValid() || !o.IsValid() {
		return false
	}
	if p == o {
		return true
	}
	if p.ip.Is4() != o.ip.Is4() {
		return false
	}
	n := p.bits
	if o.bits < n {
		n = o.bits
	}
	if n == 0 {
		return true
	}
	a, err := p.ip.Prefix(int(n))
	if err != nil {
		return false
	}
	b, err := o.ip.Prefix(int(n))
	if err != nil {
		return false
	}
	return a.ip == b.ip
}

// AppendTo appends p's text form to b: nothing for the zero Prefix,
// "invalid Prefix" for another invalid one.
func (p Prefix) AppendTo(b []byte) []byte {
	if p == (Prefix{}) {
		return b
	}
	if !p.IsValid() {
		return append(b, "invalid Prefix"...)
	}
	b = p.ip.appendText(b)
	b = append(b, '/')
	return appendDecimal(b, uint8(p.bits))
}

// String returns p's text form, "invalid Prefix" if p is invalid.
func (p Prefix) String() string {
	if !p.IsValid() {
		return "invalid Prefix"
	}
	return string(p.AppendTo(nil))
}

// MarshalText returns p's text form as AppendTo writes it.
func (p Prefix) MarshalText() ([]byte, error) { return p.AppendTo(make([]byte, 0, 50)), nil }

// UnmarshalText parses text as ParsePrefix does; "" gives the zero Prefix.
func (p *Prefix) UnmarshalText(text []byte) error {
	if len(text) == 0 {
		*p = Prefix{}
		return nil
	}
	var err error
	*p, err = ParsePrefix(string(text))
	return err
}

// MarshalBinary returns the address's binary form and the length byte.
func (p Prefix) MarshalBinary() ([]byte, error) {
	return append(p.ip.appendBinary(nil), uint8(p.bits)), nil
}

// UnmarshalBinary sets p from its binary form.
func (p *Prefix) UnmarshalBinary(b []byte) error {
	if len(b) < 1 {
		return errors.New("unexpected slice size")
	}
	var ip Addr
	if err := ip.UnmarshalBinary(b[:len(b)-1]); err != nil {
		return err
	}
	*p = PrefixFrom(ip, int(b[len(b)-1]))
	return nil
}
