// JSON round trip of a document of about 10 MB: Marshal, then Unmarshal
// into interface{} and into the records. Prints each phase's milliseconds
// ("phase NAME MS") and a checksum that both runs must agree on.
package main

import (
	"fmt"
	"time"

	"encoding/json"
)

type Address struct {
	Street string `json:"street"`
	City   string `json:"city"`
	Zip    int    `json:"zip"`
}

type Record struct {
	ID      int               `json:"id"`
	Name    string            `json:"name"`
	Email   string            `json:"email"`
	Active  bool              `json:"active"`
	Score   float64           `json:"score"`
	Tags    []string          `json:"tags"`
	Labels  map[string]string `json:"labels"`
	Address Address           `json:"address"`
	Note    string            `json:"note,omitempty"`
}

type Doc struct {
	Version int      `json:"version"`
	Records []Record `json:"records"`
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
	doc := build(40000)
	t := time.Now()
	out, err := json.Marshal(doc)
	if err != nil {
		panic(err)
	}
	fmt.Println("phase marshal", ms(t))
	t = time.Now()
	var any interface{}
	if err := json.Unmarshal(out, &any); err != nil {
		panic(err)
	}
	fmt.Println("phase unmarshal-any", ms(t))
	t = time.Now()
	var back Doc
	if err := json.Unmarshal(out, &back); err != nil {
		panic(err)
	}
	fmt.Println("phase unmarshal-struct", ms(t))
	recs := any.(map[string]interface{})["records"].([]interface{})
	fmt.Println("bytes", len(out), "records", len(recs), len(back.Records), back.Records[len(back.Records)-1].Address.Zip)
}
