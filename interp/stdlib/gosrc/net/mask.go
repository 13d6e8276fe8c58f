// IPMask and IPNet: masks as byte slices of an address's length, and a
// network as an address with its mask. A canonical mask is ones followed
// by zeros; non-canonical ones are kept and printed in hex.
package net

import "strconv"

// An IPMask is a bit mask over an IP of the same length.
type IPMask []byte

// IPv4Mask returns the 4-byte mask a.b.c.d.
func IPv4Mask(a, b, c, d byte) IPMask {
	return IPMask{a, b, c, d}
}

// CIDRMask returns the mask of bits bits (32 or 128) whose first ones
// bits are set, or nil for other sizes or a count outside 0..bits.
func CIDRMask(ones, bits int) IPMask {
	if bits != 8*IPv4len && bits != 8*IPv6len || ones < 0 || ones > bits {
		return nil
	}
	m := make(IPMask, bits/8)
	for i := range m {
		switch {
		case ones >= 8:
			m[i] = 0xff
			ones -= 8
		case ones > 0:
			m[i] = byte(0xff) << uint(8-ones)
			ones = 0
		}
	}
	return m
}

// prefixLength returns the number of leading one bits of a canonical
// mask, or -1 when a one follows a zero.
func prefixLength(m IPMask) int {
	ones := 0
	zeroSeen := false
	for _, b := range m {
		for bit := 7; bit >= 0; bit-- {
			set := b>>uint(bit)&1 == 1
			switch {
			case set && zeroSeen:
				return -1
			case set:
				ones++
			default:
				zeroSeen = true
			}
		}
	}
	return ones
}

// Size returns the number of leading ones and the mask's length in bits,
// or 0, 0 for a mask that is not ones followed by zeros.
func (m IPMask) Size() (ones, bits int) {
	ones = prefixLength(m)
	if ones < 0 {
		return 0, 0
	}
	return ones, 8 * len(m)
}

// String returns the mask in hex without punctuation, "<nil>" when empty.
func (m IPMask) String() string {
	if len(m) == 0 {
		return "<nil>"
	}
	return hexString(m)
}

// An IPNet is an IP network: a network number and its mask.
type IPNet struct {
	IP   IP     // network number
	Mask IPMask // network mask
}

// netAndMask returns n's address (4 bytes for IPv4) and a mask of the
// same length, or nil, nil when they do not fit together: a 16-byte
// mask is cut to its last 4 bytes for an IPv4 network, a 4-byte mask
// needs an IPv4 network, and other lengths fail.
func netAndMask(n *IPNet) (IP, IPMask) {
	ip := n.IP.To4()
	if ip == nil {
		if ip = n.IP; len(ip) != IPv6len {
			return nil, nil
		}
	}
	m := n.Mask
	switch {
	case len(m) == IPv4len && len(ip) != IPv4len:
		return nil, nil
	case len(m) == IPv6len && len(ip) == IPv4len:
		m = m[12:]
	case len(m) != IPv4len && len(m) != IPv6len:
		return nil, nil
	}
	return ip, m
}

// Contains reports whether ip is in the network; an IPv4 address in
// either form matches an IPv4 network only.
func (n *IPNet) Contains(ip IP) bool {
	network, m := netAndMask(n)
	if v4 := ip.To4(); v4 != nil {
		ip = v4
	}
	if len(ip) != len(network) {
		return false
	}
	for i := range ip {
		if ip[i]&m[i] != network[i]&m[i] {
			return false
		}
	}
	return true
}

// Network returns "ip+net".
func (n *IPNet) Network() string { return "ip+net" }

// String returns the network in CIDR notation ("192.0.2.0/24"), with the
// mask in hex after the slash when it is not canonical
// ("198.51.100.0/c000ff00"), and "<nil>" for a nil or malformed network.
// The address is printed as stored, not masked.
func (n *IPNet) String() string {
	if n == nil {
		return "<nil>"
	}
	ip, m := netAndMask(n)
	if ip == nil {
		return "<nil>"
	}
	if ones := prefixLength(m); ones >= 0 {
		return ip.String() + "/" + strconv.Itoa(ones)
	}
	return ip.String() + "/" + m.String()
}
