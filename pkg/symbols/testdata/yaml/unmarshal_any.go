// Unmarshal into interface{}: the Go types of each YAML form.
package main

import (
	"fmt"

	"gopkg.in/yaml.v3"
)

func sortStrings(s []string) {
	for i := 1; i < len(s); i++ {
		for j := i; j > 0 && s[j] < s[j-1]; j-- {
			s[j], s[j-1] = s[j-1], s[j]
		}
	}
}

func describe(v interface{}, indent string) {
	switch x := v.(type) {
	case map[string]interface{}:
		fmt.Printf("%smap[string]interface {} (%d)\n", indent, len(x))
		keys := make([]string, 0, len(x))
		for k := range x {
			keys = append(keys, k)
		}
		sortStrings(keys)
		for _, k := range keys {
			fmt.Printf("%s  %q:\n", indent, k)
			describe(x[k], indent+"    ")
		}
	case map[interface{}]interface{}:
		fmt.Printf("%smap[interface {}]interface {} (%d)\n", indent, len(x))
		keys := make([]string, 0, len(x))
		byText := map[string]interface{}{}
		for k := range x {
			s := fmt.Sprintf("%T %v", k, k)
			keys = append(keys, s)
			byText[s] = x[k]
		}
		sortStrings(keys)
		for _, k := range keys {
			fmt.Printf("%s  %s:\n", indent, k)
			describe(byText[k], indent+"    ")
		}
	case []interface{}:
		fmt.Printf("%s[]interface {} (%d)\n", indent, len(x))
		for _, e := range x {
			describe(e, indent+"  ")
		}
	default:
		fmt.Printf("%s%T %v\n", indent, v, v)
	}
}

func main() {
	docs := []string{
		"a: 1\nb: [x, 2.5, true, ~, null]\nc: {d: e}\n",
		"- 1\n- -2\n- 0x1F\n- 017\n- 1_000\n- 1.0\n- 1e3\n- .inf\n- -.Inf\n- +12\n- 9223372036854775807\n- 18446744073709551615\n- 99999999999999999999\n",
		"- yes\n- no\n- on\n- True\n- FALSE\n- 1:30\n- 1m30s\n- '123'\n- !!str 12\n- \"\"\n- !!binary aGVsbG8=\n",
		"1: a\ntrue: b\n~: c\n",
		"t1: 2024-01-02\nt2: 2024-01-02T03:04:05Z\nt3: 2024-01-02 03:04:05\nt4: 2024-01-02T03:04:05.5+01:00\n",
		"base: &B {x: 1, y: 2}\nderived:\n  <<: *B\n  y: 3\nlist: &L [1, 2]\nagain: *L\n",
		"text: |\n  line one\n  line two\nfolded: >\n  folded\n  text\n",
		"# only a comment\n",
		"",
		"a: 1\n---\nb: 2\n",
		"a: b: c\n",
		"a:\n  - 1\n - 2\n",
		"[1, 2\n",
		"a: 1\na: 2\n",
		"a: *nope\n",
		"key: \"unterminated\n",
		"\tkey: 1\n",
	}
	for i, d := range docs {
		var v interface{}
		err := yaml.Unmarshal([]byte(d), &v)
		fmt.Printf("doc %d: err=%v\n", i, err)
		describe(v, "  ")
	}
	m := map[string]interface{}{"keep": 1}
	fmt.Println(yaml.Unmarshal([]byte("1: a\nnew: 2\n"), &m), len(m), m["1"], m["keep"], m["new"])
	v := interface{}("untouched")
	fmt.Println(yaml.Unmarshal([]byte("# nothing"), &v), v)
}
