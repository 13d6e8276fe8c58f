// Package net without sockets: IP text forms and classes, masks and
// networks, MAC addresses, host:port splitting, the address records and
// resolvers for literal hosts, and the error types.
package main

import (
	"context"
	"encoding/json"
	"errors"
	"flag"
	"fmt"
	"io"
	"net"
	"net/netip"
	"sort"
)

func classes(ip net.IP) string {
	flags := []struct {
		name string
		on   bool
	}{
		{"unspecified", ip.IsUnspecified()}, {"loopback", ip.IsLoopback()}, {"private", ip.IsPrivate()},
		{"multicast", ip.IsMulticast()}, {"if-local-mc", ip.IsInterfaceLocalMulticast()},
		{"link-local-mc", ip.IsLinkLocalMulticast()}, {"link-local", ip.IsLinkLocalUnicast()}, {"global", ip.IsGlobalUnicast()},
	}
	s := ""
	for _, f := range flags {
		if f.on {
			s += " " + f.name
		}
	}
	return s
}

func parseIPs() {
	fmt.Println("-- ParseIP")
	for _, s := range []string{
		"192.0.2.1", "0.0.0.0", "255.255.255.255", "127.0.0.1", "10.1.2.3", "172.31.0.1", "172.32.0.1", "192.168.1.1",
		"169.254.1.1", "224.0.0.251", "239.1.1.1", "::", "::1", "2001:db8::68", "2001:DB8:0:0:8:800:200C:417A",
		"2001:db8:0:1:0:0:0:1", "2001:0:0:1:0:0:0:1", "1:0:0:2:0:0:0:3", "fe80::1", "ff02::1", "ff01::2", "fc00::1",
		"::ffff:192.0.2.1", "::ffff:c000:0201", "::192.0.2.1", "0:0:0:0:0:ffff:1.2.3.4", "1:2:3:4:5:6:7::",
		"::2:3:4:5:6:7:8", "00001::1", "fe80::1%eth0", "", "1.2.3", "1.2.3.4.5", "01.2.3.4", "256.1.1.1", "1::2::3",
		"1:2:3:4:5:6:7:8:9", "::ffff:1.2.3", "12345::", ":1::", "1.2.3.4:80", "[::1]", "localhost",
	} {
		ip := net.ParseIP(s)
		fmt.Printf("%-32q %-26v len=%-2d to4=%v%s\n", s, ip, len(ip), ip.To4(), classes(ip))
	}
}

func bytesForms() {
	fmt.Println("-- byte forms")
	for _, ip := range []net.IP{nil, {}, {1, 2, 3, 4}, {1, 2, 3}, net.IPv4(8, 8, 4, 4).To16(), net.IPv6loopback,
		{0xfe, 0x80, 15: 1}, {1, 2, 3, 4, 5}, net.IPv6linklocalallrouters, net.IPv6interfacelocalallnodes} {
		t, err := ip.MarshalText()
		fmt.Printf("%v %q %v to16=%v mask=%v\n", ip, t, err, ip.To16(), ip.DefaultMask())
	}
	fmt.Println(net.IPv4bcast, net.IPv4allsys, net.IPv4allrouter, net.IPv4zero, net.IPv6zero, net.IPv6unspecified, net.IPv4len, net.IPv6len)
	a, b := net.IPv4(10, 0, 0, 1), net.IP{10, 0, 0, 1}
	fmt.Println(a.Equal(b), b.Equal(a), a.Equal(net.ParseIP("::a00:1")), len(a), len(b))

	var ip net.IP
	for _, text := range []string{"2001:db8::1", "", "bogus"} {
		err := ip.UnmarshalText([]byte(text))
		fmt.Printf("Unmarshal %q: %v %v\n", text, ip, err)
	}
	type host struct {
		Name string
		Addr net.IP
		MAC  net.HardwareAddr
	}
	out, err := json.Marshal(host{"db", net.ParseIP("10.0.0.5"), net.HardwareAddr{0, 0x1b, 0x63, 0x84, 0x45, 0xe6}})
	fmt.Println(string(out), err)
	var back host
	err = json.Unmarshal([]byte(`{"Name":"web","Addr":"fe80::2"}`), &back)
	fmt.Println(back.Name, back.Addr, err)
}

func masks() {
	fmt.Println("-- masks and networks")
	for _, c := range [][2]int{{24, 32}, {0, 32}, {32, 32}, {33, 32}, {-1, 32}, {64, 128}, {127, 128}, {8, 16}} {
		m := net.CIDRMask(c[0], c[1])
		ones, bits := m.Size()
		fmt.Println(c, m, ones, bits)
	}
	odd := net.IPv4Mask(255, 0, 255, 0)
	ones, bits := odd.Size()
	fmt.Println(odd, ones, bits, net.IPMask(nil))
	ip := net.ParseIP("192.168.77.200")
	fmt.Println(ip.Mask(net.CIDRMask(20, 32)), ip.Mask(net.CIDRMask(100, 128)), ip.Mask(odd), ip.Mask(net.CIDRMask(64, 128)))
	for _, s := range []string{"192.0.2.1/24", "10.0.0.0/8", "2001:db8:abcd::1/48", "::ffff:10.1.2.3/104", "1.2.3.4/032",
		"0.0.0.0/0", "::/0", "1.2.3.4/33", "::1/129", "1.2.3.4", "1.2.3.4/", "1.2.3.4/+8", "bad/8", "fe80::1%eth0/64"} {
		ip, n, err := net.ParseCIDR(s)
		if err != nil {
			fmt.Printf("%q: %v\n", s, err)
			continue
		}
		fmt.Printf("%q: %v %v mask=%v %s\n", s, ip, n, n.Mask, n.Network())
	}
	_, n, _ := net.ParseCIDR("10.20.0.0/14")
	for _, s := range []string{"10.20.1.1", "10.23.255.255", "10.24.0.0", "::ffff:10.21.0.1", "2001:db8::1"} {
		fmt.Println(n, "contains", s, n.Contains(net.ParseIP(s)))
	}
	fmt.Println(&net.IPNet{IP: net.IP{198, 51, 100, 0}, Mask: net.IPv4Mask(0xc0, 0, 0xff, 0)}, &net.IPNet{IP: net.IP{1, 2}, Mask: net.CIDRMask(8, 32)},
		&net.IPNet{IP: net.ParseIP("::1"), Mask: net.CIDRMask(8, 32)}, (*net.IPNet)(nil))

	// Sorting networks by their text, as scripts building allow lists do.
	nets := []string{"10.0.0.0/8", "192.168.0.0/16", "172.16.0.0/12"}
	sort.Strings(nets)
	fmt.Println(nets)
}

func macs() {
	fmt.Println("-- MAC")
	for _, s := range []string{"00:00:5e:00:53:01", "02:00:5E:10:00:00:00:01", "00-00-5e-00-53-01", "0000.5e00.5301",
		"0200.5e10.0000.0001", "00:00:00:00:fe:80:00:00:00:00:00:00:02:00:5e:10:00:00:00:01", "00:00:5e:00:53", "00:00:5e-00:53:01",
		"0000.5e00:5301", "00:00:5e:00:53:0g", "000:05e:005:301"} {
		hw, err := net.ParseMAC(s)
		fmt.Printf("%q: %v %d %v\n", s, hw, len(hw), err)
	}
}

func hostPorts() {
	fmt.Println("-- host:port")
	for _, s := range []string{"host:80", "[::1]:443", "[fe80::1%eth0]:22", "1.2.3.4:", ":8080", "host", "::1:80", "[::1]", "[::1]80",
		"[::1]:80:81", "[host:80", "host]:80", "[a[b]:80", "", "a:b:c", "[]:1"} {
		h, p, err := net.SplitHostPort(s)
		fmt.Printf("%q -> %q %q %v\n", s, h, p, err)
	}
	fmt.Println(net.JoinHostPort("example.com", "443"), net.JoinHostPort("::1", "80"), net.JoinHostPort("fe80::1%eth0", "22"), net.JoinHostPort("", ""))
}

func resolve() {
	fmt.Println("-- resolvers")
	for _, c := range [][2]string{{"tcp", "192.0.2.1:80"}, {"tcp", "[2001:db8::1]:443"}, {"tcp4", "[::1]:80"}, {"tcp6", "1.2.3.4:1"},
		{"tcp", ":http"}, {"tcp", "10.0.0.1:https"}, {"tcp", "10.0.0.1:nosuch"}, {"tcp", "10.0.0.1:70000"}, {"tcp", "10.0.0.1"},
		{"", "[fe80::1%eth0]:8080"}, {"tcp", "[::]:0"}, {"tcp4", "[::]:0"}, {"sctp", "1.2.3.4:1"}, {"tcp", "bad!host:80"}, {"tcp", "localhost:5432"}} {
		a, err := net.ResolveTCPAddr(c[0], c[1])
		fmt.Printf("TCP %q %q: %v %v\n", c[0], c[1], a, err)
	}
	u, err := net.ResolveUDPAddr("udp", "[::ffff:127.0.0.1]:domain")
	fmt.Println(u, err, u.Network(), u.IP.To4() != nil)
	_, err = net.ResolveUDPAddr("udp", "1.2.3.4:http")
	fmt.Println(err)
	for _, c := range [][2]string{{"ip", "fe80::1%lo"}, {"ip4", "10.0.0.1"}, {"ip6", "10.0.0.1"}, {"ip4:icmp", "10.0.0.1"},
		{"ip:58", "::1"}, {"ip:nosuch", "::1"}, {"tcp", "::1"}, {"ip", ""}} {
		a, err := net.ResolveIPAddr(c[0], c[1])
		fmt.Printf("IP %q %q: %v %v\n", c[0], c[1], a, err)
	}
	ua, err := net.ResolveUnixAddr("unixgram", "/run/app.sock")
	fmt.Println(ua, ua.Network(), err)
	_, err = net.ResolveUnixAddr("unixfoo", "/x")
	fmt.Println(err)
	for _, s := range []string{"80", "http", "HTTPS", "-1", "+22", "", "65536", "nosuch"} {
		p, err := net.LookupPort("tcp", s)
		fmt.Println("port", s, p, err)
	}
	hosts, err := net.LookupHost("192.0.2.7")
	fmt.Println(hosts, err)
	ips, err := net.LookupIP("2001:db8::9")
	fmt.Println(ips, err)

	// A Resolver answers the same way; its context is not needed for
	// literals.
	ctx := context.Background()
	r := &net.Resolver{PreferGo: true}
	rips, err := r.LookupIP(ctx, "ip4", "::ffff:192.0.2.9")
	fmt.Println(rips, err)
	nips, err := net.DefaultResolver.LookupNetIP(ctx, "ip", "::")
	fmt.Println(nips, err)
	_, err = r.LookupIP(ctx, "tcp", "1.2.3.4")
	fmt.Println(err)
	rp, err := r.LookupPort(ctx, "udp", "domain")
	fmt.Println(rp, err)
	var conn net.Conn
	var ln net.Listener
	fmt.Println(conn == nil, ln == nil)

	// Records and netip.
	t := &net.TCPAddr{IP: net.ParseIP("2001:db8::5"), Port: 9000, Zone: "eth1"}
	fmt.Println(t, t.Network(), t.AddrPort(), (*net.TCPAddr)(nil), &net.TCPAddr{Port: 1}, &net.IPAddr{IP: net.IPv4(1, 1, 1, 1)})
	back := net.TCPAddrFromAddrPort(netip.MustParseAddrPort("[::ffff:10.0.0.1]:53"))
	fmt.Println(back, len(back.IP), net.UDPAddrFromAddrPort(netip.MustParseAddrPort("1.2.3.4:5")))
	var addrs []net.Addr = []net.Addr{t, u, ua, &net.IPAddr{IP: net.ParseIP("::1")}, &net.IPNet{IP: net.IPv4(10, 0, 0, 0), Mask: net.CIDRMask(8, 32)}}
	for _, a := range addrs {
		fmt.Printf("%T %s %s\n", a, a.Network(), a)
	}
}

func errorTypes() {
	fmt.Println("-- errors")
	_, err := net.ResolveTCPAddr("tcp", "10.0.0.1:99999")
	var ae *net.AddrError
	fmt.Println(errors.As(err, &ae), ae.Err, ae.Addr)
	var ne net.Error
	fmt.Println(errors.As(err, &ne), ne.Timeout(), ne.Temporary())
	_, err = net.ResolveTCPAddr("tcp", "bad!host:80")
	var de *net.DNSError
	fmt.Println(errors.As(err, &de), de.Name, de.IsNotFound, de.Err)
	_, _, err = net.ParseCIDR("x")
	var pe *net.ParseError
	fmt.Println(errors.As(err, &pe), pe.Type, pe.Text)
	op := &net.OpError{Op: "dial", Net: "tcp", Addr: &net.TCPAddr{IP: net.IPv4(10, 0, 0, 1), Port: 80}, Err: errors.New("connection refused")}
	fmt.Println(op, op.Timeout(), errors.Unwrap(op))
	op2 := &net.OpError{Op: "read", Net: "udp", Source: &net.UDPAddr{Port: 5}, Addr: &net.UDPAddr{IP: net.IPv6loopback, Port: 6}, Err: net.ErrClosed}
	fmt.Println(op2, errors.Is(op2, net.ErrClosed))
	errs := []error{net.UnknownNetworkError("quic"), net.InvalidAddrError("no address"), &net.AddrError{Err: "just this"},
		&net.DNSError{Err: "server misbehaving", Name: "x.example", Server: "10.0.0.53:53", IsTemporary: true},
		&net.DNSConfigError{Err: errors.New("no resolv.conf")}, net.ErrWriteToConnected}
	for _, e := range errs {
		t, isNetErr := e.(net.Error)
		if isNetErr {
			fmt.Printf("%T: %v timeout=%v temporary=%v\n", e, e, t.Timeout(), t.Temporary())
		} else {
			fmt.Printf("%v\n", e)
		}
	}
}

// net.IP through the text-marshalling users: flag.TextVar, JSON maps
// and slices, fmt's verbs.
func interop() {
	fmt.Println("-- interop")
	fs := flag.NewFlagSet("x", flag.ContinueOnError)
	fs.SetOutput(io.Discard)
	var ip net.IP
	fs.TextVar(&ip, "ip", net.IPv4(127, 0, 0, 1), "address")
	fmt.Println(ip)
	err := fs.Parse([]string{"-ip", "::1"})
	fmt.Println(ip, err)
	fmt.Println(fs.Parse([]string{"-ip", "bad"}))
	b, err := json.Marshal(map[string]net.IP{"a": net.ParseIP("10.0.0.1"), "b": nil})
	fmt.Println(string(b), err)
	var back map[string]net.IP
	fmt.Println(json.Unmarshal([]byte(`{"x":"nope"}`), &back))
	var ips []net.IP
	fmt.Println(json.Unmarshal([]byte(`["1.2.3.4","::2",""]`), &ips), ips, len(ips[2]))
	fmt.Printf("%v %s %q %x %v\n", ip, ip, net.IPv4(1, 2, 3, 4), []byte(net.IPv4(1, 2, 3, 4).To4()), []net.IP{ip, nil})
}

func main() {
	interop()
	parseIPs()
	bytesForms()
	masks()
	macs()
	hostPorts()
	resolve()
	errorTypes()
}
