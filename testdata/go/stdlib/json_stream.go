// encoding/json's Decoder and Encoder over script readers and writers,
// the byte-level functions, and panics in script methods.
package main

import (
	"bytes"
	"encoding/json"
	"errors"
	"fmt"
	"io"
	"strings"
)

// slowReader hands out its input a few bytes at a time, then fails or ends.
type slowReader struct {
	data string
	n    int
	err  error
}

func (r *slowReader) Read(p []byte) (int, error) {
	if len(r.data) == 0 {
		if r.err != nil {
			return 0, r.err
		}
		return 0, io.EOF
	}
	k := r.n
	if k > len(r.data) {
		k = len(r.data)
	}
	if k > len(p) {
		k = len(p)
	}
	copy(p, r.data[:k])
	r.data = r.data[k:]
	return k, nil
}

// failWriter fails after its budget of writes.
type failWriter struct {
	left int
	got  []string
}

func (w *failWriter) Write(p []byte) (int, error) {
	if w.left == 0 {
		return 0, errors.New("disk full")
	}
	w.left--
	w.got = append(w.got, string(p))
	return len(p), nil
}

type Boom struct{}

func (Boom) MarshalJSON() ([]byte, error) { panic("boom in MarshalJSON") }

type Trap struct{}

func (*Trap) UnmarshalJSON([]byte) error { panic(fmt.Sprintf("trap %d", 7)) }

func try(name string, f func()) {
	defer func() {
		if r := recover(); r != nil {
			fmt.Println(name, "recovered:", r)
		}
	}()
	f()
}

func main() {
	// Token walk with More.
	dec := json.NewDecoder(strings.NewReader(`{"a": [1, "x", true, null, {"b": 2.5}], "c": {}} [3]`))
	for {
		t, err := dec.Token()
		if err == io.EOF {
			break
		}
		if err != nil {
			fmt.Println("error:", err)
			break
		}
		fmt.Printf("%T %v more=%v offset=%d\n", t, t, dec.More(), dec.InputOffset())
	}

	// A stream of values from a slow reader, with UseNumber.
	dec = json.NewDecoder(&slowReader{data: `{"n": 12345678901234567890} {"n": 1.5}` + "\n" + `[1, 2] trailing`, n: 3})
	dec.UseNumber()
	for i := 0; i < 3; i++ {
		var v any
		err := dec.Decode(&v)
		fmt.Printf("%v %v\n", v, err)
		if m, ok := v.(map[string]any); ok {
			fmt.Printf("  %T\n", m["n"])
		}
	}
	buf, _ := io.ReadAll(dec.Buffered())
	fmt.Printf("buffered %q offset %d\n", buf, dec.InputOffset())
	var v any
	fmt.Println(dec.Decode(&v))

	dec = json.NewDecoder(strings.NewReader(`{"a":1} rest`))
	fmt.Println(dec.Decode(&v), v)
	r := dec.Buffered()
	buf, _ = io.ReadAll(r)
	fmt.Printf("%T %q %d\n", r, buf, dec.InputOffset())

	// Array elements one by one.
	dec = json.NewDecoder(strings.NewReader(`[{"Name":"a"},{"Name":"b","Extra":1}]`))
	dec.DisallowUnknownFields()
	tok, err := dec.Token()
	fmt.Println(tok, err)
	for dec.More() {
		var e struct{ Name string }
		err := dec.Decode(&e)
		fmt.Println(e.Name, err)
	}

	// Reader errors and truncated input.
	dec = json.NewDecoder(&slowReader{data: `{"a":`, n: 2, err: errors.New("connection reset")})
	fmt.Println(dec.Decode(&v))
	fmt.Println(dec.Decode(&v))
	dec = json.NewDecoder(strings.NewReader(`{"a":`))
	err = dec.Decode(&v)
	fmt.Println(err, err == io.ErrUnexpectedEOF)
	dec = json.NewDecoder(strings.NewReader(`  `))
	fmt.Println(dec.Decode(&v) == io.EOF)
	dec = json.NewDecoder(strings.NewReader(`{"a" 1}`))
	_, err = dec.Token()
	_, err = dec.Token()
	_, err = dec.Token()
	fmt.Println(err)
	dec = json.NewDecoder(strings.NewReader(`]`))
	_, err = dec.Token()
	fmt.Println(err)

	// Encoder over a failing writer.
	w := &failWriter{left: 1}
	enc := json.NewEncoder(w)
	fmt.Println(enc.Encode([]int{1}), enc.Encode("second"), w.got)
	var out bytes.Buffer
	enc = json.NewEncoder(&out)
	enc.SetIndent("#", "..")
	fmt.Println(enc.Encode(map[string]any{"a": []int{1}, "b": "<x>"}))
	fmt.Print(out.String())
	fmt.Println(enc.Encode(make(chan int)), out.Len())

	// Byte-level functions.
	var b bytes.Buffer
	fmt.Println(json.Compact(&b, []byte(" { \"a\" : [ 1 , 2 ] , \"h\": \"<>\" } ")), b.String())
	b.Reset()
	fmt.Println(json.Compact(&b, []byte(`{"a":}`)), b.Len())
	b.Reset()
	fmt.Println(json.Indent(&b, []byte(`{"a":[1,{"b":[]}],"c":{}}`), "", "  "))
	fmt.Println(b.String())
	b.Reset()
	fmt.Println(json.Indent(&b, []byte(`[1,`), "", " "), b.Len())
	b.Reset()
	json.HTMLEscape(&b, []byte(`{"x":"<a href='&'>` + "\u2028" + `"}`))
	fmt.Println(b.String())
	fmt.Println(json.Delim('{'), json.Delim(']').String())

	// Panics in script methods reach the script's caller.
	try("marshal", func() { json.Marshal([]any{1, Boom{}}) })
	try("unmarshal", func() {
		var t struct{ T *Trap }
		json.Unmarshal([]byte(`{"T": 1}`), &t)
	})
	try("encode", func() { json.NewEncoder(io.Discard).Encode(Boom{}) })
	fmt.Println("done")
}
