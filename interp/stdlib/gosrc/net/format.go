// Text forms of IP, IPMask and HardwareAddr: dotted decimal for IPv4
// (in either length), RFC 5952 for IPv6 (lower-case hex, the first of the
// longest runs of two or more zero groups written "::"), and unpunctuated
// hex for slices of other lengths.
package net

const hexDigits = "0123456789abcdef"

func appendDecimalByte(b []byte, x byte) []byte {
	if x >= 100 {
		b = append(b, '0'+x/100)
	}
	if x >= 10 {
		b = append(b, '0'+x/10%10)
	}
	return append(b, '0'+x%10)
}

// appendHexGroup appends x in hex without leading zeros.
func appendHexGroup(b []byte, x uint16) []byte {
	digits := 1
	for x>>(4*uint(digits)) != 0 {
		digits++
	}
	for d := digits - 1; d >= 0; d-- {
		b = append(b, hexDigits[x>>(4*uint(d))&0xf])
	}
	return b
}

// hexString is b as two hex digits a byte.
func hexString(b []byte) string {
	out := make([]byte, 0, 2*len(b))
	for _, c := range b {
		out = append(out, hexDigits[c>>4], hexDigits[c&0xf])
	}
	return string(out)
}

// String returns "<nil>" for an empty IP, dotted decimal for an IPv4
// address, the RFC 5952 form for another 16-byte IP, and "?" followed
// by the bytes in hex for any other length.
func (ip IP) String() string {
	if len(ip) == 0 {
		return "<nil>"
	}
	if v4 := ip.To4(); v4 != nil {
		b := make([]byte, 0, len("255.255.255.255"))
		for i, c := range v4 {
			if i > 0 {
				b = append(b, '.')
			}
			b = appendDecimalByte(b, c)
		}
		return string(b)
	}
	if len(ip) != IPv6len {
		return "?" + hexString(ip)
	}
	var groups [8]uint16
	for i := range groups {
		groups[i] = uint16(ip[2*i])<<8 | uint16(ip[2*i+1])
	}
	// The zero run to elide: the longest, the first of equal ones, and
	// never a lone zero group.
	gapStart, gapLen := -1, 1
	for i := 0; i < len(groups); {
		if groups[i] != 0 {
			i++
			continue
		}
		j := i
		for j < len(groups) && groups[j] == 0 {
			j++
		}
		if j-i > gapLen {
			gapStart, gapLen = i, j-i
		}
		i = j
	}
	b := make([]byte, 0, len("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"))
	for i := 0; i < len(groups); i++ {
		if i == gapStart {
			b = append(b, ':', ':')
			i += gapLen - 1
			continue
		}
		if i > 0 && i != gapStart+gapLen {
			b = append(b, ':')
		}
		b = appendHexGroup(b, groups[i])
	}
	return string(b)
}

// textOrEmpty is ip's String, or "" for an empty IP (the host part of
// an address record with no IP).
func textOrEmpty(ip IP) string {
	if len(ip) == 0 {
		return ""
	}
	return ip.String()
}

// MarshalText returns String's text, nothing for an empty IP, and an
// *AddrError for a slice of neither length.
func (ip IP) MarshalText() ([]byte, error) {
	switch len(ip) {
	case 0:
		return []byte(""), nil
	case IPv4len, IPv6len:
		return []byte(ip.String()), nil
	}
	return nil, &AddrError{Err: "invalid IP address", Addr: hexString(ip)}
}

// UnmarshalText sets *ip from text in a form ParseIP accepts; empty text
// sets it to nil, and bad text leaves it unchanged with a *ParseError.
func (ip *IP) UnmarshalText(text []byte) error {
	if len(text) == 0 {
		*ip = nil
		return nil
	}
	parsed := ParseIP(string(text))
	if parsed == nil {
		return &ParseError{Type: "IP address", Text: string(text)}
	}
	*ip = parsed
	return nil
}
