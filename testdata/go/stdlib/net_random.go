// Package net on 20000 generated texts and byte slices: parsing,
// printing, masks, networks, host:port splitting, MAC addresses and the
// resolvers for literal hosts. Each area's results are hashed, so the
// output is one digest per area; to find a difference, print the lines
// instead of hashing them and compare with Go's.
package main

import (
	"fmt"
	"hash/fnv"
	"net"
	"strings"
)

// Inputs come from a xorshift generator so that every implementation of
// math/rand sees the same ones.
var state uint64 = 88172645463325252

func next(n int) int {
	state ^= state << 13
	state ^= state >> 7
	state ^= state << 17
	return int(state % uint64(n))
}

var pieces = []string{"0", "1", "9", "00", "255", "256", "01", "ff", "FFFF", "Ab", "10000", "00001", "fe80", "ffff", "::", ":",
	".", "%", "%eth0", "1.2.3.4", "::ffff:", "1:2:3:4:5:6:", "a", "g", "/", "/24", "/0", "/024", "/33", "/129", "127", "192.168",
	"2001:db8", "0.0.0.0", "10.", "172.16.", "169.254.", "224.0.0.", "ff02::", "fc00::", "-", "[", "]", ":80", "0000.", "5e"}

func text() string {
	var b strings.Builder
	for n := next(10); n >= 0; n-- {
		b.WriteString(pieces[next(len(pieces))])
	}
	return b.String()
}

// address writes a likely-valid address: dotted IPv4, eight hex groups
// (many zero) with a run of them sometimes written "::", or either with
// an IPv4 tail; then sometimes spoils it.
func address() string {
	v4 := fmt.Sprintf("%d.%d.%d.%d", next(256), next(3), next(256), next(256))
	groups := make([]string, 8)
	for i := range groups {
		switch next(3) {
		case 0:
			groups[i] = "0"
		case 1:
			groups[i] = fmt.Sprintf("%x", next(0x10000))
		default:
			groups[i] = fmt.Sprintf("%X", next(0x100))
		}
	}
	var s string
	switch next(4) {
	case 0:
		s = v4
	case 1:
		s = "::ffff:" + v4
	case 2:
		i := next(8)
		j := i + next(8-i) + 1
		s = strings.Join(groups[:i], ":") + "::" + strings.Join(groups[j:], ":")
	default:
		s = strings.Join(groups, ":")
	}
	switch next(6) {
	case 0:
		i := next(len(s))
		s = s[:i] + s[i+1:]
	case 1:
		s += "%lo"
	case 2:
		s = s + "/" + fmt.Sprint(next(140))
	}
	return s
}

type digest struct {
	name  string
	lines int
	sum   interface {
		Write([]byte) (int, error)
		Sum64() uint64
	}
}

func (d *digest) add(a ...interface{}) {
	d.lines++
	fmt.Fprintln(d.sum, a...)
}

func main() {
	areas := map[string]*digest{}
	var order []string
	area := func(name string) *digest {
		if areas[name] == nil {
			areas[name] = &digest{name: name, sum: fnv.New64a()}
			order = append(order, name)
		}
		return areas[name]
	}
	parsed := 0
	for i := 0; i < 20000; i++ {
		s := text()
		if i%2 == 0 {
			s = address()
		}
		ip := net.ParseIP(s)
		if ip != nil {
			parsed++
		}
		t, err := ip.MarshalText()
		area("ParseIP").add(s, ip, []byte(ip), ip.To4(), ip.IsGlobalUnicast(), ip.IsPrivate(), ip.IsLinkLocalMulticast(), ip.DefaultMask(), string(t), err)
		a, n, err := net.ParseCIDR(s)
		area("ParseCIDR").add(a, n, err)
		if n != nil {
			ones, bits := n.Mask.Size()
			area("ParseCIDR").add(n.Contains(ip), n.Mask.String(), ones, bits)
		}
		h, p, err := net.SplitHostPort(s)
		area("SplitHostPort").add(h, p, err, net.JoinHostPort(h, s))
		hw, err := net.ParseMAC(s)
		area("ParseMAC").add(hw, err)
		host := s
		if p := strings.LastIndexByte(host, '%'); p > 0 {
			host = host[:p]
		}
		if net.ParseIP(host) != nil {
			ia, err := net.ResolveIPAddr("ip", s)
			ta, terr := net.ResolveTCPAddr("tcp", net.JoinHostPort(s, "80"))
			area("Resolve").add(ia, err, ta, terr)
		}
		b := make(net.IP, []int{4, 16, 16, 5}[next(4)])
		for k := range b {
			if next(2) == 0 {
				b[k] = byte(next(256))
			}
		}
		if len(b) == 16 && next(2) == 0 {
			copy(b, []byte{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff})
		}
		m := net.CIDRMask(next(130), []int{32, 128}[next(2)])
		area("bytes").add(b, b.Mask(m), b.Equal(ip), (&net.IPNet{IP: b, Mask: m}).String(), b.IsLoopback(), b.IsMulticast(), b.IsInterfaceLocalMulticast())
	}
	fmt.Println("parsed", parsed)
	for _, name := range order {
		d := areas[name]
		fmt.Printf("%-14s %6d lines %016x\n", d.name, d.lines, d.sum.Sum64())
	}
}
