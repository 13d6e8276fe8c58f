package main

import (
	"errors"
	"fmt"
)

type Level int

func (l Level) String() string { return [...]string{"low", "mid", "high"}[l] }

type Config struct {
	Name  string
	Level Level
	level Level
	Err   error
	err   error
	Next  *Config
	Tags  map[string]Level
}

type List []Level

func main() {
	c := Config{Name: "a", Level: 2, level: 1, Err: errors.New("bad"), Tags: map[string]Level{"x": 0}}
	fmt.Printf("%v\n", c)
	fmt.Printf("%+v\n", c)
	fmt.Printf("%v\n", &Config{Name: "b", Level: 1})
	fmt.Println(List{0, 1, 2}, [2]Level{1, 2})
	fmt.Printf("%d %s %x\n", Level(1), Level(1), Level(2))
	fmt.Printf("%v %+v\n", struct{ L []Level }{[]Level{1}}, struct{ l []Level }{[]Level{1}})
}
