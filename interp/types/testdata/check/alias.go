package main

// Aliases that refer to defined types declared later, which refer back.
type HandlerFunc = func(c *Context)

type Context struct{ handlers []HandlerFunc }

type Walker = interface{ Walk(n *Node) }

type Node struct {
	kids []*Node
	w    Walker
}

func (n *Node) Walk(m *Node) {}

var root = &Node{}

func main() {
	c := &Context{}
	c.handlers = append(c.handlers, func(c *Context) {})
	for _, h := range c.handlers {
		h(c)
	}
	root.w = root
	root.w.Walk(nil)
	var _ HandlerFunc = 1 // ERROR "cannot use 1 \(untyped int constant\) as func\(c \*Context\)|cannot use 1 \(untyped int constant\) as func\(\*Context\) value in variable declaration"
}
