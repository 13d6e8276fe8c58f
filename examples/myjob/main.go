// The bundled example job: it greets, records a few values in the job's
// shared state and leaves some globals for the run report.
package main

import (
	"fmt"
	"strings"

	"corvane/state"
)

var (
	Greeting = "hello from corvane"
	Targets  = []string{"build", "test", "deploy"}
	Attempts = 3
)

func main() {
	fmt.Println(Greeting)
	for i, t := range Targets {
		state.Set(fmt.Sprintf("step%d", i+1), strings.ToUpper(t))
	}
	state.Set("attempts", Attempts)
	fmt.Println("recorded", len(state.Keys()), "state entries")
}
