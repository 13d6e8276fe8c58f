package main

import (
	"fmt"
	"time"
)

func main() {
	d := 90 * time.Minute
	fmt.Println(d, d.Hours(), time.Second.String(), time.Duration(1500)*time.Microsecond)
	fmt.Println(d.Round(time.Hour), d.Truncate(time.Hour), (-d).Abs())
	p, err := time.ParseDuration("1h15m30.5s")
	fmt.Println(p, err, p.Seconds())
	_, err = time.ParseDuration("5 apples")
	fmt.Println(err)

	t := time.Date(2023, time.March, 26, 1, 30, 0, 0, time.UTC)
	fmt.Println(t)
	fmt.Println(t.Year(), t.Month(), t.Day(), t.Weekday(), t.YearDay(), t.Unix())
	y, m, dd := t.Date()
	fmt.Println(y, m, dd, m == time.March)
	berlin, err := time.LoadLocation("Europe/Berlin")
	fmt.Println(err, berlin)
	fmt.Println(t.In(berlin), t.In(berlin).Add(time.Hour).Format(time.RFC1123Z))
	name, off := t.In(berlin).Zone()
	fmt.Println(name, off)
	fmt.Println(t.Format(time.Kitchen), t.Format("Mon Jan _2 2006 .000"), t.AddDate(0, 1, 10).Format(time.RFC3339))
	u, err := time.Parse(time.RFC3339, "2023-03-26T03:30:00+02:00")
	fmt.Println(u, err, u.Equal(t.Add(time.Hour)), u.Sub(t), u.After(t), u.Before(t))
	_, err = time.Parse("2006-01-02", "2023-02-30")
	fmt.Println(err)
	_, err = time.Parse("2006-01-02", "yesterday")
	if pe, ok := err.(*time.ParseError); ok {
		fmt.Println("ParseError", pe.Layout, pe.Value, pe.LayoutElem, pe.ValueElem)
	}
	fmt.Println(err)
	_, err = time.LoadLocation("Mars/Olympus")
	fmt.Println(err)
	fmt.Println(time.Unix(1e9, 0).UTC(), time.UnixMilli(1500).UTC().Format(time.StampMilli))
	js, err := t.In(berlin).MarshalJSON()
	fmt.Println(string(js), err)
	_, err = time.Date(10000, 1, 1, 0, 0, 0, 0, time.UTC).MarshalText()
	fmt.Println(err)
	fmt.Println(string(t.AppendFormat([]byte("at "), time.Kitchen)))
	fmt.Printf("%#v\n", t)
	var zero time.Time
	fmt.Println(zero.IsZero(), zero)

	start := time.Now()
	time.Sleep(20 * time.Millisecond)
	el := time.Since(start)
	fmt.Println(el >= 20*time.Millisecond, el < 5*time.Second)

	timer := time.NewTimer(10 * time.Millisecond)
	<-timer.C
	fmt.Println("timer fired", timer.Stop())
	select {
	case <-time.After(5 * time.Millisecond):
		fmt.Println("after")
	case <-time.After(time.Second):
		fmt.Println("too late")
	}
	tk := time.NewTicker(2 * time.Millisecond)
	n := 0
	for range tk.C {
		n++
		if n == 3 {
			tk.Stop()
			break
		}
	}
	fmt.Println("ticks", n)
	done := make(chan bool)
	time.AfterFunc(time.Millisecond, func() { done <- true })
	fmt.Println("afterfunc", <-done)
	fmt.Println(len(time.Now().Format(time.RFC3339)) >= 20, time.Now().Year() > 2000, time.Now().Sub(start) > 0)
	var s fmt.Stringer = 2 * time.Second
	var ms interface{} = time.July
	fmt.Println(s.String(), ms, time.Saturday)
	rt := time.NewTimer(time.Hour)
	fmt.Println("reset", rt.Reset(time.Millisecond))
	<-rt.C
	fmt.Printf("%v %s %d\n", time.Minute, time.Minute, time.Minute)
	stopped := time.AfterFunc(time.Hour, func() { fmt.Println("never") })
	fmt.Println("stopped", stopped.Stop())
}
