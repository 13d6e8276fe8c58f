// The other half of an import cycle, for checker tests.
package b

import "example.com/cycle/a"

func G() { a.F() }
