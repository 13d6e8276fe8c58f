// Range over functions: iteration variables against the yield parameters,
// and the shapes that are not iterators.
package main

func seq0(yield func() bool)          {}
func seq1(yield func(int) bool)       {}
func seq2(yield func(string, int) bool) {}
func notIter(n int)                   {}
func noBool(yield func(int))          {}
func tooMany(yield func(int, int, int) bool) {}

func main() {
	for range seq0 {
	}
	for x := range seq0 { // ERROR "range over seq0 \(value of type func\(func\(\) bool\)\) permits no iteration variables"
		_ = x
	}
	for x, y := range seq1 { // ERROR "range over seq1 \(value of type func\(func\(int\) bool\)\) permits only one iteration variable"
		_, _ = x, y
	}
	for k, v := range seq2 {
		var s string = v // ERROR "cannot use v \(variable of type int\) as string value in variable declaration"
		_, _ = k, s
	}
	for range notIter { // ERROR "cannot range over notIter \(value of type func\(int\)\): func must be func\(yield func\(...\) bool\): argument is not func"
	}
	for range noBool { // ERROR "cannot range over noBool .*: func must be func\(yield func\(...\) bool\): yield func does not return bool"
	}
	for range tooMany { // ERROR "yield func has too many parameters"
	}
}
