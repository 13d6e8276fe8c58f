package netip_test

import (
	"fmt"
	"math/rand"
	realnetip "net/netip"
	"strings"
	"testing"

	"gosrctest/net/netip"
)

// describeAddr renders everything observable of an Addr.
func describeAddr(a interface {
	String() string
	StringExpanded() string
	BitLen() int
	Zone() string
	Is4() bool
	Is6() bool
	Is4In6() bool
	IsValid() bool
	IsLoopback() bool
	IsMulticast() bool
	IsPrivate() bool
	IsGlobalUnicast() bool
	IsLinkLocalUnicast() bool
	IsLinkLocalMulticast() bool
	IsInterfaceLocalMulticast() bool
	IsUnspecified() bool
	As16() [16]byte
	AsSlice() []byte
	MarshalText() ([]byte, error)
	MarshalBinary() ([]byte, error)
	AppendTo([]byte) []byte
}) string {
	t, _ := a.MarshalText()
	b, _ := a.MarshalBinary()
	return fmt.Sprint(a.String(), a.StringExpanded(), a.BitLen(), a.Zone(), a.Is4(), a.Is6(), a.Is4In6(), a.IsValid(),
		a.IsLoopback(), a.IsMulticast(), a.IsPrivate(), a.IsGlobalUnicast(), a.IsLinkLocalUnicast(), a.IsLinkLocalMulticast(),
		a.IsInterfaceLocalMulticast(), a.IsUnspecified(), a.As16(), a.AsSlice(), string(t), b, string(a.AppendTo([]byte("x"))))
}

func randomText(rng *rand.Rand) string {
	pieces := []string{"0", "1", "9", "00", "255", "256", "01", "ff", "FFFF", "10000", "fe80", "ffff", "::", ":", ".", "%", "%eth0",
		"1.2.3.4", "::ffff:", "a", "g", "/", "/24", "/0", "/129", "[", "]", ":80", ":65536", "127", "192.168", "2001:db8", "0.0.0.0"}
	var b strings.Builder
	for n := rng.Intn(9); n >= 0; n-- {
		b.WriteString(pieces[rng.Intn(len(pieces))])
	}
	return b.String()
}

func TestParseAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(9))
	var mine []netip.Addr
	var real []realnetip.Addr
	for i := 0; i < 60000; i++ {
		s := randomText(rng)
		a, err := netip.ParseAddr(s)
		r, rerr := realnetip.ParseAddr(s)
		if fmt.Sprint(err) != fmt.Sprint(rerr) || describeAddr(a) != describeAddr(r) {
			t.Fatalf("ParseAddr(%q): %v %s\nwant %v %s", s, err, describeAddr(a), rerr, describeAddr(r))
		}
		if err == nil {
			mine, real = append(mine, a), append(real, r)
		}
		p, err := netip.ParsePrefix(s)
		q, qerr := realnetip.ParsePrefix(s)
		pt, _ := p.MarshalText()
		qt, _ := q.MarshalText()
		pb, _ := p.MarshalBinary()
		qb, _ := q.MarshalBinary()
		if fmt.Sprint(err) != fmt.Sprint(qerr) || fmt.Sprint(p, p.Bits(), p.IsValid(), p.IsSingleIP(), p.Masked(), string(pt), pb, p.Addr()) !=
			fmt.Sprint(q, q.Bits(), q.IsValid(), q.IsSingleIP(), q.Masked(), string(qt), qb, q.Addr()) {
			t.Fatalf("ParsePrefix(%q): %v %v want %v %v", s, p, err, q, qerr)
		}
		ap, err := netip.ParseAddrPort(s)
		aq, aerr := realnetip.ParseAddrPort(s)
		apb, _ := ap.MarshalBinary()
		aqb, _ := aq.MarshalBinary()
		apt, _ := ap.MarshalText()
		aqt, _ := aq.MarshalText()
		if fmt.Sprint(err) != fmt.Sprint(aerr) || fmt.Sprint(ap, ap.Port(), ap.IsValid(), apb, string(apt)) != fmt.Sprint(aq, aq.Port(), aq.IsValid(), aqb, string(aqt)) {
			t.Fatalf("ParseAddrPort(%q): %v %v want %v %v", s, ap, err, aq, aerr)
		}
	}
	if len(mine) < 1000 {
		t.Fatalf("only %d addresses parsed", len(mine))
	}
	// Operations on pairs of parsed addresses.
	for i := 0; i < 20000; i++ {
		j, k := rng.Intn(len(mine)), rng.Intn(len(mine))
		a, b, r, s := mine[j], mine[k], real[j], real[k]
		bits := rng.Intn(140) - 5
		pa, perr := a.Prefix(bits)
		pr, prerr := r.Prefix(bits)
		bb := rng.Intn(129)
		pb, _ := b.Prefix(bb)
		ps, _ := s.Prefix(bb)
		got := fmt.Sprint(a.Compare(b), a.Less(b), a == b, describeAddr(a.Next()), describeAddr(a.Prev()), describeAddr(a.Unmap()),
			describeAddr(a.WithZone("z")), describeAddr(a.WithZone("")), pa, perr, pa.Contains(b), pa.Overlaps(pb), netip.PrefixFrom(a, bits))
		want := fmt.Sprint(r.Compare(s), r.Less(s), r == s, describeAddr(r.Next()), describeAddr(r.Prev()), describeAddr(r.Unmap()),
			describeAddr(r.WithZone("z")), describeAddr(r.WithZone("")), pr, prerr, pr.Contains(s), pr.Overlaps(ps), realnetip.PrefixFrom(r, bits))
		if got != want {
			t.Fatalf("%v %v bits %d:\n%s\nwant\n%s", a, b, bits, got, want)
		}
	}
}

func TestBinaryAndConstructorsAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(4))
	for i := 0; i < 5000; i++ {
		b := make([]byte, rng.Intn(22))
		rng.Read(b)
		if rng.Intn(3) == 0 && len(b) >= 12 {
			copy(b, []byte{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff})
		}
		var a netip.Addr
		var r realnetip.Addr
		err, rerr := a.UnmarshalBinary(b), r.UnmarshalBinary(b)
		var ap netip.AddrPort
		var rp realnetip.AddrPort
		perr, rperr := ap.UnmarshalBinary(b), rp.UnmarshalBinary(b)
		var pp netip.Prefix
		var rq realnetip.Prefix
		qerr, rqerr := pp.UnmarshalBinary(b), rq.UnmarshalBinary(b)
		sa, oka := netip.AddrFromSlice(b)
		ra, okr := realnetip.AddrFromSlice(b)
		if fmt.Sprint(err, describeAddr(a), perr, ap, qerr, pp, oka, describeAddr(sa)) != fmt.Sprint(rerr, describeAddr(r), rperr, rp, rqerr, rq, okr, describeAddr(ra)) {
			t.Fatalf("binary %x", b)
		}
	}
	if describeAddr(netip.IPv6LinkLocalAllNodes()) != describeAddr(realnetip.IPv6LinkLocalAllNodes()) ||
		describeAddr(netip.IPv4Unspecified()) != describeAddr(realnetip.IPv4Unspecified()) ||
		describeAddr(netip.IPv6Unspecified()) != describeAddr(realnetip.IPv6Unspecified()) ||
		describeAddr(netip.Addr{}) != describeAddr(realnetip.Addr{}) ||
		fmt.Sprint(netip.AddrPort{}, netip.Prefix{}, netip.AddrPortFrom(netip.MustParseAddr("::1"), 8)) !=
			fmt.Sprint(realnetip.AddrPort{}, realnetip.Prefix{}, realnetip.AddrPortFrom(realnetip.MustParseAddr("::1"), 8)) {
		t.Error("constructors")
	}
	panicText := func(f func()) (s string) { defer func() { s = fmt.Sprint(recover()) }(); f(); return }
	for _, c := range [][2]func(){
		{func() { netip.Addr{}.As4() }, func() { realnetip.Addr{}.As4() }},
		{func() { netip.MustParseAddr("::2").As4() }, func() { realnetip.MustParseAddr("::2").As4() }},
		{func() { netip.MustParseAddr("x") }, func() { realnetip.MustParseAddr("x") }},
		{func() { netip.MustParsePrefix("x") }, func() { realnetip.MustParsePrefix("x") }},
		{func() { netip.MustParseAddrPort("x") }, func() { realnetip.MustParseAddrPort("x") }},
	} {
		if g, w := panicText(c[0]), panicText(c[1]); g != w {
			t.Errorf("panic %q want %q", g, w)
		}
	}
	var a netip.Addr
	var p netip.Prefix
	var ap netip.AddrPort
	if a.UnmarshalText(nil) != nil || a.IsValid() || p.UnmarshalText([]byte("10.0.0.0/8")) != nil || p.String() != "10.0.0.0/8" ||
		ap.UnmarshalText([]byte("[::1]:9")) != nil || ap.Port() != 9 {
		t.Error("UnmarshalText")
	}
}
