package main

import (
	"fmt"
	"os"
)

func main() {
	err := os.WriteFile("written.txt", []byte("x"), 0644)
	fmt.Println(err != nil)
	_, err = os.OpenFile("written.txt", os.O_CREATE|os.O_WRONLY, 0644)
	fmt.Println(err != nil)
	_, err = os.Stat("written.txt")
	fmt.Println(os.IsNotExist(err))
	fmt.Println(os.Setenv("FUZZ_SET", "1") != nil, os.Getenv("FUZZ_SET") == "")
	defer func() { fmt.Println("recovered:", recover() != nil) }()
	os.Clearenv()
}
