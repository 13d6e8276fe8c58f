package main

import (
	"bytes"
	"encoding/csv"
	"errors"
	"fmt"
	"io"
	"strings"
)

func readAll(name string, r *csv.Reader) {
	fmt.Println("--", name)
	for {
		rec, err := r.Read()
		if err == io.EOF {
			break
		}
		var pos []string
		if err == nil {
			for i := range rec {
				l, c := r.FieldPos(i)
				pos = append(pos, fmt.Sprintf("%d:%d", l, c))
			}
		}
		fmt.Printf("%q %v %v off=%d\n", rec, pos, err, r.InputOffset())
		var pe *csv.ParseError
		if errors.As(err, &pe) {
			fmt.Println("  ParseError", pe.StartLine, pe.Line, pe.Column, pe.Err == csv.ErrQuote, pe.Err == csv.ErrBareQuote, errors.Is(err, csv.ErrFieldCount))
		}
	}
}

func main() {
	in := "name,age,note\n\"Smith, J\",42,\"said \"\"hi\"\"\"\r\nDoe,7,\"two\nlines\"\n\nlast,1,x"
	readAll("basic", csv.NewReader(strings.NewReader(in)))

	r := csv.NewReader(strings.NewReader("# comment\na; b;c\n  x;  \"q\";z\n"))
	r.Comma, r.Comment, r.TrimLeadingSpace = ';', '#', true
	readAll("options", r)

	readAll("field count", csv.NewReader(strings.NewReader("a,b\nc\nd,e,f\ng,h\n")))
	r = csv.NewReader(strings.NewReader("a,b\nc\nd,e,f\n"))
	r.FieldsPerRecord = -1
	readAll("any count", r)
	r = csv.NewReader(strings.NewReader("a,b\nc\n"))
	r.FieldsPerRecord = 3
	readAll("fixed count", r)

	readAll("bare quote", csv.NewReader(strings.NewReader("a,b\"c,d\nok\n")))
	readAll("extraneous quote", csv.NewReader(strings.NewReader("\"a\"b,c\n")))
	readAll("unterminated", csv.NewReader(strings.NewReader("x\n\"abc\ndef\n")))
	r = csv.NewReader(strings.NewReader("a\"b,\"c\"d\",\"e\n"))
	r.LazyQuotes = true
	readAll("lazy", r)

	r = csv.NewReader(strings.NewReader("1,2\n3,4\n"))
	r.ReuseRecord = true
	a, _ := r.Read()
	b, _ := r.Read()
	fmt.Println(a, b, &a[0] == &b[0])

	all, err := csv.NewReader(strings.NewReader("a,b\n\"c\nd\",e\n")).ReadAll()
	fmt.Printf("%q %v\n", all, err)
	all, err = csv.NewReader(strings.NewReader("a,b\nc\n")).ReadAll()
	fmt.Printf("%q %v\n", all, err)
	r = csv.NewReader(strings.NewReader("a"))
	r.Comma = '\n'
	_, err = r.Read()
	fmt.Println(err)

	var buf bytes.Buffer
	w := csv.NewWriter(&buf)
	w.Write([]string{"plain", "with,comma", "with \"quote\"", " lead", "", "multi\nline", `\.`, "tab\tin"})
	w.Write(nil)
	w.Flush()
	fmt.Printf("%q %v\n", buf.String(), w.Error())
	buf.Reset()
	w = csv.NewWriter(&buf)
	w.UseCRLF = true
	w.Comma = '|'
	fmt.Println(w.WriteAll([][]string{{"a|b", "c\r\nd", "e"}, {"f,g"}}))
	fmt.Printf("%q\n", buf.String())
	w.Comma = '"'
	fmt.Println(w.Write([]string{"x"}))
	e := &csv.ParseError{StartLine: 2, Line: 3, Column: 4, Err: csv.ErrQuote}
	fmt.Println(e, "|", &csv.ParseError{Line: 5, Err: csv.ErrFieldCount}, "|", csv.ErrTrailingComma)
}
