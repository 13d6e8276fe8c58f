// ParseIP and ParseCIDR: dotted-decimal IPv4 (four fields of at most
// 255, no leading zeros) and IPv6 text (hex groups, one "::", an IPv4
// tail as the last part), with the optional zone of the resolvers.
package net

import "strings"

// ParseIP parses an IPv4 address ("192.0.2.1"), an IPv6 address
// ("2001:db8::68") or an IPv4-mapped one ("::ffff:192.0.2.1") into its
// 16-byte form; other text, zones included, gives nil. The first '.' or
// ':' of the text decides the family.
func ParseIP(s string) IP {
	if i := strings.IndexAny(s, ".:"); i >= 0 {
		if s[i] == '.' {
			return parseIPv4(s)
		}
		return parseIPv6(s)
	}
	return nil
}

// parseIPZone is ParseIP that also accepts an IPv6 zone after the last
// '%' ("fe80::1%eth0"), returned apart.
func parseIPZone(s string) (IP, string) {
	i := strings.IndexAny(s, ".:")
	switch {
	case i < 0:
		return nil, ""
	case s[i] == '.':
		return parseIPv4(s), ""
	}
	zone := ""
	if p := strings.LastIndexByte(s, '%'); p > 0 {
		s, zone = s[:p], s[p+1:]
	}
	return parseIPv6(s), zone
}

// parseIPv4 parses exactly four dot-separated decimal fields.
func parseIPv4(s string) IP {
	var out [IPv4len]byte
	fields := 0
	for {
		end := strings.IndexByte(s, '.')
		if end < 0 {
			end = len(s)
		}
		field := s[:end]
		if field == "" || len(field) > 1 && field[0] == '0' || fields == IPv4len {
			return nil
		}
		v := 0
		for _, c := range []byte(field) {
			if c < '0' || c > '9' {
				return nil
			}
			if v = v*10 + int(c-'0'); v > 0xff {
				return nil
			}
		}
		out[fields] = byte(v)
		fields++
		if end == len(s) {
			break
		}
		s = s[end+1:]
	}
	if fields != IPv4len {
		return nil
	}
	return IPv4(out[0], out[1], out[2], out[3])
}

// parseIPv6 parses groups of hex digits (any number of them, as long as
// the value fits 16 bits) separated by ':', at most one "::" standing for
// one or more zero groups, and an IPv4 address as the very last part.
func parseIPv6(s string) IP {
	head, tail, elided := s, "", false
	if i := strings.Index(s, "::"); i >= 0 {
		head, tail, elided = s[:i], s[i+2:], true
	}
	var front, back []byte
	var ok bool
	if elided {
		if front, ok = parseGroups(head, false); !ok {
			return nil
		}
		if back, ok = parseGroups(tail, true); !ok {
			return nil
		}
		if len(front)+len(back) > IPv6len-2 {
			return nil
		}
	} else {
		if front, ok = parseGroups(head, true); !ok || len(front) != IPv6len {
			return nil
		}
	}
	ip := make(IP, IPv6len)
	copy(ip, front)
	copy(ip[IPv6len-len(back):], back)
	return ip
}

// parseGroups parses the ':'-separated groups on one side of "::" (all
// of the text when there is none) into their bytes; an empty side has
// no groups. Only the last group of the text may be an IPv4 address
// (withIPv4). More than 16 bytes' worth fails.
func parseGroups(s string, withIPv4 bool) ([]byte, bool) {
	var out []byte
	if s == "" {
		return out, true
	}
	for {
		end := strings.IndexByte(s, ':')
		last := end < 0
		if last {
			end = len(s)
		}
		group := s[:end]
		if len(out) >= IPv6len {
			return nil, false
		}
		if strings.IndexByte(group, '.') >= 0 {
			v4 := parseIPv4(group)
			if !withIPv4 || !last || v4 == nil {
				return nil, false
			}
			return append(out, v4[12:]...), true
		}
		v, ok := parseHexGroup(group)
		if !ok {
			return nil, false
		}
		out = append(out, byte(v>>8), byte(v))
		if last {
			return out, true
		}
		s = s[end+1:]
	}
}

// parseHexGroup parses one or more hex digits whose value fits 16 bits.
func parseHexGroup(s string) (uint16, bool) {
	if s == "" {
		return 0, false
	}
	v := 0
	for _, c := range []byte(s) {
		d := hexValue(c)
		if d < 0 {
			return 0, false
		}
		if v = v<<4 | d; v > 0xffff {
			return 0, false
		}
	}
	return uint16(v), true
}

func hexValue(c byte) int {
	switch {
	case '0' <= c && c <= '9':
		return int(c - '0')
	case 'a' <= c && c <= 'f':
		return int(c-'a') + 10
	case 'A' <= c && c <= 'F':
		return int(c-'A') + 10
	}
	return -1
}

// ParseCIDR parses an address and prefix length ("192.0.2.1/24",
// "2001:db8::/32") into the address and the network it belongs to (the
// address masked to the prefix). The length is decimal, leading zeros
// allowed, at most 32 for IPv4 and 128 for IPv6.
func ParseCIDR(s string) (IP, *IPNet, error) {
	slash := strings.IndexByte(s, '/')
	if slash < 0 {
		return nil, nil, &ParseError{Type: "CIDR address", Text: s}
	}
	text, lenText := s[:slash], s[slash+1:]
	bits := 8 * IPv4len
	ip := parseIPv4(text)
	if ip == nil {
		bits = 8 * IPv6len
		ip = parseIPv6(text)
	}
	ones, ok := parseDecimal(lenText, bits)
	if ip == nil || !ok {
		return nil, nil, &ParseError{Type: "CIDR address", Text: s}
	}
	mask := CIDRMask(ones, bits)
	return ip, &IPNet{IP: ip.Mask(mask), Mask: mask}, nil
}

// parseDecimal parses one or more decimal digits with a value of at
// most max.
func parseDecimal(s string, max int) (int, bool) {
	if s == "" {
		return 0, false
	}
	v := 0
	for _, c := range []byte(s) {
		if c < '0' || c > '9' {
			return 0, false
		}
		if v = v*10 + int(c-'0'); v > max {
			return 0, false
		}
	}
	return v, true
}
