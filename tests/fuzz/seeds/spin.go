package main

func main() {
	done := make(chan bool)
	for i := 0; i < 4; i++ {
		go func() {
			for {
			}
		}()
	}
	for {
		select {
		case <-done:
			return
		default:
		}
	}
}
