// Resolver: the lookups with a context, as methods. They answer from IP
// literals and the local files like the package functions, so the
// fields change nothing and the context is not consulted.
package net

import (
	"context"
	"net/netip"
)

// A Resolver looks up names and services.
type Resolver struct {
	PreferGo     bool                                                             // kept; lookups never leave the local files
	StrictErrors bool                                                             // kept; there are no partial results to be strict about
	Dial         func(ctx context.Context, network, address string) (Conn, error) // kept; never called
}

// DefaultResolver is the Resolver of the package functions.
var DefaultResolver = &Resolver{}

// LookupHost is the package LookupHost.
func (r *Resolver) LookupHost(ctx context.Context, host string) ([]string, error) {
	return LookupHost(host)
}

// LookupIPAddr returns the addresses of host with their zones.
func (r *Resolver) LookupIPAddr(ctx context.Context, host string) ([]IPAddr, error) {
	return lookupIPAddrs(host)
}

// LookupIP returns the addresses of host of a network's family: "ip"
// for all, "ip4" or "ip6" for one ("ip4:icmp" and the like allowed); an
// empty host gives one nil IP, the unspecified address.
func (r *Resolver) LookupIP(ctx context.Context, network, host string) ([]IP, error) {
	family, err := ipNetworkFamily(network)
	if err != nil {
		return nil, err
	}
	addrs, err := resolveInternet(family, host)
	if err != nil {
		return nil, err
	}
	out := make([]IP, 0, len(addrs))
	for _, a := range addrs {
		out = append(out, a.ip.IP)
	}
	return out, nil
}

// LookupNetIP is LookupIP with netip.Addr results; IPs that are not 4 or
// 16 bytes long are left out.
func (r *Resolver) LookupNetIP(ctx context.Context, network, host string) ([]netip.Addr, error) {
	ips, err := r.LookupIP(ctx, network, host)
	if err != nil {
		return nil, err
	}
	out := make([]netip.Addr, 0, len(ips))
	for _, ip := range ips {
		if a, ok := netip.AddrFromSlice(ip); ok {
			out = append(out, a)
		}
	}
	return out, nil
}

// LookupPort is the package LookupPort.
func (r *Resolver) LookupPort(ctx context.Context, network, service string) (int, error) {
	return LookupPort(network, service)
}
