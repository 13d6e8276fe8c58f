// The Addr interface and the address records of the TCP, UDP, IP and
// Unix networks, with their text forms and conversions to and from
// netip.AddrPort.
package net

import (
	"net/netip"
	"strconv"
)

// An Addr is a network end point: the network's name and the address
// in that network's text form.
type Addr interface {
	Network() string // the network, "tcp", "udp", ...
	String() string  // the address, "192.0.2.1:25", "[2001:db8::1]:80"
}

// A TCPAddr is the address of a TCP end point.
type TCPAddr struct {
	IP   IP     // nil for any address
	Port int    // the port
	Zone string // the IPv6 scoped addressing zone
}

// A UDPAddr is the address of a UDP end point.
type UDPAddr struct {
	IP   IP     // nil for any address
	Port int    // the port
	Zone string // the IPv6 scoped addressing zone
}

// An IPAddr is the address of an IP end point.
type IPAddr struct {
	IP   IP     // the address
	Zone string // the IPv6 scoped addressing zone
}

// A UnixAddr is the address of a Unix domain socket end point.
type UnixAddr struct {
	Name string // the socket's path
	Net  string // "unix", "unixgram" or "unixpacket"
}

// hostPortText is the text of an address with a port: the IP (nothing
// when it is unset) and zone, bracketed when IPv6, then the port.
func hostPortText(ip IP, zone string, port int) string {
	host := textOrEmpty(ip)
	if zone != "" {
		host += "%" + zone
	}
	return JoinHostPort(host, strconv.Itoa(port))
}

// addrPortOf is the netip form of an IP, zone and port; an IP of another
// length than 4 or 16 gives an invalid Addr.
func addrPortOf(ip IP, zone string, port int) netip.AddrPort {
	a, _ := netip.AddrFromSlice(ip)
	return netip.AddrPortFrom(a.WithZone(zone), uint16(port))
}

// Network returns "tcp".
func (a *TCPAddr) Network() string { return "tcp" }

// String returns "host:port" ("[host%zone]:port" for IPv6), "<nil>" for a
// nil address.
func (a *TCPAddr) String() string {
	if a == nil {
		return "<nil>"
	}
	return hostPortText(a.IP, a.Zone, a.Port)
}

// AddrPort returns the address as a netip.AddrPort; the port is cut to 16
// bits.
func (a *TCPAddr) AddrPort() netip.AddrPort {
	if a == nil {
		return netip.AddrPort{}
	}
	return addrPortOf(a.IP, a.Zone, a.Port)
}

// TCPAddrFromAddrPort returns addr as a *TCPAddr; an invalid addr gives
// a nil IP.
func TCPAddrFromAddrPort(addr netip.AddrPort) *TCPAddr {
	return &TCPAddr{IP: addr.Addr().AsSlice(), Zone: addr.Addr().Zone(), Port: int(addr.Port())}
}

// Network returns "udp".
func (a *UDPAddr) Network() string { return "udp" }

// String returns "host:port" ("[host%zone]:port" for IPv6), "<nil>" for a
// nil address.
func (a *UDPAddr) String() string {
	if a == nil {
		return "<nil>"
	}
	return hostPortText(a.IP, a.Zone, a.Port)
}

// AddrPort returns the address as a netip.AddrPort; the port is cut to 16
// bits.
func (a *UDPAddr) AddrPort() netip.AddrPort {
	if a == nil {
		return netip.AddrPort{}
	}
	return addrPortOf(a.IP, a.Zone, a.Port)
}

// UDPAddrFromAddrPort returns addr as a *UDPAddr; an invalid addr gives
// a nil IP.
func UDPAddrFromAddrPort(addr netip.AddrPort) *UDPAddr {
	return &UDPAddr{IP: addr.Addr().AsSlice(), Zone: addr.Addr().Zone(), Port: int(addr.Port())}
}

// Network returns "ip".
func (a *IPAddr) Network() string { return "ip" }

// String returns the IP with "%zone" if any, "<nil>" for a nil address.
func (a *IPAddr) String() string {
	if a == nil {
		return "<nil>"
	}
	if a.Zone != "" {
		return textOrEmpty(a.IP) + "%" + a.Zone
	}
	return textOrEmpty(a.IP)
}

// Network returns the address's network, a.Net.
func (a *UnixAddr) Network() string { return a.Net }

// String returns the path, "<nil>" for a nil address.
func (a *UnixAddr) String() string {
	if a == nil {
		return "<nil>"
	}
	return a.Name
}
