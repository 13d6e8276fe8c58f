// A stand-in for package os in checker tests.
package os

var Args []string

func Exit(code int) {}

func Getenv(key string) string { return "" }
