package main

import (
	"fmt"
	"strings"
)

type Money struct {
	Cents int64
	Cur   string
}

// Format writes the amount with the verb's width, precision and flags.
func (m Money) Format(f fmt.State, verb rune) {
	switch verb {
	case 'v', 's':
		prec, ok := f.Precision()
		if !ok {
			prec = 2
		}
		s := fmt.Sprintf("%.*f %s", prec, float64(m.Cents)/100, m.Cur)
		if f.Flag('+') {
			s = "+" + s
		}
		if w, ok := f.Width(); ok && len(s) < w {
			if f.Flag('-') {
				s += strings.Repeat(".", w-len(s))
			} else {
				s = strings.Repeat(".", w-len(s)) + s
			}
		}
		fmt.Fprint(f, s)
	default:
		fmt.Fprintf(f, "%%!%c(Money)", verb)
	}
}

type Pair struct {
	A, B Money
}

type Hex int

func (h Hex) Format(f fmt.State, c rune) { fmt.Fprintf(f, "0x%X", int(h)) }

func main() {
	m := Money{12345, "EUR"}
	fmt.Printf("[%v] [%s] [%.1v] [%+v] [%14v] [%-14v] [%d]\n", m, m, m, m, m, m, m)
	fmt.Println(m, &m)
	fmt.Printf("%v\n", Pair{m, Money{5, "USD"}})
	fmt.Println(fmt.Sprint(Hex(255)), fmt.Sprintf("%d|%x|%#v", Hex(1), Hex(2), Hex(3)))
	fmt.Println([]Hex{10, 11})
}
