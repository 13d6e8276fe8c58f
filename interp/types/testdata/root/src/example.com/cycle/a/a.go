// One half of an import cycle, for checker tests.
package a

import "example.com/cycle/b"

func F() { b.G() }
