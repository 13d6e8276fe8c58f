package main

import (
	"fmt"
	"os"
)

func main() {
	fmt.Println(os.Getenv("GOI_PRIVATE"))
	os.Setenv("GOI_SET_BY_SCRIPT", "1")
	v, ok := os.LookupEnv("GOI_SET_BY_SCRIPT")
	fmt.Println(v, ok)
}
