// AddrPort: an address and a port, written "1.2.3.4:80" or "[::1]:80".
package netip

import (
	"errors"
	"strconv"
	"strings"
)

// An AddrPort is an IP address and a port number.
type AddrPort struct {
	ip   Addr
	port uint16
}

// AddrPortFrom returns the AddrPort of ip and port.
func AddrPortFrom(ip Addr, port uint16) AddrPort { return AddrPort{ip: ip, port: port} }

// Addr returns p's address.
func (p AddrPort) Addr() Addr { return p.ip }

// Port returns p's port.
func (p AddrPort) Port() uint16 { return p.port }

// IsValid reports whether p's address is valid (any port is).
func (p AddrPort) IsValid() bool { return p.ip.IsValid() }

// ParseAddrPort parses "ip:port", an IPv6 address in square brackets.
func ParseAddrPort(s string) (AddrPort, error) {
	i := strings.LastIndexByte(s, ':')
	if i < 0 {
		return AddrPort{}, errors.New("not an ip:port")
	}
	host, port := s[:i], s[i+1:]
	if host == "" {
		return AddrPort{}, errors.New("no IP")
	}
	if port == "" {
		return AddrPort{}, errors.New("no port")
	}
	bracketed := host[0] == '['
	if bracketed {
		if len(host) < 2 || host[len(host)-1] != ']' {
			return AddrPort{}, errors.New("missing ]")
		}
		host = host[1 : len(host)-1]
	}
	n, err := strconv.ParseUint(port, 10, 16)
	if err != nil {
		return AddrPort{}, errors.New("invalid port " + strconv.Quote(port) + " parsing " + strconv.Quote(s))
	}
	ip, err := ParseAddr(host)
	if err != nil {
		return AddrPort{}, err
	}
	switch {
	case bracketed && ip.Is4():
		return AddrPort{}, errors.New("invalid ip:port " + strconv.Quote(s) + ", square brackets can only be used with IPv6 addresses")
	case !bracketed && ip.Is6():
		return AddrPort{}, errors.New("invalid ip:port " + strconv.Quote(s) + ", IPv6 addresses must be surrounded by square brackets")
	}
	return AddrPort{ip: ip, port: uint16(n)}, nil
}

// MustParseAddrPort is ParseAddrPort that panics on an error.
func MustParseAddrPort(s string) AddrPort {
	p, err := ParseAddrPort(s)
	if err != nil {
		panic(err)
	}
	return p
}

// AppendTo appends p's text form to b; an invalid p appends only the
// ":port" part.
func (p AddrPort) AppendTo(b []byte) []byte {
	switch p.ip.kind {
	case kindInvalid:
		return b
	case kind4:
		b = p.ip.append4(b)
	default:
		b = append(b, '[')
		b = p.ip.appendText(b)
		b = append(b, ']')
	}
	b = append(b, ':')
	return strconv.AppendUint(b, uint64(p.port), 10)
}

// String returns p's text form, "invalid AddrPort" if p is invalid.
func (p AddrPort) String() string {
	if p.ip.kind == kindInvalid {
		return "invalid AddrPort"
	}
	return string(p.AppendTo(nil))
}

// MarshalText returns p's text form ("" if p is invalid).
func (p AddrPort) MarshalText() ([]byte, error) { return p.AppendTo(make([]byte, 0, 32)), nil }

// UnmarshalText parses text as ParseAddrPort does; "" gives the zero
// AddrPort.
func (p *AddrPort) UnmarshalText(text []byte) error {
	if len(text) == 0 {
		*p = AddrPort{}
		return nil
	}
	var err error
	*p, err = ParseAddrPort(string(text))
	return err
}

// MarshalBinary returns the address's binary form and the port,
// little-endian.
func (p AddrPort) MarshalBinary() ([]byte, error) {
	return append(p.ip.appendBinary(nil), byte(p.port), byte(p.port>>8)), nil
}

// UnmarshalBinary sets p from its binary form.
func (p *AddrPort) UnmarshalBinary(b []byte) error {
	if len(b) < 2 {
		return errors.New("unexpected slice size")
	}
	var ip Addr
	if err := ip.UnmarshalBinary(b[:len(b)-2]); err != nil {
		return err
	}
	*p = AddrPortFrom(ip, uint16(b[len(b)-2])|uint16(b[len(b)-1])<<8)
	return nil
}
