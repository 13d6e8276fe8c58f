package main

import "example.com/app/util"

func main() {
	var n int = util.Name
	_ = n
}
