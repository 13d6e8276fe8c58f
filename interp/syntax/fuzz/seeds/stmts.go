package p
func f() {
	switch x := y.(type) {
	case int:
	default:
	}
	select {
	case v, ok := <-c:
	case c <- 1:
	}
	goto L
L:
	defer func() { recover() }()
}
