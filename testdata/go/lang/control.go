package main

import "fmt"

func classify(x interface{}) string {
	switch v := x.(type) {
	case nil:
		return "nil"
	case int:
		return fmt.Sprint("int ", v+1)
	case string, []byte:
		return fmt.Sprint("text ", v)
	case error:
		return "error " + v.Error()
	case fmt.Stringer:
		return "stringer"
	default:
		return fmt.Sprintf("other %T", v)
	}
}

func grade(n int) string {
	switch {
	case n >= 90:
		return "A"
	case n >= 80:
		return "B"
	default:
		return "C"
	}
}

func main() {
	for _, x := range []interface{}{nil, 41, "s", []byte("b"), fmt.Errorf("e"), 2.5} {
		fmt.Println(classify(x))
	}
	fmt.Println(grade(95), grade(85), grade(10))

	switch x := 2; x {
	case 1:
		fmt.Println("one")
	case 2:
		fmt.Println("two")
		fallthrough
	case 3:
		fmt.Println("three (fallthrough)")
	case 4:
		fmt.Println("four")
	}

outer:
	for i := 0; i < 3; i++ {
		for j := 0; j < 3; j++ {
			if j == 2 {
				continue outer
			}
			if i == 2 {
				break outer
			}
			fmt.Print(i, j, " ")
		}
	}
	fmt.Println()

	i := 0
loop:
	if i < 5 {
		i++
		goto loop
	}
	fmt.Println("i =", i)

	n := 0
	for {
		n++
		if n > 10 {
			break
		}
		if n%2 == 0 {
			continue
		}
		fmt.Print(n, ",")
	}
	fmt.Println()

	for i, r := range "héllo" {
		fmt.Print(i, ":", string(r), " ")
	}
	fmt.Println()
	arr := [3]string{"a", "b", "c"}
	for i, s := range arr {
		arr[2] = "z"
		fmt.Print(i, s)
	}
	fmt.Println()
	ch := make(chan int, 3)
	ch <- 1
	ch <- 2
	ch <- 3
	close(ch)
	for v := range ch {
		fmt.Print(v)
	}
	fmt.Println()
}
