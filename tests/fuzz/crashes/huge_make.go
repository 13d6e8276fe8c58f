package main

// More than any heap can hold: Go ends with "fatal error: runtime: out of memory".
func main() {
	b := make([]byte, 1<<40)
	println(len(b))
}
