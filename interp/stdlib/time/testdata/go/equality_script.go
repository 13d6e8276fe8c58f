package main

import (
	"fmt"
	"time"
)

func main() {
	a := time.Unix(1, 0).UTC()
	b := time.Unix(2, 0).UTC()
	c := time.Unix(1, 0).UTC()
	fmt.Println(a == b, a == c, a != b)
	m := map[time.Time]string{a: "a", b: "b"}
	fmt.Println(len(m), m[c])
	fmt.Println(time.Second == time.Duration(1e9), time.January < time.March)
}
