package main

func main() {
	println("hello", 42, -7, true, false)
	println(3.5, -0.25, 1e21, 100.0)
	var u uint64 = 18446744073709551615
	println(u)
	print("no newline", 1, 2, "\n")
	var f32 float32 = 1.5
	println(f32)
	println(complex(1.5, -2))
	var p *int
	println(p == nil)
	var e interface{}
	println(e == nil)
	println()
}
