// Help texts: the per-flag lines of PrintDefaults and the usage message.
package flag

import (
	"fmt"
	"strings"
)

// UnquoteUsage returns the name to show for a flag's value and its usage
// text. A name in back quotes in the usage is taken (and the quotes
// dropped); otherwise the name follows the value's kind: "" for booleans,
// "int", "uint", "float", "string", "duration", or "value".
func UnquoteUsage(flag *Flag) (name string, usage string) {
	usage = flag.Usage
	if open := strings.IndexByte(usage, '`'); open >= 0 {
		if n := strings.IndexByte(usage[open+1:], '`'); n >= 0 {
			name = usage[open+1 : open+1+n]
			return name, usage[:open] + name + usage[open+1+n+1:]
		}
	}
	switch flag.Value.(type) {
	case boolFlag:
		return "", usage
	case *durationValue:
		return "duration", usage
	case *float64Value:
		return "float", usage
	case *intValue, *int64Value:
		return "int", usage
	case *stringValue:
		return "string", usage
	case *uintValue, *uint64Value:
		return "uint", usage
	}
	return "value", usage
}

// zeroText reports whether def, a flag's default as text, is what the
// zero value of v's type prints, so that PrintDefaults leaves it out. For
// this package's values that text is known; for others (reflect being out
// of reach) def is compared with the usual renderings of empty values.
func zeroText(v Value, def string) bool {
	switch v.(type) {
	case *boolValue:
		return def == "false"
	case *intValue, *int64Value, *uintValue, *uint64Value, *float64Value:
		return def == "0"
	case *stringValue, textValue, funcValue:
		return def == ""
	case *durationValue:
		return def == "0s"
	}
	switch def {
	case "", "0", "false", "0s", "[]", "<nil>", "map[]", "{}":
		return true
	}
	return false
}

// PrintDefaults writes to Output one entry per defined flag, in name
// order: "  -name type" then the usage on the next line after a tab (on the
// same line for a one-letter name without a type), and " (default v)"
// unless the default is the zero value.
func (f *FlagSet) PrintDefaults() {
	f.VisitAll(func(fl *Flag) {
		var b strings.Builder
		b.WriteString("  -")
		b.WriteString(fl.Name)
		name, usage := UnquoteUsage(fl)
		if name != "" {
			b.WriteString(" ")
			b.WriteString(name)
		}
		// Up to "  -x" the usage fits after a tab on the same line.
		if b.Len() <= 4 {
			b.WriteString("\t")
		} else {
			b.WriteString("\n    \t")
		}
		b.WriteString(strings.ReplaceAll(usage, "\n", "\n    \t"))
		if !zeroText(fl.Value, fl.DefValue) {
			if _, quoted := fl.Value.(*stringValue); quoted {
				fmt.Fprintf(&b, " (default %q)", fl.DefValue)
			} else {
				fmt.Fprintf(&b, " (default %v)", fl.DefValue)
			}
		}
		b.WriteString("\n")
		fmt.Fprint(f.Output(), b.String())
	})
}

// defaultUsage is a new FlagSet's Usage: a heading and PrintDefaults.
func (f *FlagSet) defaultUsage() {
	if f.name == "" {
		fmt.Fprintf(f.Output(), "Usage:\n")
	} else {
		fmt.Fprintf(f.Output(), "Usage of %s:\n", f.name)
	}
	f.PrintDefaults()
}
