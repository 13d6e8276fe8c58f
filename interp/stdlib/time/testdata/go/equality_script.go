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
	var t time.Time
	fmt.Println(t.UnmarshalJSON([]byte(`"2023-04-05T06:07:08.5+02:00"`)), t)
	fmt.Println(t.UnmarshalJSON([]byte(`null`)), t.IsZero())
	fmt.Println(t.UnmarshalJSON([]byte(`"yesterday"`)), t.IsZero())
	fmt.Println(t.UnmarshalText([]byte("2023-04-05T06:07:08Z")), t)
	var u interface{ UnmarshalText([]byte) error } = &t
	fmt.Println(u != nil)
}
