// gen_golden writes yamlv3_golden.txt: random values and the text Go's
// gopkg.in/yaml.v3 marshals them to, for the encoder's golden test.
//
// Run with Debian's golang-gopkg-yaml.v3-dev installed:
//
//	GOPATH=/usr/share/gocode GO111MODULE=off go run gen_golden.go > yamlv3_golden.txt
//
// Each line is a value in prefix notation, a tab, and the Base64 of the YAML:
// n null, t/f truth values, i:N and u:N integers, d:HEX float64 bits,
// s:B64 a text, qN a sequence of N items, mN a map of N text keys (key token,
// value), MN a map of N keys of any scalar kind.
//
// Values on which the project's encoder deliberately differs are left out:
// texts starting with a line break (yaml.v3 loses that break), the text <<
// (quoted by the project, since a plain << key reads back as a merge), and
// literal blocks that carry an indentation indicator or whose first line
// opens with a tab (where yaml.v3 can write a document that does not read
// back).
package main

import (
	"encoding/base64"
	"fmt"
	"math"
	"math/rand"
	"strconv"
	"strings"

	"gopkg.in/yaml.v3"
)

var pieces = []string{" ", "  ", "\n", "\t", "a", "b", "B", "-", "?", ":", "#", "'", "\"", "\\",
	"|", ">", "[", "]", "{", "}", ",", "&", "*", "!", "%", "@", "`", "1", "0", "9", ".", "e", "x",
	"\r", "é", "\u2028", "\u0085", "\ufeff", "😀", "\x01", "~", "null", "true", "---", "...", "y",
	"1:2", "\xff", "=", "item", "2024-01-02", "0x", "_", "+", "ü", "Ä"}

type gen struct {
	r    *rand.Rand
	skip bool
}

func (g *gen) text() string {
	s := ""
	n := g.r.Intn(5)
	if g.r.Intn(60) == 0 {
		n = 30
	}
	for i := 0; i < n; i++ {
		s += pieces[g.r.Intn(len(pieces))]
	}
	if s == "<<" || strings.HasPrefix(s, "\n") || strings.HasPrefix(s, "\u2028") ||
		strings.HasPrefix(s, "\u0085") || strings.HasPrefix(s, "\r") ||
		strings.HasPrefix(s, "\t") && strings.Contains(s, "\n") {
		g.skip = true
	}
	return s
}

func tok(prefix, s string) string { return prefix + base64.StdEncoding.EncodeToString([]byte(s)) }

func (g *gen) scalar() (interface{}, string) {
	switch g.r.Intn(7) {
	case 0:
		return nil, "n"
	case 1:
		if g.r.Intn(2) == 0 {
			return true, "t"
		}
		return false, "f"
	case 2:
		v := g.r.Int63() >> uint(g.r.Intn(63))
		if g.r.Intn(2) == 0 {
			v = -v
		}
		return int(v), "i:" + strconv.FormatInt(v, 10)
	case 3:
		var f float64
		switch g.r.Intn(3) {
		case 0:
			f = math.Float64frombits(g.r.Uint64())
		case 1:
			f = float64(g.r.Intn(1000000)) / math.Pow(10, float64(g.r.Intn(10)))
		default:
			f = math.Pow(10, float64(g.r.Intn(40)-20))
		}
		return f, "d:" + strconv.FormatUint(math.Float64bits(f), 16)
	default:
		s := g.text()
		return s, tok("s:", s)
	}
}

func (g *gen) value(depth int) (interface{}, string) {
	k := g.r.Intn(10)
	if depth == 0 {
		k = 7 + g.r.Intn(3)
	} else if depth >= 3 {
		k = 0
	}
	switch k {
	case 7:
		n := g.r.Intn(4)
		items := []interface{}{}
		desc := []string{"q" + strconv.Itoa(n)}
		for i := 0; i < n; i++ {
			v, d := g.value(depth + 1)
			items = append(items, v)
			desc = append(desc, d)
		}
		return items, strings.Join(desc, " ")
	case 8:
		m := map[string]interface{}{}
		var desc []string
		for i := g.r.Intn(4); i > 0; i-- {
			key := g.text()
			if _, ok := m[key]; ok {
				continue
			}
			v, d := g.value(depth + 1)
			m[key] = v
			desc = append(desc, tok("s:", key), d)
		}
		return m, "m" + strconv.Itoa(len(m)) + prefixSpace(desc)
	case 9:
		m := map[interface{}]interface{}{}
		var desc []string
		for i := g.r.Intn(5); i > 0; i-- {
			var key interface{}
			var kd string
			switch g.r.Intn(5) {
			case 0:
				b := g.r.Intn(2) == 0
				key, kd = b, map[bool]string{true: "t", false: "f"}[b]
			case 1:
				v := g.r.Intn(5) - 2
				key, kd = v, "i:"+strconv.Itoa(v)
			case 2:
				f := float64(g.r.Intn(5)-2) / 2
				key, kd = f, "d:"+strconv.FormatUint(math.Float64bits(f), 16)
			case 3:
				u := uint(g.r.Intn(4))
				key, kd = u, "u:"+strconv.FormatUint(uint64(u), 10)
			default:
				s := g.text()
				key, kd = s, tok("s:", s)
			}
			if _, ok := m[key]; ok {
				continue
			}
			v, d := g.value(depth + 1)
			m[key] = v
			desc = append(desc, kd, d)
		}
		return m, "M" + strconv.Itoa(len(m)) + prefixSpace(desc)
	default:
		return g.scalar()
	}
}

func prefixSpace(parts []string) string {
	if len(parts) == 0 {
		return ""
	}
	return " " + strings.Join(parts, " ")
}

func main() {
	g := &gen{r: rand.New(rand.NewSource(20241220))}
	for written := 0; written < 400; {
		g.skip = false
		v, d := g.value(0)
		out, err := yaml.Marshal(v)
		if err != nil || g.skip || strings.Contains(string(out), "|4") ||
			strings.Contains(string(out), "|2") {
			continue
		}
		fmt.Printf("%s\t%s\n", d, base64.StdEncoding.EncodeToString(out))
		written++
	}
}
