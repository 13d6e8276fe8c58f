// Text and binary forms of Addr: dotted decimal for IPv4, RFC 5952 for
// IPv6 (lower-case hex, the longest run of two or more zero groups as
// "::", the first of equal runs), "::ffff:a.b.c.d" for IPv4-mapped
// addresses, a zone after '%'.
package netip

import "errors"

const hexDigits = "0123456789abcdef"

func appendDecimal(b []byte, x uint8) []byte {
	if x >= 100 {
		b = append(b, '0'+x/100)
	}
	if x >= 10 {
		b = append(b, '0'+x/10%10)
	}
	return append(b, '0'+x%10)
}

func appendHex(b []byte, x uint16) []byte {
	started := false
	for shift := 12; shift > 0; shift -= 4 {
		if d := x >> uint(shift) & 0xf; d != 0 || started {
			b = append(b, hexDigits[d])
			started = true
		}
	}
	return append(b, hexDigits[x&0xf])
}

func (ip Addr) append4(b []byte) []byte {
	for i := uint(0); i < 4; i++ {
		if i > 0 {
			b = append(b, '.')
		}
		b = appendDecimal(b, ip.byte4(i))
	}
	return b
}

func (ip Addr) append6(b []byte) []byte {
	// The longest run of zero groups, at least two long.
	runStart, runEnd := -1, -1
	for i := 0; i < 8; i++ {
		j := i
		for j < 8 && ip.word16(uint(j)) == 0 {
			j++
		}
		if j-i >= 2 && j-i > runEnd-runStart {
			runStart, runEnd = i, j
		}
		if j > i {
			i = j - 1
		}
	}
	for i := 0; i < 8; i++ {
		if i == runStart {
			b = append(b, ':', ':')
			i = runEnd - 1
			continue
		}
		if i > 0 && i != runEnd {
			b = append(b, ':')
		}
		b = appendHex(b, ip.word16(uint(i)))
	}
	if ip.zone != "" {
		b = append(b, '%')
		b = append(b, ip.zone...)
	}
	return b
}

// appendText appends ip's text form; the zero Addr appends nothing.
func (ip Addr) appendText(b []byte) []byte {
	switch {
	case ip.kind == kind4:
		return ip.append4(b)
	case ip.Is4In6():
		b = append(b, "::ffff:"...)
		b = ip.Unmap().append4(b)
		if ip.zone != "" {
			b = append(b, '%')
			b = append(b, ip.zone...)
		}
		return b
	case ip.kind == kind6:
		return ip.append6(b)
	}
	return b
}

// String returns ip's text form, "invalid IP" for the zero Addr.
func (ip Addr) String() string {
	if ip.kind == kindInvalid {
		return "invalid IP"
	}
	return string(ip.appendText(make([]byte, 0, 46)))
}

// AppendTo appends ip's text form (nothing for the zero Addr) to b.
func (ip Addr) AppendTo(b []byte) []byte { return ip.appendText(b) }

// StringExpanded is String with IPv6 addresses written as eight groups of
// four hex digits.
func (ip Addr) StringExpanded() string {
	if ip.kind != kind6 {
		return ip.String()
	}
	b := make([]byte, 0, 39+1+len(ip.zone))
	for i := uint(0); i < 8; i++ {
		if i > 0 {
			b = append(b, ':')
		}
		w := ip.word16(i)
		b = append(b, hexDigits[w>>12], hexDigits[w>>8&0xf], hexDigits[w>>4&0xf], hexDigits[w&0xf])
	}
	if ip.zone != "" {
		b = append(b, '%')
		b = append(b, ip.zone...)
	}
	return string(b)
}

// MarshalText returns ip's text form; the zero Addr gives "".
func (ip Addr) MarshalText() ([]byte, error) { return ip.appendText(make([]byte, 0, 46)), nil }

// UnmarshalText parses text as ParseAddr does; "" gives the zero Addr.
func (ip *Addr) UnmarshalText(text []byte) error {
	if len(text) == 0 {
		*ip = Addr{}
		return nil
	}
	var err error
	*ip, err = ParseAddr(string(text))
	return err
}

// appendBinary appends ip's binary form: nothing for the zero Addr, 4
// bytes for IPv4, 16 bytes and the zone for IPv6.
func (ip Addr) appendBinary(b []byte) []byte {
	switch ip.kind {
	case kind4:
		a := ip.As4()
		return append(b, a[:]...)
	case kind6:
		a := ip.As16()
		return append(append(b, a[:]...), ip.zone...)
	}
	return b
}

// MarshalBinary returns ip's binary form.
func (ip Addr) MarshalBinary() ([]byte, error) { return ip.appendBinary(nil), nil }

// UnmarshalBinary sets ip from its binary form.
func (ip *Addr) UnmarshalBinary(b []byte) error {
	switch n := len(b); {
	case n == 0:
		*ip = Addr{}
	case n == 4:
		*ip, _ = AddrFromSlice(b)
	case n >= 16:
		a, _ := AddrFromSlice(b[:16])
		*ip = a.WithZone(string(b[16:]))
	default:
		return errors.New("unexpected slice size")
	}
	return nil
}
