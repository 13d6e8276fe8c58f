package main

import "fmt"

type Shape interface {
	Area() float64
	Name() string
}

type Rect struct{ W, H float64 }
type Circle struct{ R float64 }

func (r Rect) Area() float64    { return r.W * r.H }
func (r Rect) Name() string      { return "rect" }
func (c *Circle) Area() float64 { return 3 * c.R * c.R }
func (c *Circle) Name() string   { return "circle" }

type Named struct{ name string }

func (n Named) Hello() string { return "hello " + n.name }
func (n *Named) Rename(s string) { n.name = s }

type Employee struct {
	Named
	ID int
}

type Counter int

func (c *Counter) Inc() { *c++ }
func (c Counter) Get() int { return int(c) }

type Stringer interface{ String() string }

func (c Counter) String() string { return fmt.Sprintf("Counter(%d)", int(c)) }

func main() {
	shapes := []Shape{Rect{2, 3}, &Circle{1}}
	total := 0.0
	for _, s := range shapes {
		fmt.Println(s.Name(), s.Area())
		total += s.Area()
	}
	fmt.Println(total)

	e := Employee{Named{"ann"}, 7}
	fmt.Println(e.Hello(), e.ID)
	e.Rename("bob")
	fmt.Println(e.Hello())

	// Method values and expressions.
	h := e.Hello
	e.Rename("carl")
	fmt.Println(h(), e.Hello())
	f := Named.Hello
	fmt.Println(f(Named{"dora"}))
	g := (*Named).Rename
	g(&e.Named, "eve")
	fmt.Println(e.name)

	var c Counter
	c.Inc()
	c.Inc()
	inc := c.Inc
	inc()
	fmt.Println(c.Get(), c)

	var s Stringer = c
	fmt.Println(s.String())
	if st, ok := interface{}(c).(Stringer); ok {
		fmt.Println("is a Stringer:", st.String())
	}
	var sh Shape = Rect{1, 1}
	if _, ok := sh.(*Circle); !ok {
		fmt.Println("not a circle")
	}
	area := sh.Area
	fmt.Println(area())
}
