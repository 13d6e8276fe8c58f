// HardwareAddr and ParseMAC: link-layer addresses of 6, 8 or 20 bytes in
// the three IEEE 802 notations.
package net

// A HardwareAddr is a physical (link-layer) address.
type HardwareAddr []byte

// String returns the bytes in lower-case hex separated by ':', "" when
// empty.
func (a HardwareAddr) String() string {
	if len(a) == 0 {
		return ""
	}
	b := make([]byte, 0, 3*len(a)-1)
	for i, c := range a {
		if i > 0 {
			b = append(b, ':')
		}
		b = append(b, hexDigits[c>>4], hexDigits[c&0xf])
	}
	return string(b)
}

// ParseMAC parses a MAC-48, EUI-48, EUI-64 or 20-byte InfiniBand address
// written as pairs of hex digits separated by ':' or '-'
// ("00:00:5e:00:53:01", "00-00-5e-00-53-01") or as groups of four hex
// digits separated by '.' ("0000.5e00.5301"). The separator must be the
// same throughout.
func ParseMAC(s string) (HardwareAddr, error) {
	if hw := parseMAC(s); hw != nil {
		return hw, nil
	}
	return nil, &AddrError{Err: "invalid MAC address", Addr: s}
}

// parseMAC returns nil for text in none of the notations.
func parseMAC(s string) HardwareAddr {
	if len(s) < 14 {
		return nil
	}
	// digitsPerGroup hex digits, then the separator, for every group but
	// the last.
	digitsPerGroup, sep := 2, s[2]
	if sep != ':' && sep != '-' {
		digitsPerGroup, sep = 4, s[4]
		if sep != '.' {
			return nil
		}
	}
	stride := digitsPerGroup + 1
	if (len(s)+1)%stride != 0 {
		return nil
	}
	n := (len(s) + 1) / stride * digitsPerGroup / 2
	if n != 6 && n != 8 && n != 20 {
		return nil
	}
	hw := make(HardwareAddr, 0, n)
	for at := 0; at < len(s); at += stride {
		if end := at + digitsPerGroup; end < len(s) && s[end] != sep {
			return nil
		}
		for k := at; k < at+digitsPerGroup; k += 2 {
			hi, lo := hexValue(s[k]), hexValue(s[k+1])
			if hi < 0 || lo < 0 {
				return nil
			}
			hw = append(hw, byte(hi<<4|lo))
		}
	}
	return hw
}
