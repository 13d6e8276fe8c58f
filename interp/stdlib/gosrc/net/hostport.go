// SplitHostPort and JoinHostPort: "host:port" with the host in brackets
// when it has colons ("[::1]:80", "[fe80::1%eth0]:80").
package net

import "strings"

// SplitHostPort splits "host:port", "host%zone:port", "[host]:port" or
// "[host%zone]:port" into the host (with its zone) and the port. The
// port is whatever follows the last ':'; an unbracketed host may have
// no ':', a bracketed one must be followed directly by that last ':'.
func SplitHostPort(hostport string) (host, port string, err error) {
	fail := func(why string) (string, string, error) {
		return "", "", &AddrError{Err: why, Addr: hostport}
	}
	colon := strings.LastIndexByte(hostport, ':')
	if colon < 0 {
		return fail("missing port in address")
	}
	// Brackets may appear only around the host, so none before
	// openAfter ('[') or closeAfter (']') count as misplaced.
	openAfter, closeAfter := 0, 0
	if hostport[0] == '[' {
		closing := strings.IndexByte(hostport, ']')
		switch {
		case closing < 0:
			return fail("missing ']' in address")
		case closing+1 == colon:
		case closing+1 < len(hostport) && hostport[closing+1] == ':':
			return fail("too many colons in address")
		default:
			return fail("missing port in address")
		}
		host = hostport[1:closing]
		openAfter, closeAfter = 1, closing+1
	} else {
		host = hostport[:colon]
		if strings.IndexByte(host, ':') >= 0 {
			return fail("too many colons in address")
		}
	}
	if strings.IndexByte(hostport[openAfter:], '[') >= 0 {
		return fail("unexpected '[' in address")
	}
	if strings.IndexByte(hostport[closeAfter:], ']') >= 0 {
		return fail("unexpected ']' in address")
	}
	return host, hostport[colon+1:], nil
}

// JoinHostPort returns "host:port", or "[host]:port" when host has a ':'
// (an IPv6 literal).
func JoinHostPort(host, port string) string {
	if strings.IndexByte(host, ':') >= 0 {
		return "[" + host + "]:" + port
	}
	return host + ":" + port
}
