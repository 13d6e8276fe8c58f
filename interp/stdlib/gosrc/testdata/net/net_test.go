package net_test

import (
	"context"
	"errors"
	"fmt"
	"math/rand"
	realnet "net"
	realnetip "net/netip"
	"os"
	"strings"
	"testing"

	"gosrctest/net"
	"gosrctest/net/netip"
)

// ipFacts renders everything observable of an IP.
func ipFacts(ip interface {
	String() string
	IsUnspecified() bool
	IsLoopback() bool
	IsPrivate() bool
	IsMulticast() bool
	IsInterfaceLocalMulticast() bool
	IsLinkLocalMulticast() bool
	IsLinkLocalUnicast() bool
	IsGlobalUnicast() bool
	MarshalText() ([]byte, error)
}) string {
	t, err := ip.MarshalText()
	return fmt.Sprint(ip.String(), ip.IsUnspecified(), ip.IsLoopback(), ip.IsPrivate(), ip.IsMulticast(),
		ip.IsInterfaceLocalMulticast(), ip.IsLinkLocalMulticast(), ip.IsLinkLocalUnicast(), ip.IsGlobalUnicast(),
		string(t), t == nil, err)
}

func mineIPFacts(ip net.IP) string {
	return fmt.Sprint(ipFacts(ip), []byte(ip), ip == nil, []byte(ip.To4()), ip.To4() == nil, []byte(ip.To16()),
		[]byte(ip.DefaultMask()), ip.DefaultMask().String())
}

func realIPFacts(ip realnet.IP) string {
	return fmt.Sprint(ipFacts(ip), []byte(ip), ip == nil, []byte(ip.To4()), ip.To4() == nil, []byte(ip.To16()),
		[]byte(ip.DefaultMask()), ip.DefaultMask().String())
}

func randomText(rng *rand.Rand, pieces []string, max int) string {
	var b strings.Builder
	for n := rng.Intn(max); n >= 0; n-- {
		b.WriteString(pieces[rng.Intn(len(pieces))])
	}
	return b.String()
}

var addrPieces = []string{"0", "1", "9", "00", "255", "256", "01", "ff", "FFFF", "Ab", "10000", "00001", "fe80", "ffff", "::", ":",
	".", "%", "%eth0", "1.2.3.4", "::ffff:", "1:2:3:4:5:6:", "a", "g", "/", "/24", "/0", "/024", "/33", "/129", "127", "192.168",
	"2001:db8", "0.0.0.0", "10.", "172.16.", "169.254.", "224.0.0.", "ff02::", "fc00::", "-", " "}

// canonicalVariant is the text of a random address (many zero groups,
// IPv4 in both lengths), sometimes spoiled: upper case, a zone, a
// character dropped or doubled, an IPv4 tail.
func canonicalVariant(rng *rand.Rand) string {
	b := make([]byte, 16)
	for i := range b {
		if rng.Intn(2) == 0 {
			b[i] = byte(rng.Intn(256))
		}
	}
	var s string
	switch rng.Intn(4) {
	case 0:
		s = realnet.IP(b[:4]).String()
	case 1:
		s = realnetip.AddrFrom16(*(*[16]byte)(b)).StringExpanded()
	case 2:
		s = realnetip.AddrFrom16(*(*[16]byte)(b)).String()
	default:
		s = realnet.IP(b).String()
	}
	switch rng.Intn(8) {
	case 0:
		s = strings.ToUpper(s)
	case 1:
		s += "%eth0"
	case 2:
		i := rng.Intn(len(s))
		s = s[:i] + s[i+1:]
	case 3:
		i := rng.Intn(len(s))
		s = s[:i] + s[i:i+1] + s[i:]
	case 4:
		s += ":1.2.3.4"
	case 5:
		if i := strings.LastIndexByte(s, ':'); i >= 0 {
			s = s[:i+1] + "10.0.0.1"
		}
	}
	return s
}

func TestParseIPAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(1))
	parsed := 0
	for i := 0; i < 100000; i++ {
		s := randomText(rng, addrPieces, 10)
		if i%3 == 0 {
			s = canonicalVariant(rng)
		}
		mine, real := net.ParseIP(s), realnet.ParseIP(s)
		if got, want := mineIPFacts(mine), realIPFacts(real); got != want {
			t.Fatalf("ParseIP(%q):\n%s\nwant\n%s", s, got, want)
		}
		if mine != nil {
			parsed++
			if again := net.ParseIP(mine.String()); !again.Equal(mine) {
				t.Fatalf("%q does not round-trip: %v", s, again)
			}
		}
		var m net.IP
		var r realnet.IP
		merr, rerr := m.UnmarshalText([]byte(s)), r.UnmarshalText([]byte(s))
		if fmt.Sprint(merr, []byte(m)) != fmt.Sprint(rerr, []byte(r)) {
			t.Fatalf("UnmarshalText(%q): %v %v want %v %v", s, merr, m, rerr, r)
		}
		mip, mnet, merr := net.ParseCIDR(s)
		rip, rnet, rerr := realnet.ParseCIDR(s)
		if got, want := fmt.Sprint([]byte(mip), mnet, merr), fmt.Sprint([]byte(rip), rnet, rerr); got != want {
			t.Fatalf("ParseCIDR(%q): %s want %s", s, got, want)
		}
		if mnet != nil && fmt.Sprint([]byte(mnet.IP), []byte(mnet.Mask)) != fmt.Sprint([]byte(rnet.IP), []byte(rnet.Mask)) {
			t.Fatalf("ParseCIDR(%q) network %v %v want %v %v", s, mnet.IP, mnet.Mask, rnet.IP, rnet.Mask)
		}
		// The resolvers accept zones; only literals are compared so that
		// the real package asks no DNS server.
		host := s
		if p := strings.LastIndexByte(host, '%'); p > 0 {
			host = host[:p]
		}
		if host == "" || realnet.ParseIP(host) != nil {
			ma, merr := net.ResolveIPAddr("ip", s)
			ra, rerr := realnet.ResolveIPAddr("ip", s)
			if fmt.Sprint(ma, merr) != fmt.Sprint(ra, rerr) {
				t.Fatalf("ResolveIPAddr(%q): %v %v want %v %v", s, ma, merr, ra, rerr)
			}
		}
	}
	if parsed < 15000 {
		t.Fatalf("only %d texts parsed", parsed)
	}
}

// Random slices of every length, and canonical addresses: formatting,
// classes, Equal, Mask and networks.
func TestBytesAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(2))
	special := [][]byte{{127}, {10}, {172, 16}, {172, 32}, {192, 168}, {169, 254}, {224, 0, 0}, {255, 255, 255, 255}, {0, 0, 0, 0},
		{0xff, 0x01}, {0xff, 0x02}, {0xfe, 0x80}, {0xfe, 0xc0}, {0xfc}, {0xfd}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff}}
	randomBytes := func() []byte {
		lengths := []int{0, 1, 3, 4, 4, 4, 5, 15, 16, 16, 16, 16, 17}
		b := make([]byte, lengths[rng.Intn(len(lengths))])
		rng.Read(b)
		for i := range b {
			if rng.Intn(3) == 0 {
				b[i] = 0
			}
		}
		if rng.Intn(3) == 0 {
			p := special[rng.Intn(len(special))]
			if len(p) <= len(b) {
				copy(b, p)
			}
		}
		if rng.Intn(4) == 0 && len(b) == 16 {
			copy(b, []byte{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff})
		}
		if len(b) == 0 && rng.Intn(2) == 0 {
			return nil
		}
		return b
	}
	randomMask := func() []byte {
		b := randomBytes()
		switch rng.Intn(4) {
		case 0:
			return []byte(realnet.CIDRMask(rng.Intn(34), 32))
		case 1:
			return []byte(realnet.CIDRMask(rng.Intn(130), 128))
		case 2:
			for i := range b {
				b[i] = 0xff
			}
		}
		return b
	}
	for i := 0; i < 50000; i++ {
		a, b, m := randomBytes(), randomBytes(), randomMask()
		if got, want := mineIPFacts(net.IP(a)), realIPFacts(realnet.IP(a)); got != want {
			t.Fatalf("IP %v:\n%s\nwant\n%s", a, got, want)
		}
		mm, rm := net.IPMask(m), realnet.IPMask(m)
		mo, mb := mm.Size()
		ro, rb := rm.Size()
		mn, rn := &net.IPNet{IP: a, Mask: m}, &realnet.IPNet{IP: a, Mask: m}
		got := fmt.Sprint(net.IP(a).Equal(b), []byte(net.IP(a).Mask(m)), mm, mo, mb, mn, mn.Contains(b), mn.Network())
		want := fmt.Sprint(realnet.IP(a).Equal(b), []byte(realnet.IP(a).Mask(m)), rm, ro, rb, rn, rn.Contains(b), rn.Network())
		if got != want {
			t.Fatalf("IP %v, %v, mask %v:\n%s\nwant\n%s", a, b, m, got, want)
		}
		ones, bits := rng.Intn(140)-5, []int{0, 8, 32, 64, 128, 129}[rng.Intn(6)]
		if got, want := fmt.Sprint([]byte(net.CIDRMask(ones, bits))), fmt.Sprint([]byte(realnet.CIDRMask(ones, bits))); got != want {
			t.Fatalf("CIDRMask(%d, %d) = %s want %s", ones, bits, got, want)
		}
		var nilNet *net.IPNet
		if nilNet.String() != "<nil>" {
			t.Fatal(nilNet.String())
		}
	}
}

func TestSplitJoinHostPortAgainstReal(t *testing.T) {
	pieces := []string{"[", "]", ":", "::1", "%eth0", "host", "80", "1.2.3.4", "", "a:b", "[::1]", "[::1]:80"}
	rng := rand.New(rand.NewSource(3))
	for i := 0; i < 50000; i++ {
		s := randomText(rng, pieces, 6)
		mh, mp, merr := net.SplitHostPort(s)
		rh, rp, rerr := realnet.SplitHostPort(s)
		if fmt.Sprintf("%q %q %v", mh, mp, merr) != fmt.Sprintf("%q %q %v", rh, rp, rerr) {
			t.Fatalf("SplitHostPort(%q) = %q %q %v want %q %q %v", s, mh, mp, merr, rh, rp, rerr)
		}
		if _, ok := merr.(*net.AddrError); merr != nil && !ok {
			t.Fatalf("SplitHostPort(%q) error is %T", s, merr)
		}
		port := randomText(rng, pieces, 2)
		if got, want := net.JoinHostPort(s, port), realnet.JoinHostPort(s, port); got != want {
			t.Fatalf("JoinHostPort(%q, %q) = %q want %q", s, port, got, want)
		}
		if merr == nil && s != "" {
			// What JoinHostPort makes, SplitHostPort takes apart.
			h, p, err := net.SplitHostPort(net.JoinHostPort(mh, mp))
			if err != nil || h != mh || p != mp {
				t.Fatalf("%q: round trip gives %q %q %v", s, h, p, err)
			}
		}
	}
}

func TestParseMACAgainstReal(t *testing.T) {
	pieces := []string{"00", "5e", "FF", "aB", "g0", ":", "-", ".", "0000", "5e00", "02:00:5e:10:00:00", "0200.5e10.0000", "0"}
	rng := rand.New(rand.NewSource(4))
	ok := 0
	for i := 0; i < 50000; i++ {
		s := randomText(rng, pieces, 12)
		mine, merr := net.ParseMAC(s)
		real, rerr := realnet.ParseMAC(s)
		if fmt.Sprint([]byte(mine), mine, merr) != fmt.Sprint([]byte(real), real, rerr) {
			t.Fatalf("ParseMAC(%q) = %v %v want %v %v", s, mine, merr, real, rerr)
		}
		if merr == nil {
			ok++
		}
	}
	if ok < 100 {
		t.Fatalf("only %d addresses parsed", ok)
	}
	if net.HardwareAddr(nil).String() != "" {
		t.Fatal("empty HardwareAddr")
	}
}

// Networks, literal hosts, hosts of /etc/hosts and ports numeric or by
// name, through every resolver. Hosts the real package would ask DNS
// for are left out.
func TestResolveAgainstReal(t *testing.T) {
	hosts := []string{"", "1.2.3.4", "[::1]", "[fe80::1%eth0]", "[::ffff:10.0.0.1]", "[::]", "0.0.0.0", "localhost", "LocalHost",
		"[1.2.3.4]", "::1", "[::1%lo]", "[", "[2001:db8::]"}
	ports := []string{"", ":", ":80", ":0", ":65535", ":65536", ":-1", ":+7", ":-0", ":http", ":HTTPS", ":ssh", ":domain", ":nosuch",
		":0x10", ":+http", ":99999999999999999999", ":-99999999999", ":echo", ":" + strings.Repeat("a", 30), ":80:80"}
	networks := []string{"", "tcp", "tcp4", "tcp6", "udp", "udp4", "udp6", "ip", "ip4", "ip6", "ip:1", "ip4:icmp", "ip6:IPV6-ICMP",
		"ip:nosuch", "ip:gre", "tcp:6", "unix", "unixgram", "bogus", "ip:", "ip:1:2"}
	for _, h := range hosts {
		for _, p := range ports {
			for _, n := range networks {
				a := h + p
				m1, e1 := net.ResolveTCPAddr(n, a)
				r1, f1 := realnet.ResolveTCPAddr(n, a)
				m2, e2 := net.ResolveUDPAddr(n, a)
				r2, f2 := realnet.ResolveUDPAddr(n, a)
				// Bracketed hosts would go to the real DNS for "ip6".
				ipHost := strings.Trim(h, "[]")
				m3, e3 := net.ResolveIPAddr(n, ipHost)
				r3, f3 := realnet.ResolveIPAddr(n, ipHost)
				m4, e4 := net.ResolveUnixAddr(n, a)
				r4, f4 := realnet.ResolveUnixAddr(n, a)
				m5, e5 := net.LookupPort(n, strings.TrimPrefix(p, ":"))
				r5, f5 := realnet.LookupPort(n, strings.TrimPrefix(p, ":"))
				got := fmt.Sprint(m1, e1, m2, e2, m3, e3, m4, e4, m5, e5)
				want := fmt.Sprint(r1, f1, r2, f2, r3, f3, r4, f4, r5, f5)
				if got != want {
					t.Fatalf("network %q address %q:\n%s\nwant\n%s", n, a, got, want)
				}
				if m1 != nil && fmt.Sprint([]byte(m1.IP), m1.AddrPort()) != fmt.Sprint([]byte(r1.IP), r1.AddrPort()) {
					t.Fatalf("ResolveTCPAddr(%q, %q) = %v %v", n, a, []byte(m1.IP), []byte(r1.IP))
				}
				if m3 != nil && fmt.Sprint([]byte(m3.IP)) != fmt.Sprint([]byte(r3.IP)) {
					t.Fatalf("ResolveIPAddr(%q, %q) = %v want %v", n, ipHost, []byte(m3.IP), []byte(r3.IP))
				}
			}
		}
	}
	for _, h := range []string{"", "1.2.3.4", "fe80::1%eth0", "localhost", "LOCALHOST", "::ffff:1.2.3.4", "::", "0.0.0.0"} {
		ma, merr := net.LookupHost(h)
		ra, rerr := realnet.LookupHost(h)
		mi, mierr := net.LookupIP(h)
		ri, rierr := realnet.LookupIP(h)
		if fmt.Sprint(ma, merr, mi, mierr) != fmt.Sprint(ra, rerr, ri, rierr) {
			t.Fatalf("Lookup(%q): %v %v %v %v want %v %v %v %v", h, ma, merr, mi, mierr, ra, rerr, ri, rierr)
		}
		ctx := context.Background()
		for _, n := range []string{"ip", "ip4", "ip6", "ip6:58", "tcp", "", "ip:nosuch"} {
			mi, merr := net.DefaultResolver.LookupIP(ctx, n, h)
			ri, rerr := realnet.DefaultResolver.LookupIP(ctx, n, h)
			mn, mnerr := net.DefaultResolver.LookupNetIP(ctx, n, h)
			rn, rnerr := realnet.DefaultResolver.LookupNetIP(ctx, n, h)
			if fmt.Sprint(mi, merr, mn, mnerr) != fmt.Sprint(ri, rerr, rn, rnerr) {
				t.Fatalf("LookupIP(%q, %q): %v %v %v %v want %v %v %v %v", n, h, mi, merr, mn, mnerr, ri, rerr, rn, rnerr)
			}
		}
		mr, merr := (&net.Resolver{PreferGo: true}).LookupIPAddr(ctx, h)
		rr, rerr := (&realnet.Resolver{PreferGo: true}).LookupIPAddr(ctx, h)
		mh, mherr := net.DefaultResolver.LookupHost(ctx, h)
		rh, rherr := realnet.DefaultResolver.LookupHost(ctx, h)
		mp, mperr := net.DefaultResolver.LookupPort(ctx, "udp", h)
		rp, rperr := realnet.DefaultResolver.LookupPort(ctx, "udp", h)
		if fmt.Sprint(mr, merr, mh, mherr, mp, mperr) != fmt.Sprint(rr, rerr, rh, rherr, rp, rperr) {
			t.Fatalf("Resolver(%q): %v %v %v %v %v %v want %v %v %v %v %v %v", h, mr, merr, mh, mherr, mp, mperr, rr, rerr, rh, rherr, rp, rperr)
		}
	}
}

// A name the local files do not know is a *DNSError, never a DNS query.
func TestUnknownNameIsNotFound(t *testing.T) {
	_, err := net.ResolveTCPAddr("tcp", "no-such-host.invalid:80")
	var dnsErr *net.DNSError
	if !errors.As(err, &dnsErr) || !dnsErr.IsNotFound || dnsErr.Name != "no-such-host.invalid" ||
		err.Error() != "lookup no-such-host.invalid: no such host" {
		t.Fatalf("got %v (%T)", err, err)
	}
	var ne net.Error
	if !errors.As(err, &ne) || ne.Timeout() || ne.Temporary() {
		t.Fatalf("%v is not a plain net.Error", err)
	}
}

// A hosts file's names resolve like Go's: case-insensitive, in the file's
// order, zones kept. The file here is the machine's, so only names
// found in it are compared.
func TestHostsFileNames(t *testing.T) {
	data, err := os.ReadFile("/etc/hosts")
	if err != nil {
		t.Skip("no /etc/hosts")
	}
	for _, line := range strings.Split(string(data), "\n") {
		f := strings.Fields(strings.SplitN(line, "#", 2)[0])
		for _, name := range f[min(1, len(f)):] {
			for _, n := range []string{"tcp", "tcp4", "tcp6"} {
				m, merr := net.ResolveTCPAddr(n, name+":1")
				r, rerr := realnet.ResolveTCPAddr(n, name+":1")
				if fmt.Sprint(m, merr) != fmt.Sprint(r, rerr) {
					t.Errorf("ResolveTCPAddr(%q, %q) = %v %v want %v %v", n, name, m, merr, r, rerr)
				}
			}
			mh, _ := net.LookupHost(strings.ToUpper(name))
			rh, _ := realnet.LookupHost(strings.ToUpper(name))
			if fmt.Sprint(mh) != fmt.Sprint(rh) {
				t.Errorf("LookupHost(%q) = %v want %v", name, mh, rh)
			}
		}
	}
}

func min(a, b int) int {
	if a < b {
		return a
	}
	return b
}

func TestErrorsAndAddrsAgainstReal(t *testing.T) {
	mineTCP := &net.TCPAddr{IP: net.ParseIP("fe80::1"), Port: 8080, Zone: "eth0"}
	realTCP := &realnet.TCPAddr{IP: realnet.ParseIP("fe80::1"), Port: 8080, Zone: "eth0"}
	cases := []struct{ mine, real error }{
		{&net.AddrError{Err: "bad", Addr: "x"}, &realnet.AddrError{Err: "bad", Addr: "x"}},
		{&net.AddrError{Err: "bad"}, &realnet.AddrError{Err: "bad"}},
		{&net.ParseError{Type: "IP address", Text: "x"}, &realnet.ParseError{Type: "IP address", Text: "x"}},
		{net.UnknownNetworkError("foo"), realnet.UnknownNetworkError("foo")},
		{net.InvalidAddrError("bad addr"), realnet.InvalidAddrError("bad addr")},
		{&net.DNSError{Err: "no such host", Name: "h", Server: "s:53", IsTimeout: true},
			&realnet.DNSError{Err: "no such host", Name: "h", Server: "s:53", IsTimeout: true}},
		{&net.DNSError{Err: "e", Name: "h", IsTemporary: true}, &realnet.DNSError{Err: "e", Name: "h", IsTemporary: true}},
		{&net.DNSConfigError{Err: os.ErrNotExist}, &realnet.DNSConfigError{Err: os.ErrNotExist}},
		{&net.OpError{Op: "dial", Net: "tcp", Addr: mineTCP, Err: os.ErrDeadlineExceeded},
			&realnet.OpError{Op: "dial", Net: "tcp", Addr: realTCP, Err: os.ErrDeadlineExceeded}},
		{&net.OpError{Op: "read", Source: &net.UDPAddr{Port: 1}, Addr: &net.IPAddr{IP: net.IPv4bcast}, Err: os.NewSyscallError("read", os.ErrDeadlineExceeded)},
			&realnet.OpError{Op: "read", Source: &realnet.UDPAddr{Port: 1}, Addr: &realnet.IPAddr{IP: realnet.IPv4bcast}, Err: os.NewSyscallError("read", os.ErrDeadlineExceeded)}},
		{&net.OpError{Op: "write", Source: &net.UnixAddr{Name: "/s", Net: "unix"}, Err: net.ErrClosed},
			&realnet.OpError{Op: "write", Source: &realnet.UnixAddr{Name: "/s", Net: "unix"}, Err: realnet.ErrClosed}},
		{net.ErrWriteToConnected, realnet.ErrWriteToConnected},
	}
	for _, c := range cases {
		got, want := fmt.Sprint(c.mine, errors.Unwrap(c.mine)), fmt.Sprint(c.real, errors.Unwrap(c.real))
		if m, ok := c.mine.(net.Error); ok {
			got += fmt.Sprint(m.Timeout(), m.Temporary())
		}
		if r, ok := c.real.(realnet.Error); ok {
			want += fmt.Sprint(r.Timeout(), r.Temporary())
		}
		if got != want {
			t.Errorf("%s want %s", got, want)
		}
	}
	var nilErrs = []error{(*net.AddrError)(nil), (*net.DNSError)(nil), (*net.OpError)(nil)}
	for _, e := range nilErrs {
		if e.Error() != "<nil>" {
			t.Errorf("%T: %q", e, e.Error())
		}
	}
	addrs := fmt.Sprint((*net.TCPAddr)(nil), (*net.UDPAddr)(nil), (*net.IPAddr)(nil), (*net.UnixAddr)(nil), &net.TCPAddr{}, &net.UDPAddr{Port: 5, Zone: "z"},
		&net.IPAddr{Zone: "z"}, &net.TCPAddr{IP: net.IP{1, 2, 3}, Port: 1}, mineTCP, mineTCP.Network(), (&net.UDPAddr{}).Network(), (&net.IPAddr{}).Network())
	want := fmt.Sprint((*realnet.TCPAddr)(nil), (*realnet.UDPAddr)(nil), (*realnet.IPAddr)(nil), (*realnet.UnixAddr)(nil), &realnet.TCPAddr{}, &realnet.UDPAddr{Port: 5, Zone: "z"},
		&realnet.IPAddr{Zone: "z"}, &realnet.TCPAddr{IP: realnet.IP{1, 2, 3}, Port: 1}, realTCP, realTCP.Network(), (&realnet.UDPAddr{}).Network(), (&realnet.IPAddr{}).Network())
	if addrs != want {
		t.Errorf("%s\nwant\n%s", addrs, want)
	}
	for _, s := range []string{"1.2.3.4:80", "[::1]:0", "[fe80::1%eth0]:65535", "[::ffff:1.2.3.4]:7"} {
		m := net.TCPAddrFromAddrPort(netip.MustParseAddrPort(s))
		r := realnet.TCPAddrFromAddrPort(realnetip.MustParseAddrPort(s))
		mu := net.UDPAddrFromAddrPort(netip.MustParseAddrPort(s))
		ru := realnet.UDPAddrFromAddrPort(realnetip.MustParseAddrPort(s))
		if fmt.Sprint(m, []byte(m.IP), m.AddrPort(), mu, mu.AddrPort()) != fmt.Sprint(r, []byte(r.IP), r.AddrPort(), ru, ru.AddrPort()) {
			t.Errorf("%s: %v %v", s, m, r)
		}
	}
	if fmt.Sprint(net.TCPAddrFromAddrPort(netip.AddrPort{}), (*net.TCPAddr)(nil).AddrPort(), (&net.UDPAddr{IP: net.IP{1}, Port: 70000}).AddrPort()) !=
		fmt.Sprint(realnet.TCPAddrFromAddrPort(realnetip.AddrPort{}), (*realnet.TCPAddr)(nil).AddrPort(), (&realnet.UDPAddr{IP: realnet.IP{1}, Port: 70000}).AddrPort()) {
		t.Error("zero AddrPort conversions differ")
	}
}

func TestVariablesAgainstReal(t *testing.T) {
	mine := []net.IP{net.IPv4bcast, net.IPv4allsys, net.IPv4allrouter, net.IPv4zero, net.IPv6zero, net.IPv6unspecified,
		net.IPv6loopback, net.IPv6interfacelocalallnodes, net.IPv6linklocalallnodes, net.IPv6linklocalallrouters, net.IPv4(1, 2, 3, 4)}
	real := []realnet.IP{realnet.IPv4bcast, realnet.IPv4allsys, realnet.IPv4allrouter, realnet.IPv4zero, realnet.IPv6zero, realnet.IPv6unspecified,
		realnet.IPv6loopback, realnet.IPv6interfacelocalallnodes, realnet.IPv6linklocalallnodes, realnet.IPv6linklocalallrouters, realnet.IPv4(1, 2, 3, 4)}
	for i := range mine {
		if mineIPFacts(mine[i]) != realIPFacts(real[i]) {
			t.Errorf("%v want %v", mine[i], real[i])
		}
	}
	if fmt.Sprint([]byte(net.IPv4Mask(255, 255, 0, 0)), net.IPv4len, net.IPv6len) != fmt.Sprint([]byte(realnet.IPv4Mask(255, 255, 0, 0)), realnet.IPv4len, realnet.IPv6len) {
		t.Error("IPv4Mask or lengths differ")
	}
}
