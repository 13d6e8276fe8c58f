// Package net offers Go's address types and their text forms without
// sockets: IP, IPMask, IPNet, HardwareAddr, the host:port helpers, the
// TCP/UDP/IP/Unix address records with their Resolve functions (literal
// addresses and the local hosts and services files; no DNS), and the
// error types. An IP is a 4- or 16-byte slice; every IP this package
// makes is 16 bytes, IPv4 addresses in their IPv4-mapped form.
package net

// Lengths in bytes of the two forms of an IP.
const (
	IPv4len = 4
	IPv6len = 16
)

// An IP is an IP address as a byte slice: 4 bytes for the short IPv4
// form, 16 for IPv6 and for IPv4 written as ::ffff:a.b.c.d.
type IP []byte

// mappedPrefix is the first 12 bytes of an IPv4 address in 16-byte form.
var mappedPrefix = [12]byte{10: 0xff, 11: 0xff}

// IPv4 returns the 16-byte form of the IPv4 address a.b.c.d.
func IPv4(a, b, c, d byte) IP {
	ip := make(IP, IPv6len)
	copy(ip, mappedPrefix[:])
	ip[12], ip[13], ip[14], ip[15] = a, b, c, d
	return ip
}

// Well-known IPv4 addresses.
var (
	IPv4bcast     = IPv4(255, 255, 255, 255) // limited broadcast
	IPv4allsys    = IPv4(224, 0, 0, 1)       // all systems
	IPv4allrouter = IPv4(224, 0, 0, 2)       // all routers
	IPv4zero      = IPv4(0, 0, 0, 0)         // all zeros
)

// Well-known IPv6 addresses.
var (
	IPv6zero                   = make(IP, IPv6len)
	IPv6unspecified            = make(IP, IPv6len)
	IPv6loopback               = IP{15: 1}
	IPv6interfacelocalallnodes = IP{0: 0xff, 1: 0x01, 15: 0x01}
	IPv6linklocalallnodes      = IP{0: 0xff, 1: 0x02, 15: 0x01}
	IPv6linklocalallrouters    = IP{0: 0xff, 1: 0x02, 15: 0x02}
)

// hasMappedPrefix reports whether the 16 bytes b start with ::ffff:.
func hasMappedPrefix(b []byte) bool {
	return string(b[:12]) == string(mappedPrefix[:])
}

// To4 returns the 4-byte form of an IPv4 address (a slice of ip for the
// 16-byte form), or nil when ip is not IPv4.
func (ip IP) To4() IP {
	switch {
	case len(ip) == IPv4len:
		return ip
	case len(ip) == IPv6len && hasMappedPrefix(ip):
		return ip[12:16]
	}
	return nil
}

// To16 returns the 16-byte form of ip (ip itself when it has 16 bytes),
// or nil when ip has neither length.
func (ip IP) To16() IP {
	switch len(ip) {
	case IPv4len:
		return IPv4(ip[0], ip[1], ip[2], ip[3])
	case IPv6len:
		return ip
	}
	return nil
}

// Equal reports whether ip and x are the same address; the 4- and
// 16-byte forms of an IPv4 address are equal. Slices of one length
// compare byte by byte whatever the length.
func (ip IP) Equal(x IP) bool {
	switch {
	case len(ip) == len(x):
		return string(ip) == string(x)
	case len(ip) == IPv4len && len(x) == IPv6len:
		return hasMappedPrefix(x) && string(x[12:]) == string(ip)
	case len(ip) == IPv6len && len(x) == IPv4len:
		return hasMappedPrefix(ip) && string(ip[12:]) == string(x)
	}
	return false
}

// IsUnspecified reports whether ip is 0.0.0.0 or ::.
func (ip IP) IsUnspecified() bool {
	return ip.Equal(IPv4zero) || ip.Equal(IPv6unspecified)
}

// IsLoopback reports whether ip is in 127.0.0.0/8 or is ::1.
func (ip IP) IsLoopback() bool {
	if v4 := ip.To4(); v4 != nil {
		return v4[0] == 127
	}
	return ip.Equal(IPv6loopback)
}

// IsPrivate reports whether ip is in 10/8, 172.16/12, 192.168/16 or
// fc00::/7.
func (ip IP) IsPrivate() bool {
	if v4 := ip.To4(); v4 != nil {
		return v4[0] == 10 || v4[0] == 172 && v4[1]>>4 == 1 || v4[0] == 192 && v4[1] == 168
	}
	return len(ip) == IPv6len && ip[0]>>1 == 0xfc>>1
}

// IsMulticast reports whether ip is in 224.0.0.0/4 or ff00::/8.
func (ip IP) IsMulticast() bool {
	if v4 := ip.To4(); v4 != nil {
		return v4[0]>>4 == 0xe
	}
	return len(ip) == IPv6len && ip[0] == 0xff
}

// IsInterfaceLocalMulticast reports whether ip is an IPv6 multicast
// address of interface-local scope (ffx1::/16).
func (ip IP) IsInterfaceLocalMulticast() bool {
	return len(ip) == IPv6len && ip[0] == 0xff && ip[1]&0xf == 1
}

// IsLinkLocalMulticast reports whether ip is in 224.0.0.0/24 or is an
// IPv6 multicast address of link-local scope (ffx2::/16).
func (ip IP) IsLinkLocalMulticast() bool {
	if v4 := ip.To4(); v4 != nil {
		return v4[0] == 224 && v4[1] == 0 && v4[2] == 0
	}
	return len(ip) == IPv6len && ip[0] == 0xff && ip[1]&0xf == 2
}

// IsLinkLocalUnicast reports whether ip is in 169.254.0.0/16 or
// fe80::/10.
func (ip IP) IsLinkLocalUnicast() bool {
	if v4 := ip.To4(); v4 != nil {
		return v4[0] == 169 && v4[1] == 254
	}
	return len(ip) == IPv6len && ip[0] == 0xfe && ip[1]>>6 == 2
}

// IsGlobalUnicast reports whether ip is a valid address of none of the
// special kinds (broadcast, unspecified, loopback, multicast, link-local
// unicast); private addresses count as global.
func (ip IP) IsGlobalUnicast() bool {
	if len(ip) != IPv4len && len(ip) != IPv6len {
		return false
	}
	return !ip.Equal(IPv4bcast) && !ip.IsUnspecified() && !ip.IsLoopback() && !ip.IsMulticast() && !ip.IsLinkLocalUnicast()
}

// DefaultMask returns the classful mask of an IPv4 address (class A
// below 128, B below 192, C above), or nil when ip is not IPv4.
func (ip IP) DefaultMask() IPMask {
	v4 := ip.To4()
	switch {
	case v4 == nil:
		return nil
	case v4[0] < 0x80:
		return IPv4Mask(0xff, 0, 0, 0)
	case v4[0] < 0xc0:
		return IPv4Mask(0xff, 0xff, 0, 0)
	}
	return IPv4Mask(0xff, 0xff, 0xff, 0)
}

// Mask returns ip with every bit outside mask cleared, or nil when their
// lengths disagree. A 16-byte mask whose first 12 bytes are all ones
// applies to a 4-byte IP, and a 4-byte mask to an IPv4 address in
// 16-byte form (the result then has 4 bytes).
func (ip IP) Mask(mask IPMask) IP {
	if len(ip) == IPv4len && len(mask) == IPv6len && allOnes(mask[:12]) {
		mask = mask[12:]
	}
	if len(ip) == IPv6len && len(mask) == IPv4len && hasMappedPrefix(ip) {
		ip = ip[12:]
	}
	if len(ip) != len(mask) {
		return nil
	}
	out := make(IP, len(ip))
	for i := range ip {
		out[i] = ip[i] & mask[i]
	}
	return out
}

func allOnes(b []byte) bool {
	for _, c := range b {
		if c != 0xff {
			return false
		}
	}
	return true
}
