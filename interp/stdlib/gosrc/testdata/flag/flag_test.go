package flag_test

import (
	"bytes"
	realflag "flag"
	"fmt"
	"math/rand"
	"net"
	"strings"
	"testing"
	"time"

	"gosrctest/flag"
)

// listValue is a user Value: it counts as zero when empty.
type listValue []string

func (l *listValue) String() string     { return strings.Join(*l, ",") }
func (l *listValue) Set(s string) error { *l = append(*l, s); return nil }

// tagged prints "T" and a number: its zero value prints "T0".
type tagged int

func (t *tagged) String() string     { return fmt.Sprintf("T%d", int(*t)) }
func (t *tagged) Set(s string) error { *t = tagged(len(s)); return nil }

// byValue has text methods on its value, not its pointer.
type byValue struct{}

func (byValue) UnmarshalText([]byte) error   { return nil }
func (byValue) MarshalText() ([]byte, error) { return nil, nil }

// fragile panics on its zero value's String.
type fragile struct{ p *int }

func (f fragile) String() string     { return fmt.Sprint(*f.p) }
func (f fragile) Set(s string) error { return nil }

// defineBoth defines the same flags on a set of each implementation and
// returns functions that render their values.
func defineBoth(f *flag.FlagSet, g *realflag.FlagSet) (func() string, func() string) {
	b, b2 := f.Bool("v", false, "verbose"), g.Bool("v", false, "verbose")
	q, q2 := f.Bool("quiet", true, "be `quiet`\nreally"), g.Bool("quiet", true, "be `quiet`\nreally")
	n, n2 := f.Int("n", 3, "count"), g.Int("n", 3, "count")
	i6, i62 := f.Int64("big", 0, "a big one"), g.Int64("big", 0, "a big one")
	u, u2 := f.Uint("u", 7, "unsigned"), g.Uint("u", 7, "unsigned")
	u6, u62 := f.Uint64("u64", 0, "unsigned `bits`"), g.Uint64("u64", 0, "unsigned `bits`")
	s, s2 := f.String("name", "x y", "the name"), g.String("name", "x y", "the name")
	e, e2 := f.String("e", "", "empty"), g.String("e", "", "empty")
	fl, fl2 := f.Float64("ratio", 0.5, "ratio"), g.Float64("ratio", 0.5, "ratio")
	d, d2 := f.Duration("wait", 2*time.Second, "wait `time`"), g.Duration("wait", 2*time.Second, "wait `time`")
	d0, d02 := f.Duration("t", 0, "zero dur"), g.Duration("t", 0, "zero dur")
	var calls, calls2 []string
	f.Func("fn", "a func", func(s string) error {
		calls = append(calls, s)
		if s == "bad" {
			return fmt.Errorf("no %s", s)
		}
		return nil
	})
	g.Func("fn", "a func", func(s string) error {
		calls2 = append(calls2, s)
		if s == "bad" {
			return fmt.Errorf("no %s", s)
		}
		return nil
	})
	var l, l2 listValue
	f.Var(&l, "list", "a list")
	g.Var(&l2, "list", "a list")
	var tg, tg2, tg3, tg4 tagged
	tg3, tg4 = 5, 5
	f.Var(&tg, "tag0", "zero tagged")
	g.Var(&tg2, "tag0", "zero tagged")
	f.Var(&tg3, "tag5", "tagged five")
	g.Var(&tg4, "tag5", "tagged five")
	one := 1
	f.Var(fragile{&one}, "fragile", "panics on zero")
	g.Var(fragile{&one}, "fragile", "panics on zero")
	var ip, ip2 net.IP
	f.TextVar(&ip, "ip", net.IPv4(127, 0, 0, 1), "address")
	g.TextVar(&ip2, "ip", net.IPv4(127, 0, 0, 1), "address")
	return func() string {
			return fmt.Sprint(*b, *q, *n, *i6, *u, *u6, *s, *e, *fl, *d, *d0, calls, l, ip)
		}, func() string {
			return fmt.Sprint(*b2, *q2, *n2, *i62, *u2, *u62, *s2, *e2, *fl2, *d2, *d02, calls2, l2, ip2)
		}
}

// Random command lines over the defined flags and some pitfalls parse
// alike: values, remaining arguments, errors, and everything printed.
func TestParseAgainstReal(t *testing.T) {
	rng := rand.New(rand.NewSource(11))
	words := []string{"-v", "--v", "-v=false", "-v=maybe", "-quiet=0", "-n", "12", "-n=0x1f", "-n=abc", "-n=99999999999999999999",
		"-big", "-5", "-u=-1", "-u64", "18446744073709551616", "--name", "--name=a=b", "-e", "-ratio=1e3", "-ratio", "x",
		"-wait=1m30s", "-wait", "soon", "-t", "5ms", "-fn", "bad", "-fn=ok", "-list", "a", "-list=b", "-ip", "10.0.0.1", "-ip=zz",
		"-", "--", "---x", "-=x", "-undefined", "-h", "-help", "--help", "arg", "", "-ip="}
	for iter := 0; iter < 20000; iter++ {
		var args []string
		for k := rng.Intn(7); k > 0; k-- {
			args = append(args, words[rng.Intn(len(words))])
		}
		var out, out2 bytes.Buffer
		f, g := flag.NewFlagSet("prog", flag.ContinueOnError), realflag.NewFlagSet("prog", realflag.ContinueOnError)
		if iter%3 == 0 {
			f, g = flag.NewFlagSet("", flag.ContinueOnError), realflag.NewFlagSet("", realflag.ContinueOnError)
		}
		f.SetOutput(&out)
		g.SetOutput(&out2)
		vals, vals2 := defineBoth(f, g)
		err, err2 := f.Parse(args), g.Parse(args)
		got := fmt.Sprintf("%v|%v|%q|%d|%d|%s", err, vals(), f.Args(), f.NFlag(), f.NArg(), out.String())
		want := fmt.Sprintf("%v|%v|%q|%d|%d|%s", err2, vals2(), g.Args(), g.NFlag(), g.NArg(), out2.String())
		if got != want || (err == flag.ErrHelp) != (err2 == realflag.ErrHelp) {
			t.Fatalf("args %q:\n got %s\nwant %s", args, got, want)
		}
		var seen, seen2 []string
		f.Visit(func(fl *flag.Flag) { seen = append(seen, fl.Name+"="+fl.Value.String()) })
		g.Visit(func(fl *realflag.Flag) { seen2 = append(seen2, fl.Name+"="+fl.Value.String()) })
		if fmt.Sprint(seen) != fmt.Sprint(seen2) {
			t.Fatalf("args %q: Visit %v want %v", args, seen, seen2)
		}
	}
}

func TestAccessorsAgainstReal(t *testing.T) {
	var out, out2 bytes.Buffer
	f, g := flag.NewFlagSet("tool", flag.PanicOnError), realflag.NewFlagSet("tool", realflag.PanicOnError)
	f.SetOutput(&out)
	g.SetOutput(&out2)
	defineBoth(f, g)
	f.PrintDefaults()
	g.PrintDefaults()
	if out.String() != out2.String() {
		t.Errorf("PrintDefaults:\n%s\nwant\n%s", out.String(), out2.String())
	}
	var all, all2 []string
	f.VisitAll(func(fl *flag.Flag) {
		n, u := flag.UnquoteUsage(fl)
		all = append(all, fl.Name+"|"+fl.DefValue+"|"+n+"|"+u)
	})
	g.VisitAll(func(fl *realflag.Flag) {
		n, u := realflag.UnquoteUsage(fl)
		all2 = append(all2, fl.Name+"|"+fl.DefValue+"|"+n+"|"+u)
	})
	if fmt.Sprint(all) != fmt.Sprint(all2) {
		t.Errorf("VisitAll %q\nwant %q", all, all2)
	}
	if fmt.Sprint(f.Set("n", "8"), f.Set("nope", "1"), f.Set("n", "q"), f.Lookup("n").Value.(flag.Getter).Get(), f.NFlag()) !=
		fmt.Sprint(g.Set("n", "8"), g.Set("nope", "1"), g.Set("n", "q"), g.Lookup("n").Value.(realflag.Getter).Get(), g.NFlag()) {
		t.Error("Set/Lookup/Getter")
	}
	panicText := func(fn func()) (s string) {
		defer func() { s = fmt.Sprint(recover()) }()
		fn()
		return
	}
	out.Reset()
	out2.Reset()
	for _, c := range [][2]func(){
		{func() { f.Int("n", 1, "") }, func() { g.Int("n", 1, "") }},
		{func() { f.Int("-x", 1, "") }, func() { g.Int("-x", 1, "") }},
		{func() { f.Int("a=b", 1, "") }, func() { g.Int("a=b", 1, "") }},
		{func() { f.Parse([]string{"-zz"}) }, func() { g.Parse([]string{"-zz"}) }},
		{func() { f.TextVar(new(net.IP), "tv1", time.Time{}, "") }, func() { g.TextVar(new(net.IP), "tv1", time.Time{}, "") }},
		{func() { f.TextVar(byValue{}, "tv2", byValue{}, "") }, func() { g.TextVar(byValue{}, "tv2", byValue{}, "") }},
	} {
		if p, p2 := panicText(c[0]), panicText(c[1]); p != p2 {
			t.Errorf("panic %q want %q", p, p2)
		}
	}
	if out.String() != out2.String() {
		t.Errorf("panic output %q want %q", out.String(), out2.String())
	}
	var z flag.FlagSet
	var z2 realflag.FlagSet
	z.Init("later", flag.ContinueOnError)
	z2.Init("later", realflag.ContinueOnError)
	z.SetOutput(&out)
	z2.SetOutput(&out2)
	if fmt.Sprint(z.Parse([]string{"-x"}), z.Name(), z.ErrorHandling(), z.Parsed(), z.Arg(0)) !=
		fmt.Sprint(z2.Parse([]string{"-x"}), z2.Name(), z2.ErrorHandling(), z2.Parsed(), z2.Arg(0)) || out.String() != out2.String() {
		t.Errorf("zero FlagSet: %q want %q", out.String(), out2.String())
	}
}
