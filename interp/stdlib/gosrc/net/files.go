// The local name databases the resolvers consult instead of DNS:
// /etc/hosts (read at each lookup), /etc/services and /etc/protocols
// (read once, over a few built-in entries). Lines are whitespace-
// separated fields with '#' comments.
package net

import (
	"os"
	"strings"
	"sync"
)

// fileRecords returns the fields of each line of the file at path that
// has at least two, nothing when the file cannot be read.
func fileRecords(path string) [][]string {
	data, err := os.ReadFile(path)
	if err != nil {
		return nil
	}
	var out [][]string
	for _, line := range strings.Split(string(data), "\n") {
		if i := strings.IndexByte(line, '#'); i >= 0 {
			line = line[:i]
		}
		f := strings.FieldsFunc(line, func(r rune) bool { return r == ' ' || r == '\t' || r == '\r' || r == '\n' })
		if len(f) >= 2 {
			out = append(out, f)
		}
	}
	return out
}

// hostKey is the form names are compared in: ASCII lower case, with a
// final '.' added to names that have a dot.
func hostKey(name string) string {
	name = lowerASCII(name)
	if strings.IndexByte(name, '.') >= 0 && !strings.HasSuffix(name, ".") {
		name += "."
	}
	return name
}

func lowerASCII(s string) string {
	b := []byte(s)
	for i, c := range b {
		if 'A' <= c && c <= 'Z' {
			b[i] = c + 'a' - 'A'
		}
	}
	return string(b)
}

// hostsFileAddrs returns the addresses /etc/hosts gives host, in the
// file's order; lines whose first field is no IP literal are skipped.
func hostsFileAddrs(host string) []IPAddr {
	key := hostKey(host)
	var out []IPAddr
	for _, f := range fileRecords("/etc/hosts") {
		ip, zone := parseIPv4(f[0]), ""
		if ip == nil {
			if p := strings.LastIndexByte(f[0], '%'); p > 0 {
				ip, zone = parseIPv6(f[0][:p]), f[0][p+1:]
			} else {
				ip = parseIPv6(f[0])
			}
		}
		if ip == nil {
			continue
		}
		for _, name := range f[1:] {
			if hostKey(name) == key {
				out = append(out, IPAddr{IP: ip, Zone: zone})
			}
		}
	}
	return out
}

// Longest service and protocol names looked up; longer ones are unknown.
const maxNameLen = len("mobility-header") + 10

var (
	servicesOnce sync.Once
	// services maps "tcp", "udp", ... to service names and their ports;
	// /etc/services adds to and overrides the built-in entries.
	services = map[string]map[string]int{
		"udp": {"domain": 53},
		"tcp": {"ftp": 21, "ftps": 990, "gopher": 70, "http": 80, "https": 443, "imap2": 143, "imap3": 220,
			"imaps": 993, "pop3": 110, "pop3s": 995, "smtp": 25, "ssh": 22, "telnet": 23},
	}

	protocolsOnce sync.Once
	// protocols maps IP protocol names to numbers; /etc/protocols adds
	// names not yet known.
	protocols = map[string]int{"icmp": 1, "igmp": 2, "tcp": 6, "udp": 17, "ipv6-icmp": 58}
)

// readServices adds the lines of /etc/services ("http 80/tcp www"): the
// name and every alias get the port on that network.
func readServices() {
	for _, f := range fileRecords("/etc/services") {
		slash := strings.IndexByte(f[1], '/')
		if slash < 0 {
			continue
		}
		port, ok := parseDecimal(f[1][:slash], 0xffffff-1)
		if !ok || port <= 0 {
			continue
		}
		m := services[f[1][slash+1:]]
		if m == nil {
			m = map[string]int{}
			services[f[1][slash+1:]] = m
		}
		m[f[0]] = port
		for _, alias := range f[2:] {
			m[alias] = port
		}
	}
}

// servicePort looks a service name up for a network ("tcp4" and "tcp6"
// use "tcp"'s names), ignoring ASCII case.
func servicePort(network, service string) (int, error) {
	servicesOnce.Do(readServices)
	switch network {
	case "tcp4", "tcp6":
		network = "tcp"
	case "udp4", "udp6":
		network = "udp"
	}
	if port, ok := services[network][lowerASCII(service)]; ok && len(service) <= maxNameLen {
		return port, nil
	}
	return 0, &AddrError{Err: "unknown port", Addr: network + "/" + service}
}

// readProtocols adds the lines of /etc/protocols ("tcp 6 TCP").
func readProtocols() {
	for _, f := range fileRecords("/etc/protocols") {
		number, ok := leadingDecimal(f[1])
		if !ok {
			continue
		}
		for i, name := range f {
			if _, known := protocols[name]; i != 1 && !known {
				protocols[name] = number
			}
		}
	}
}

// protocolNumber looks an IP protocol name up, ignoring ASCII case.
func protocolNumber(name string) (int, error) {
	protocolsOnce.Do(readProtocols)
	if number, ok := protocols[lowerASCII(name)]; ok && len(name) <= maxNameLen {
		return number, nil
	}
	return 0, &AddrError{Err: "unknown IP protocol specified", Addr: name}
}

// leadingDecimal parses the decimal digits s starts with, failing when
// there are none or their value is too large to be a number here.
func leadingDecimal(s string) (int, bool) {
	end := 0
	for end < len(s) && '0' <= s[end] && s[end] <= '9' {
		end++
	}
	return parseDecimal(s[:end], 0xffffff-1)
}
