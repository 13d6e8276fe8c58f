package main

import (
	"fmt"
	"strings"
	"text/tabwriter"
)

func main() {
	var out strings.Builder
	w := tabwriter.NewWriter(&out, 0, 8, 2, ' ', 0)
	fmt.Fprintln(w, "NAME\tIMAGE\tSTATUS")
	fmt.Fprintln(w, "web\tnginx:1.25\tUp 3 hours")
	fmt.Fprintln(w, "database-primary\tpostgres:16\tExited (0)")
	fmt.Fprintln(w, "cache\tredis\tUp")
	w.Flush()

	w = tabwriter.NewWriter(&out, 5, 0, 1, '.', tabwriter.AlignRight|tabwriter.Debug)
	fmt.Fprintln(w, "a\tb\tc")
	fmt.Fprintln(w, "aaa\tbbbbbb\tc")
	fmt.Fprintln(w, "x\ty")
	fmt.Fprintln(w)
	fmt.Fprintln(w, "new\tblock\t")
	w.Flush()

	w = tabwriter.NewWriter(&out, 0, 4, 0, '\t', tabwriter.TabIndent)
	fmt.Fprintln(w, "func\tmain() {")
	fmt.Fprintln(w, "\tx := 1\t// one")
	fmt.Fprintln(w, "\tlonger := 2\t// two")
	fmt.Fprintln(w, "}")
	w.Flush()

	w = tabwriter.NewWriter(&out, 0, 8, 1, '-', tabwriter.FilterHTML|tabwriter.StripEscape|tabwriter.DiscardEmptyColumns)
	fmt.Fprintln(w, "<b>bold</b>\t&amp;\t\xffesc\taped\xff\tend")
	fmt.Fprintln(w, "plain\t\vx\t\tend")
	fmt.Fprint(w, "unterminated\tlast")
	w.Flush()
	fmt.Printf("%s\n", out.String())
	fmt.Printf("%q\n", out.String()[:40])
}
