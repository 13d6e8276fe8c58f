package main

import (
	"fmt"
	"net/netip"
)

func main() {
	for _, s := range []string{"192.0.2.1", "0.0.0.0", "255.255.255.255", "10.1.2.3", "172.20.0.1", "169.254.1.1", "224.0.0.5", "127.0.0.1",
		"::", "::1", "2001:db8::1", "2001:DB8:0:0:1:0:0:1", "fe80::1%eth0", "ff02::1", "ff01::2", "fc00::1", "::ffff:192.0.2.1",
		"1:2:3:4:5:6:7:8", "1::", "::2:3:4", "1:0:0:2:0:0:0:3", "::1.2.3.4", "64:ff9b::10.0.0.1",
		"", "1.2.3", "1.2.3.4.5", "01.2.3.4", "256.1.1.1", "1..2.3", "1.2.3.x", "%eth0", "::1%", "1:2:3:4:5:6:7:8:9", "1::2::3",
		"12345::", "1:2:3", ":1", "1:", "::1.2.3", "1:2:3:4:5:6:7:1.2.3.4", "g::"} {
		a, err := netip.ParseAddr(s)
		if err != nil {
			fmt.Println(err)
			continue
		}
		fmt.Println(a, a.StringExpanded(), a.BitLen(), a.Zone(), a.Is4(), a.Is6(), a.Is4In6(), a.Unmap(), a.IsPrivate(), a.IsLoopback(),
			a.IsMulticast(), a.IsGlobalUnicast(), a.IsLinkLocalUnicast(), a.IsLinkLocalMulticast(), a.IsInterfaceLocalMulticast(),
			a.IsUnspecified(), a.Next(), a.Prev(), a.AsSlice())
	}
	a := netip.MustParseAddr("10.0.0.255")
	b := netip.AddrFrom4([4]byte{10, 0, 1, 0})
	fmt.Println(a.Next() == b, a.Compare(b), b.Compare(a), a.Less(b), a == netip.MustParseAddr("10.0.0.255"))
	m := map[netip.Addr]int{a: 1, b: 2}
	fmt.Println(m[netip.MustParseAddr("10.0.1.0")], len(m))
	v6 := netip.AddrFrom16([16]byte{15: 1})
	fmt.Println(v6, v6.WithZone("lo"), v6.WithZone("lo").WithZone(""), a.WithZone("x"), netip.IPv6LinkLocalAllNodes(), netip.IPv4Unspecified(), netip.IPv6Unspecified())
	fmt.Println(netip.MustParseAddr("255.255.255.255").Next().IsValid(), netip.MustParseAddr("::").Prev().IsValid(), netip.Addr{})
	sl, ok := netip.AddrFromSlice([]byte{1, 2, 3, 4})
	_, ok2 := netip.AddrFromSlice([]byte{1, 2, 3})
	fmt.Println(sl, ok, ok2, sl.As16(), sl.As4())
	txt, _ := netip.MustParseAddr("fe80::1%eth0").MarshalText()
	bin, _ := netip.MustParseAddr("fe80::1%eth0").MarshalBinary()
	fmt.Printf("%s %x\n", txt, bin)
	var back netip.Addr
	fmt.Println(back.UnmarshalBinary(bin), back, back.UnmarshalText([]byte("1.1.1.1")), back, back.UnmarshalBinary([]byte{1}))
	func() {
		defer func() { fmt.Println("panic:", recover()) }()
		netip.MustParseAddr("::2").As4()
	}()

	for _, s := range []string{"1.2.3.4:80", "[::1]:443", "[fe80::1%eth0]:8080", "[::ffff:1.2.3.4]:1", "1.2.3.4", ":80", "1.2.3.4:", "[::1:80",
		"1.2.3.4:99999", "[1.2.3.4]:80", "::1:80", "1.2.3.400:1"} {
		p, err := netip.ParseAddrPort(s)
		if err != nil {
			fmt.Println(err)
			continue
		}
		bin, _ := p.MarshalBinary()
		fmt.Println(p, p.Addr(), p.Port(), p.IsValid(), bin)
	}
	fmt.Println(netip.AddrPortFrom(netip.MustParseAddr("::1"), 53), netip.AddrPort{}, netip.AddrPort{}.IsValid())

	for _, s := range []string{"10.0.0.0/8", "10.1.2.3/8", "192.168.0.0/16", "0.0.0.0/0", "1.2.3.4/32", "2001:db8::/32", "::1/128",
		"::ffff:1.2.3.4/120", "10.0.0.0", "10.0.0.0/33", "10.0.0.0/x", "fe80::1%eth0/64", "1.2.3/8", "::/129"} {
		p, err := netip.ParsePrefix(s)
		if err != nil {
			fmt.Println(err)
			continue
		}
		bin, _ := p.MarshalBinary()
		fmt.Println(p, p.Addr(), p.Bits(), p.Masked(), p.IsValid(), p.IsSingleIP(), bin)
	}
	n := netip.MustParsePrefix("10.0.0.0/8")
	fmt.Println(n.Contains(netip.MustParseAddr("10.255.0.1")), n.Contains(netip.MustParseAddr("11.0.0.1")), n.Contains(netip.MustParseAddr("::ffff:10.0.0.1")))
	fmt.Println(n.Overlaps(netip.MustParsePrefix("10.2.0.0/16")), n.Overlaps(netip.MustParsePrefix("11.0.0.0/8")), n.Overlaps(netip.MustParsePrefix("0.0.0.0/0")))
	p, err := netip.MustParseAddr("2001:db8::1").Prefix(48)
	fmt.Println(p, err)
	_, err = a.Prefix(40)
	fmt.Println(err)
	_, err = a.Prefix(-1)
	fmt.Println(err, netip.PrefixFrom(a, 99), netip.PrefixFrom(a, 99).IsValid(), netip.Prefix{})
}
