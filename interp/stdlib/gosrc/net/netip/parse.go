// ParseAddr: dotted-decimal IPv4 (four fields, no leading zeros) and
// IPv6 text with "::", an optional embedded IPv4 tail and a zone.
package netip

import "strconv"

// parseAddrError says why and where ParseAddr failed.
type parseAddrError struct {
	in  string // the text given to ParseAddr
	msg string // what is wrong
	at  string // the rest of the text from where it went wrong, if known
}

func (e parseAddrError) Error() string {
	s := "ParseAddr(" + strconv.Quote(e.in) + "): " + e.msg
	if e.at != "" {
		s += " (at " + strconv.Quote(e.at) + ")"
	}
	return s
}

// ParseAddr parses an IPv4 or IPv6 address: "192.0.2.1", "2001:db8::1",
// "::ffff:192.0.2.1", "fe80::1%eth0".
func ParseAddr(s string) (Addr, error) {
	for i := 0; i < len(s); i++ {
		switch s[i] {
		case '.':
			return parse4(s)
		case ':':
			return parse6(s)
		case '%':
			return Addr{}, parseAddrError{in: s, msg: "missing IPv6 address"}
		}
	}
	return Addr{}, parseAddrError{in: s, msg: "unable to parse IP"}
}

// MustParseAddr is ParseAddr that panics on an error.
func MustParseAddr(s string) Addr {
	ip, err := ParseAddr(s)
	if err != nil {
		panic(err)
	}
	return ip
}

func parse4(s string) (Addr, error) {
	var fields [4]byte
	field, val, digits := 0, 0, 0
	for i := 0; i < len(s); i++ {
		c := s[i]
		switch {
		case '0' <= c && c <= '9':
			if digits == 1 && val == 0 {
				return Addr{}, parseAddrError{in: s, msg: "IPv4 field has octet with leading zero"}
			}
			val = val*10 + int(c-'0')
			digits++
			if val > 255 {
				return Addr{}, parseAddrError{in: s, msg: "IPv4 field has value >255"}
			}
		case c == '.':
			if i == 0 || i == len(s)-1 || s[i-1] == '.' {
				return Addr{}, parseAddrError{in: s, msg: "IPv4 field must have at least one digit", at: s[i:]}
			}
			if field == 3 {
				return Addr{}, parseAddrError{in: s, msg: "IPv4 address too long"}
			}
			fields[field] = byte(val)
			field++
			val, digits = 0, 0
		default:
			return Addr{}, parseAddrError{in: s, msg: "unexpected character", at: s[i:]}
		}
	}
	if field < 3 {
		return Addr{}, parseAddrError{in: s, msg: "IPv4 address too short"}
	}
	fields[3] = byte(val)
	return AddrFrom4(fields), nil
}

func hexValue(c byte) (uint32, bool) {
	switch {
	case '0' <= c && c <= '9':
		return uint32(c - '0'), true
	case 'a' <= c && c <= 'f':
		return uint32(c-'a') + 10, true
	case 'A' <= c && c <= 'F':
		return uint32(c-'A') + 10, true
	}
	return 0, false
}

func parse6(in string) (Addr, error) {
	s, zone := in, ""
	for i := 0; i < len(s); i++ {
		if s[i] == '%' {
			s, zone = s[:i], s[i+1:]
			if zone == "" {
				return Addr{}, parseAddrError{in: in, msg: "zone must be a non-empty string"}
			}
			break
		}
	}
	fail := func(msg, at string) (Addr, error) { return Addr{}, parseAddrError{in: in, msg: msg, at: at} }

	var ip [16]byte
	gap := -1 // where "::" stands, as a byte index into ip
	if len(s) >= 2 && s[0] == ':' && s[1] == ':' {
		gap = 0
		s = s[2:]
		if s == "" {
			return IPv6Unspecified().WithZone(zone), nil
		}
	}
	n := 0 // bytes of ip filled
	for n < 16 {
		var acc uint32
		k := 0
		for ; k < len(s); k++ {
			d, ok := hexValue(s[k])
			if !ok {
				break
			}
			acc = acc<<4 + d
			if acc > 0xffff {
				return fail("IPv6 field has value >=2^16", s)
			}
		}
		if k == 0 {
			return fail("each colon-separated field must have at least one digit", s)
		}
		if k < len(s) && s[k] == '.' {
			// The group was the start of an IPv4 tail.
			if gap < 0 && n != 12 {
				return fail("embedded IPv4 address must replace the final 2 fields of the address", s)
			}
			if n+4 > 16 {
				return fail("too many hex fields to fit an embedded IPv4 at the end of the address", s)
			}
			v4, err := parse4(s)
			if err != nil {
				return fail(err.Error(), s)
			}
			a := v4.As4()
			copy(ip[n:], a[:])
			n += 4
			s = ""
			break
		}
		ip[n], ip[n+1] = byte(acc>>8), byte(acc)
		n += 2
		s = s[k:]
		if s == "" {
			break
		}
		if s[0] != ':' {
			return fail("unexpected character, want colon", s)
		}
		if len(s) == 1 {
			return fail("colon must be followed by more characters", s)
		}
		s = s[1:]
		if s[0] == ':' {
			if gap >= 0 {
				return fail("multiple :: in address", s)
			}
			gap = n
			s = s[1:]
			if s == "" {
				break
			}
		}
	}
	if s != "" {
		return fail("trailing garbage after address", s)
	}
	if n < 16 {
		if gap < 0 {
			return fail("address string too short", "")
		}
		// Move the groups after "::" to the end; zeros fill the gap.
		shift := 16 - n
		copy(ip[gap+shift:], ip[gap:n])
		for j := gap; j < gap+shift; j++ {
			ip[j] = 0
		}
	} else if gap >= 0 {
		return fail("the :: must expand to at least one field of zeros", "")
	}
	return AddrFrom16(ip).WithZone(zone), nil
}
