// YAML round trip of a document of about 10 MB: Marshal, then Unmarshal
// into interface{} and into the records. Prints each phase's milliseconds
// ("phase NAME MS") and a checksum that both runs must agree on.
package main

import (
	"fmt"
	"time"

	"gopkg.in/yaml.v3"
)

type Address struct {
	Street string `yaml:"street"`
	City   string `yaml:"city"`
	Zip    int    `yaml:"zip"`
}

type Record struct {
	ID      int               `yaml:"id"`
	Name    string            `yaml:"name"`
	Email   string            `yaml:"email"`
	Active  bool              `yaml:"active"`
	Score   float64           `yaml:"score"`
	Tags    []string          `yaml:"tags"`
	Labels  map[string]string `yaml:"labels"`
	Address Address           `yaml:"address"`
	Note    string            `yaml:"note,omitempty"`
}

type Doc struct {
	Version int      `yaml:"version"`
	Records []Record `yaml:"records"`
}

func build(n int) Doc {
	d := Doc{Version: 3}
	for i := 0; i < n; i++ {
		r := Record{
			ID:     i,
			Name:   fmt.Sprintf("user-%d", i),
			Email:  fmt.Sprintf("user%d@example.com", i),
			Active: i%3 == 0,
			Score:  float64(i%1000) / 7,
			Tags:   []string{"alpha", "beta", fmt.Sprintf("t%d", i%17)},
			Labels: map[string]string{"team": fmt.Sprintf("team-%d", i%40), "tier": "gold", "zone": "eu-west-1"},
			Address: Address{Street: fmt.Sprintf("%d Main Street", i), City: "Springfield", Zip: 10000 + i%9000},
		}
		if i%5 == 0 {
			r.Note = "needs: review # soon"
		}
		d.Records = append(d.Records, r)
	}
	return d
}

func ms(t time.Time) int64 { return time.Since(t).Milliseconds() }

func main() {
	doc := build(28000)
	t := time.Now()
	out, err := yaml.Marshal(doc)
	if err != nil {
		panic(err)
	}
	fmt.Println("phase marshal", ms(t))
	t = time.Now()
	var any interface{}
	if err := yaml.Unmarshal(out, &any); err != nil {
		panic(err)
	}
	fmt.Println("phase unmarshal-any", ms(t))
	t = time.Now()
	var back Doc
	if err := yaml.Unmarshal(out, &back); err != nil {
		panic(err)
	}
	fmt.Println("phase unmarshal-struct", ms(t))
	recs := any.(map[string]interface{})["records"].([]interface{})
	fmt.Println("bytes", len(out), "records", len(recs), len(back.Records), back.Records[len(back.Records)-1].Address.Zip)
}
