// Help texts: the per-flag lines of PrintDefaults and the usage message.
package flag

import (
	"fmt"
	"reflect"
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

// isZeroDefault reports whether def, a flag's default as text, is what a
// zero value of the flag's Value type prints (then PrintDefaults leaves
// it out). For a pointer type the zero value is a pointer to a new zero
// element. A String method that panics on the zero value gives an error.
func isZeroDefault(fl *Flag, def string) (zero bool, err error) {
	typ := reflect.TypeOf(fl.Value)
	var z reflect.Value
	if typ.Kind() == reflect.Pointer {
		z = reflect.New(typ.Elem())
	} else {
		z = reflect.Zero(typ)
	}
	defer func() {
		if e := recover(); e != nil {
			if typ.Kind() == reflect.Pointer {
				typ = typ.Elem()
			}
			err = fmt.Errorf("panic calling String method on zero %v for flag %s: %v", typ, fl.Name, e)
		}
	}()
	return def == z.Interface().(Value).String(), nil
}

// PrintDefaults writes to Output one entry per defined flag, in name
// order: "  -name type" then the usage on the next line after a tab (on the
// same line for a one-letter name without a type), and " (default v)"
// unless the default is the zero value. Values whose String panics on a
// zero value are listed after the entries.
func (f *FlagSet) PrintDefaults() {
	var zeroErrs []error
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
		if zero, err := isZeroDefault(fl, fl.DefValue); err != nil {
			zeroErrs = append(zeroErrs, err)
		} else if !zero {
			if _, quoted := fl.Value.(*stringValue); quoted {
				fmt.Fprintf(&b, " (default %q)", fl.DefValue)
			} else {
				fmt.Fprintf(&b, " (default %v)", fl.DefValue)
			}
		}
		b.WriteString("\n")
		fmt.Fprint(f.Output(), b.String())
	})
	if len(zeroErrs) > 0 {
		fmt.Fprintln(f.Output())
		for _, err := range zeroErrs {
			fmt.Fprintln(f.Output(), err)
		}
	}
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
