// The resolvers: ResolveTCPAddr, ResolveUDPAddr, ResolveIPAddr,
// ResolveUnixAddr, LookupHost, LookupIP and LookupPort. Hosts are IP
// literals or names in /etc/hosts, ports numbers or names in
// /etc/services; nothing is asked of DNS, so any other name fails with
// the *DNSError "lookup NAME: no such host".
package net

import "strings"

// ResolveTCPAddr parses "host:port" for network "tcp", "tcp4" or "tcp6"
// ("" means "tcp"). A name with several addresses gives one: the first
// IPv4 one, or the first IPv6 one when the address is bracketed; the "4"
// and "6" networks take only addresses of their family.
func ResolveTCPAddr(network, address string) (*TCPAddr, error) {
	switch network {
	case "tcp", "tcp4", "tcp6":
	case "":
		network = "tcp"
	default:
		return nil, UnknownNetworkError(network)
	}
	addrs, err := resolveInternet(network, address)
	if err != nil {
		return nil, err
	}
	a := pickAddr(addrs, network, address)
	return &TCPAddr{IP: a.ip.IP, Port: a.port, Zone: a.ip.Zone}, nil
}

// ResolveUDPAddr is ResolveTCPAddr for "udp", "udp4" and "udp6".
func ResolveUDPAddr(network, address string) (*UDPAddr, error) {
	switch network {
	case "udp", "udp4", "udp6":
	case "":
		network = "udp"
	default:
		return nil, UnknownNetworkError(network)
	}
	addrs, err := resolveInternet(network, address)
	if err != nil {
		return nil, err
	}
	a := pickAddr(addrs, network, address)
	return &UDPAddr{IP: a.ip.IP, Port: a.port, Zone: a.ip.Zone}, nil
}

// ResolveIPAddr resolves a host (no port) for network "ip", "ip4" or
// "ip6", optionally followed by ":protocol" as a number or a name
// ("ip4:icmp"); "" means "ip".
func ResolveIPAddr(network, address string) (*IPAddr, error) {
	if network == "" {
		network = "ip"
	}
	family, err := ipNetworkFamily(network)
	if err != nil {
		return nil, err
	}
	addrs, err := resolveInternet(family, address)
	if err != nil {
		return nil, err
	}
	a := pickAddr(addrs, network, address)
	return &IPAddr{IP: a.ip.IP, Zone: a.ip.Zone}, nil
}

// ResolveUnixAddr returns the address of a socket path for "unix",
// "unixgram" or "unixpacket".
func ResolveUnixAddr(network, address string) (*UnixAddr, error) {
	switch network {
	case "unix", "unixgram", "unixpacket":
		return &UnixAddr{Name: address, Net: network}, nil
	}
	return nil, UnknownNetworkError(network)
}

// ipNetworkFamily returns "ip", "ip4" or "ip6" for an IP network name
// with an optional ":protocol" (checked, then dropped).
func ipNetworkFamily(network string) (string, error) {
	colon := -1
	for i := len(network) - 1; i >= 0; i-- {
		if network[i] == ':' {
			colon = i
			break
		}
	}
	family := network
	if colon >= 0 {
		family = network[:colon]
	}
	switch family {
	case "ip", "ip4", "ip6":
	default:
		return "", UnknownNetworkError(network)
	}
	if colon >= 0 {
		proto := network[colon+1:]
		if _, ok := parseDecimal(proto, 0xffffff-1); !ok {
			if _, err := protocolNumber(proto); err != nil {
				return "", err
			}
		}
	}
	return family, nil
}

// endpoint is one resolved address with its port.
type endpoint struct {
	ip   IPAddr
	port int
}

// resolveInternet resolves "host:port" (TCP and UDP networks) or "host"
// (IP networks) to its candidate end points, at least one on success.
// An empty host is the unspecified address with a nil IP.
func resolveInternet(network, address string) ([]endpoint, error) {
	host, port := address, 0
	switch network {
	case "tcp", "tcp4", "tcp6", "udp", "udp4", "udp6":
		if address != "" {
			var portText string
			var err error
			if host, portText, err = SplitHostPort(address); err != nil {
				return nil, err
			}
			if port, err = LookupPort(network, portText); err != nil {
				return nil, err
			}
		}
	}
	if host == "" {
		return []endpoint{{port: port}}, nil
	}
	ips, err := lookupIPAddrs(host)
	if err != nil {
		return nil, err
	}
	// "::" alone also stands for 0.0.0.0, for systems that cannot reach
	// the one through the other.
	if len(ips) == 1 && ips[0].IP.Equal(IPv6unspecified) {
		ips = append(ips, IPAddr{IP: IPv4zero})
	}
	var out []endpoint
	for _, ip := range ips {
		is4 := ip.IP.To4() != nil
		switch network[len(network)-1] {
		case '4':
			if !is4 {
				continue
			}
		case '6':
			if is4 || len(ip.IP) != IPv6len {
				continue
			}
		}
		out = append(out, endpoint{ip: ip, port: port})
	}
	if len(out) == 0 {
		return nil, &AddrError{Err: errNoSuitableAddress.Error(), Addr: host}
	}
	return out, nil
}

// pickAddr chooses among the candidates: the first not IPv4 when the
// address looks like an IPv6 literal (a ':' in an "ip" host, a '[' in a
// "tcp" or "udp" address), else the first IPv4; the first of all when
// none fits.
func pickAddr(addrs []endpoint, network, address string) endpoint {
	want6 := false
	switch network {
	case "ip":
		want6 = strings.IndexByte(address, ':') >= 0
	case "tcp", "udp":
		want6 = strings.IndexByte(address, '[') >= 0
	}
	for _, a := range addrs {
		if (a.ip.IP.To4() == nil) == want6 {
			return a
		}
	}
	return addrs[0]
}

// lookupIPAddrs returns the addresses of an IP literal (with its zone)
// or of a name in /etc/hosts.
func lookupIPAddrs(host string) ([]IPAddr, error) {
	if host == "" {
		return nil, &DNSError{Err: errNoSuchHost.Error(), Name: host, IsNotFound: true}
	}
	if ip, zone := parseIPZone(host); ip != nil {
		return []IPAddr{{IP: ip, Zone: zone}}, nil
	}
	if addrs := hostsFileAddrs(host); len(addrs) > 0 {
		return addrs, nil
	}
	return nil, &DNSError{Err: errNoSuchHost.Error(), Name: host, IsNotFound: true}
}

// LookupHost returns the addresses of host as text: host itself when it
// is an IP literal, else the addresses /etc/hosts gives it.
func LookupHost(host string) ([]string, error) {
	if ip, _ := parseIPZone(host); ip != nil && host != "" {
		return []string{host}, nil
	}
	addrs, err := lookupIPAddrs(host)
	if err != nil {
		return nil, err
	}
	out := make([]string, len(addrs))
	for i, a := range addrs {
		out[i] = (&IPAddr{IP: a.IP, Zone: a.Zone}).String()
	}
	return out, nil
}

// LookupIP returns the addresses of host: the IP itself for a literal,
// else those /etc/hosts gives it, in the file's order.
func LookupIP(host string) ([]IP, error) {
	addrs, err := lookupIPAddrs(host)
	if err != nil {
		return nil, err
	}
	out := make([]IP, len(addrs))
	for i, a := range addrs {
		out[i] = a.IP
	}
	return out, nil
}

// LookupPort returns the port of a service on a network: a decimal
// number (with an optional sign; "" is 0) or a name from /etc/services,
// which needs a TCP or UDP network ("" looks in "ip", where there are
// none). Ports outside 0..65535 are errors.
func LookupPort(network, service string) (int, error) {
	port, isNumber := parsePortNumber(service)
	if !isNumber {
		switch network {
		case "tcp", "tcp4", "tcp6", "udp", "udp4", "udp6":
		case "":
			network = "ip"
		default:
			return 0, &AddrError{Err: "unknown network", Addr: network}
		}
		var err error
		if port, err = servicePort(network, service); err != nil {
			return 0, err
		}
	}
	if port < 0 || port > 0xffff {
		return 0, &AddrError{Err: "invalid port", Addr: service}
	}
	return port, nil
}

// parsePortNumber parses an optionally signed decimal number, saturating
// far outside the port range; isNumber is false for text with other
// characters. The sign alone and "" read as 0.
func parsePortNumber(s string) (port int, isNumber bool) {
	negative := false
	if s != "" && (s[0] == '+' || s[0] == '-') {
		negative, s = s[0] == '-', s[1:]
	}
	const limit = 1 << 30
	n := 0
	for _, c := range []byte(s) {
		if c < '0' || c > '9' {
			return 0, false
		}
		if n < limit {
			n = n*10 + int(c-'0')
		}
	}
	if negative {
		return -n, true
	}
	return n, true
}
