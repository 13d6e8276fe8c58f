package main

import (
	"bytes"
	"errors"
	"flag"
	"fmt"
	"os"
	"strings"
	"time"
)

type level int

func (l *level) String() string { return fmt.Sprintf("L%d", int(*l)) }
func (l *level) Set(s string) error {
	switch s {
	case "low":
		*l = 1
	case "high":
		*l = 2
	default:
		return errors.New("unknown level")
	}
	return nil
}

// fragile's String fails on its zero value.
type fragile struct{ n *int }

func (f fragile) String() string     { return fmt.Sprint(*f.n) }
func (f fragile) Set(s string) error { return nil }

type word string

func (w word) MarshalText() ([]byte, error) { return []byte(w), nil }

type csvList []string

func (c *csvList) String() string     { return strings.Join(*c, ",") }
func (c *csvList) Set(s string) error { *c = append(*c, strings.Split(s, ",")...); return nil }

func parse(fs *flag.FlagSet, out *bytes.Buffer, args ...string) {
	out.Reset()
	err := fs.Parse(args)
	fmt.Printf("%q -> err=%v rest=%q\n", args, err, fs.Args())
	if out.Len() > 0 {
		fmt.Printf("  output: %q\n", out.String())
	}
}

func main() {
	var out bytes.Buffer
	fs := flag.NewFlagSet("tool", flag.ContinueOnError)
	fs.SetOutput(&out)
	verbose := fs.Bool("v", false, "verbose output")
	count := fs.Int("count", 1, "how many `times` to run")
	big := fs.Int64("big", -1, "a big number")
	u := fs.Uint("u", 0, "unsigned")
	u64 := fs.Uint64("mask", 0xff, "bit mask")
	name := fs.String("name", "world", "who to greet\nsecond line")
	ratio := fs.Float64("ratio", 0, "a ratio")
	wait := fs.Duration("wait", 1500*time.Millisecond, "how long")
	var lv level
	fs.Var(&lv, "level", "log level")
	var list csvList
	fs.Var(&list, "list", "a comma-separated list")
	var seen []string
	fs.Func("tag", "add a tag", func(s string) error {
		if s == "" {
			return errors.New("empty tag")
		}
		seen = append(seen, s)
		return nil
	})
	var when time.Time
	fs.TextVar(&when, "when", time.Date(2024, 1, 2, 3, 4, 5, 0, time.UTC), "a time")

	parse(fs, &out, "-v", "--count=3", "-big", "-42", "-u=0x10", "--mask", "0o17", "-name", "Gopher", "-ratio=2.5e-1",
		"-wait", "1m2s", "-level=high", "-list", "a,b", "-list=c", "-tag", "x", "--tag=y", "-when=2025-06-07T08:09:10Z", "rest", "-v")
	fmt.Println(*verbose, *count, *big, *u, *u64, *name, *ratio, *wait, lv.String(), list, seen, when.Format(time.RFC3339))
	fmt.Println(fs.NFlag(), fs.NArg(), fs.Arg(0), fs.Arg(1), fs.Arg(2) == "", fs.Parsed(), fs.Name(), fs.ErrorHandling() == flag.ContinueOnError)
	fs.Visit(func(f *flag.Flag) { fmt.Print(f.Name, "=", f.Value, " ") })
	fmt.Println()

	parse(fs, &out, "-v=false", "--", "-count", "2")
	parse(fs, &out, "-", "-v")
	parse(fs, &out, "-count", "abc")
	parse(fs, &out, "-count=99999999999999999999")
	parse(fs, &out, "-v=maybe")
	parse(fs, &out, "-nope")
	parse(fs, &out, "-count")
	parse(fs, &out, "---count=1")
	parse(fs, &out, "-level", "mid")
	parse(fs, &out, "-tag=")
	parse(fs, &out, "-wait", "soon")
	parse(fs, &out, "-h")
	fmt.Println(errors.Is(fs.Parse([]string{"-help"}), flag.ErrHelp))

	err := fs.Set("count", "7")
	fmt.Println(err, *count)
	fmt.Println(fs.Set("missing", "1"), fs.Set("count", "x"))
	f := fs.Lookup("count")
	fmt.Println(f.Name, f.DefValue, f.Usage, f.Value.(flag.Getter).Get(), fs.Lookup("zzz") == nil)
	nm, us := flag.UnquoteUsage(f)
	fmt.Printf("%q %q\n", nm, us)

	// Help texts.
	out.Reset()
	fs.PrintDefaults()
	fmt.Print(out.String())
	out.Reset()
	fs.Usage()
	fmt.Println(strings.SplitN(out.String(), "\n", 2)[0])
	two := 2
	zf := flag.NewFlagSet("zeros", flag.ContinueOnError)
	zf.SetOutput(&out)
	var l3 level = 3
	zf.Var(&l3, "l3", "level three")
	zf.Var(fragile{&two}, "fragile", "fails on zero")
	out.Reset()
	zf.PrintDefaults()
	fmt.Print(out.String())
	func() {
		defer func() { fmt.Println("panic:", recover()) }()
		zf.TextVar(new(time.Time), "tv", word("x"), "")
	}()
	anon := flag.NewFlagSet("", flag.ContinueOnError)
	anon.SetOutput(&out)
	anon.Bool("x", true, "")
	out.Reset()
	anon.Parse([]string{"-y"})
	fmt.Printf("%q\n", out.String())
	fs.Usage = func() { fmt.Fprintln(fs.Output(), "custom usage") }
	parse(fs, &out, "-bad")

	// Redefinition and bad names panic.
	for _, n := range []string{"count", "-dash", "a=b"} {
		func() {
			defer func() { fmt.Println("panic:", recover()) }()
			fs.Int(n, 0, "")
		}()
	}
	pf := flag.NewFlagSet("p", flag.PanicOnError)
	pf.SetOutput(&out)
	func() {
		defer func() { fmt.Println("panic:", recover()) }()
		pf.Parse([]string{"-q"})
	}()

	// The command line: a program's own flags; ExitOnError exits with 2.
	flag.CommandLine.SetOutput(os.Stdout)
	flag.Usage = func() { fmt.Println("usage: prog [flags]"); flag.PrintDefaults() }
	n := flag.Int("n", 5, "number")
	flag.Bool("dry-run", false, "do nothing")
	flag.Parse()
	fmt.Println(*n, flag.NArg(), flag.NFlag(), flag.Parsed(), flag.Lookup("n").DefValue)
	flag.Set("n", "6")
	flag.Visit(func(f *flag.Flag) { fmt.Println("set:", f.Name) })
	flag.CommandLine.Parse([]string{"-n", "x"})
	fmt.Println("not reached")
}
