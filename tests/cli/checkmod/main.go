package main

import (
	"fmt"

	"example.com/checkmod/util"
)

func main() { fmt.Println(util.Twice(21)) }
