package rand_test

import (
	"bytes"
	"testing"

	"gosrctest/crypto/rand"
)

func TestRead(t *testing.T) {
	a, b := make([]byte, 100000), make([]byte, 100000)
	if n, err := rand.Read(a); n != len(a) || err != nil {
		t.Fatal(n, err)
	}
	if n, err := rand.Reader.Read(b); n != len(b) || err != nil || bytes.Equal(a, b) {
		t.Fatal(n, err)
	}
	// Each byte value turns up about 100000/256 times.
	var counts [256]int
	for _, c := range a {
		counts[c]++
	}
	for v, c := range counts {
		if c < 250 || c > 550 {
			t.Errorf("byte %d seen %d times", v, c)
		}
	}
}
