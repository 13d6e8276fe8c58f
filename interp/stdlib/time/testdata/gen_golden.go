// Prints the expected results of the time package's C++ tests, one case a
// line, fields separated by tabs. Run with TZ=UTC:
//
//	TZ=UTC go run gen_golden.go > golden.txt
package main

import (
	"fmt"
	"strings"
	"time"
)

func esc(s string) string { return strings.NewReplacer("\t", `\t`, "\n", `\n`).Replace(s) }

func line(fields ...interface{}) {
	parts := make([]string, len(fields))
	for i, f := range fields {
		parts[i] = esc(fmt.Sprint(f))
	}
	fmt.Println(strings.Join(parts, "\t"))
}

func show(t time.Time) string {
	name, off := t.Zone()
	return fmt.Sprintf("%s|%d|%s|%d", t.Format("2006-01-02T15:04:05.999999999"), t.Unix(), name, off)
}

func main() {
	for _, d := range []time.Duration{0, 1, 999, 1000, 1500, time.Millisecond + 1, 1500 * time.Millisecond,
		-time.Second, 90 * time.Minute, 100*time.Hour + 1, 1<<63 - 1, -1 << 63, 59*time.Second + 999999999} {
		line("dur", int64(d), d.String(), d.Hours(), d.Minutes(), d.Seconds(), d.Milliseconds(), d.Microseconds())
	}
	for _, s := range []string{"0", "1s", "1.5h", "-2m3.5s", "+5ms", "1us", "1µs", "1μs", "3ns", ".5s", "1.s",
		"", "x", "1", "1x", "1hh", "9223372036854775807ns", "9223372036854775808ns", "-9223372036854775808ns",
		"2562047h47m16.854775807s", "2562048h", "1.0000000000000000001s", ".", "-", "1\t", "5m\xff", "1h1"} {
		d, err := time.ParseDuration(s)
		if err != nil {
			line("parsedur", s, "err", err)
		} else {
			line("parsedur", s, "ok", int64(d))
		}
	}
	for _, c := range [][2]time.Duration{{1500, 1000}, {-1500, 1000}, {1499, 1000}, {2500, 1000}, {-2500, 1000},
		{1<<63 - 1, time.Hour}, {-1 << 63, time.Hour}, {12345, 0}, {12345, -5}, {time.Hour + 29*time.Minute, time.Hour}} {
		line("durround", int64(c[0]), int64(c[1]), int64(c[0].Round(c[1])), int64(c[0].Truncate(c[1])))
	}

	zones := []string{"UTC", "America/New_York", "Europe/Berlin", "Australia/Sydney", "Asia/Kolkata",
		"America/Sao_Paulo", "Pacific/Chatham", "Asia/Tokyo"}
	instants := []int64{0, 1e9, 1679785200, 1679792400, 1698541200, 1711846800, 4102444800, 4118061600,
		-1e10, 253402300799, 1600000000}
	for _, z := range zones {
		loc, err := time.LoadLocation(z)
		if err != nil {
			panic(err)
		}
		for _, u := range instants {
			t := time.Unix(u, 123456789).In(loc)
			y, w := t.ISOWeek()
			line("zone", z, u, t.Format("2006-01-02 15:04:05.000 MST -0700 Mon"), t.YearDay(), y, w, t.String())
		}
	}
	for _, n := range []string{"Mars/Olympus", "../etc/passwd", "/etc/localtime", "", "UTC", "Local"} {
		loc, err := time.LoadLocation(n)
		if err != nil {
			line("load", n, "err", err)
		} else {
			line("load", n, "ok", loc.String())
		}
	}

	layouts := []string{time.Layout, time.ANSIC, time.UnixDate, time.RubyDate, time.RFC822, time.RFC822Z,
		time.RFC850, time.RFC1123, time.RFC1123Z, time.RFC3339, time.RFC3339Nano, time.Kitchen, time.Stamp,
		time.StampMilli, time.StampMicro, time.StampNano,
		"2006-01-02 15:04:05.000000000", "06 1 2 3 4 5 pm PM", "_2 __2 002 Jan January Mon Monday",
		"Z07 Z0700 Z07:00 Z070000 Z07:00:00 -07 -0700 -07:00 -070000 -07:00:00",
		"15:04:05,000 .9 .99 ,999999 .0000000000", "x_2006y 2006_01 1.000 05.00x", "03:04:05 pm 15h"}
	fixed := []*time.Location{time.UTC, time.FixedZone("", -(7*3600 + 30*60 + 15)), time.FixedZone("XYZ", 5*3600+45*60)}
	ny, _ := time.LoadLocation("America/New_York")
	fixed = append(fixed, ny)
	times := []time.Time{
		time.Date(2009, 11, 10, 23, 4, 5, 120000000, time.UTC),
		time.Date(2023, 1, 2, 0, 0, 0, 0, time.UTC),
		time.Date(1999, 12, 31, 12, 59, 59, 999999999, time.UTC),
		time.Date(5, 7, 4, 9, 8, 7, 1000, time.UTC),
	}
	for li, l := range layouts {
		for ti, t := range times {
			for zi, z := range fixed {
				line("format", li, ti, zi, t.In(z).Format(l))
			}
		}
	}

	parses := [][2]string{
		{time.RFC3339, "2006-01-02T15:04:05Z"},
		{time.RFC3339, "2006-01-02T15:04:05+07:00"},
		{time.RFC3339, "2006-01-02T15:04:05.123456789-05:00"},
		{time.RFC3339Nano, "2023-06-01T10:00:00.5Z"},
		{time.RFC3339, "2023-06-01T10:00:00-04:00"},
		{time.RFC1123, "Mon, 02 Jan 2006 15:04:05 MST"},
		{time.RFC1123, "Mon, 02 Jan 2006 15:04:05 EST"},
		{time.RFC1123, "Mon, 02 Jan 2006 15:04:05 GMT+3"},
		{time.RFC1123, "Mon, 02 Jan 2006 15:04:05 UTC"},
		{time.RFC1123Z, "Mon, 02 Jan 2006 15:04:05 -0800"},
		{time.Kitchen, "3:04PM"},
		{time.Kitchen, "12:30AM"},
		{time.ANSIC, "Mon Jan  2 15:04:05 2006"},
		{time.ANSIC, "mon JAN  2 15:04:05 2006"},
		{"2006-01-02", "2023-02-29"},
		{"2006-01-02", "2024-02-29"},
		{"2006-01-02", "x"},
		{"2006-01-02", "2023-13-01"},
		{"2006-01-02", "2023-1-01"},
		{"2006-01-02", "2023-01-02 extra"},
		{"2006-01-02 15:04", "2023-01-02 24:00"},
		{"2006-01-02 15:04", "2023-01-02 23:60"},
		{"15:04:05", "23:59:59.123"},
		{"15:04:05", "23:59:60"},
		{"15:04:05.000", "23:59:59.12"},
		{"15:04:05.999", "23:59:59"},
		{"2006 002", "2024 060"},
		{"2006 __2", "2023  32"},
		{"2006 002 01", "2023 032 03"},
		{"2006 002", "2023 366"},
		{"Jan _2", "Feb  3"},
		{"Jan 2 06", "Feb 3 68"},
		{"Jan 2 06", "Feb 3 69"},
		{"Monday 2006", "Funday 2006"},
		{"-07:00", "+25:00"},
		{"-0700", "+0560"},
		{"Z07:00", "Z"},
		{"Z07:00", "+05:30"},
		{"-07", "-03"},
		{"2006-01-02 15:04:05 -0700 MST", "2023-03-01 12:00:00 +0100 CET"},
		{"2006-01-02 15:04:05 MST", "2023-03-01 12:00:00 XYZW"},
		{"2006-01-02 15:04:05 MST", "2023-03-01 12:00:00 ab"},
		{"01/02/2006", "1/2/2006"},
		{"3:04pm", "3:04PM"},
		{"", ""},
		{"", "x"},
		{"2006-01-02T15:04:05", "2006-01-02T15:04:05,25"},
		{"2006", "12345"},
		{"Jan", "\xffan"},
		{"2006-01", "20x6-01"},
		{"15:04:05.000", "10:00:00.1x3"},
		{"-07:00", "+0x:00"},
	}
	berlin, _ := time.LoadLocation("Europe/Berlin")
	for _, p := range parses {
		t, err := time.Parse(p[0], p[1])
		if err != nil {
			line("parse", p[0], p[1], "err", err)
		} else {
			line("parse", p[0], p[1], "ok", show(t))
		}
		t, err = time.ParseInLocation(p[0], p[1], berlin)
		if err != nil {
			line("parsein", p[0], p[1], "err", err)
		} else {
			line("parsein", p[0], p[1], "ok", show(t))
		}
	}

	for _, c := range [][8]int{{2023, 1, 31, 0, 0, 0, 0, 0}, {2023, 14, 1, 25, 61, 61, 1e9 + 5, 0}, {2023, 0, 0, 0, 0, 0, 0, 0},
		{2024, 2, 29, 12, 0, 0, 0, 0}, {2023, 3, 26, 2, 30, 0, 0, 1}, {2023, 10, 29, 2, 30, 0, 0, 1},
		{1, 1, 1, 0, 0, 0, 0, 0}, {-1, 12, 31, 23, 59, 59, 0, 0}, {2023, 1, 1, -1, -1, -1, -1, 0}, {10000, 1, 1, 0, 0, 0, 0, 0}} {
		loc := time.UTC
		if c[7] == 1 {
			loc = berlin
		}
		t := time.Date(c[0], time.Month(c[1]), c[2], c[3], c[4], c[5], c[6], loc)
		y, w := t.ISOWeek()
		line("date", c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], t.String(), t.Unix(), t.Weekday(), t.YearDay(), y, w,
			t.AddDate(0, 1, 0).String(), t.AddDate(-1, 0, 1).String(), t.IsZero())
	}
	base := time.Date(2023, 5, 17, 13, 47, 31, 987654321, time.UTC)
	for _, d := range []time.Duration{0, -1, time.Nanosecond, time.Second, time.Minute, 15 * time.Minute, time.Hour, 24 * time.Hour, 7 * time.Second} {
		line("tround", int64(d), base.Round(d).String(), base.Truncate(d).String())
	}
	u := time.Date(1, 1, 1, 0, 0, 0, 0, time.UTC)
	line("sub", int64(base.Sub(u)), int64(u.Sub(base)), int64(base.Sub(base.Add(-90*time.Minute))), base.Before(u), base.After(u), base.Equal(base.In(berlin)))
	for m := 0; m <= 13; m++ {
		line("month", m, time.Month(m).String(), time.Weekday(m%9).String())
	}
	line("zero", time.Time{}.String(), time.Time{}.Unix(), time.Time{}.UnixNano(), time.Unix(-5, -1).String(), time.UnixMilli(-1500).String(), time.UnixMicro(1500001).String())
}
