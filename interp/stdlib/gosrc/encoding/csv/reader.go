// Package csv reads and writes comma-separated values as RFC 4180 describes
// them: fields separated by Comma, records by newlines, and fields that hold
// the separator, quotes or newlines enclosed in double quotes, a quote inside
// written twice. A "\r\n" line end reads as "\n".
package csv

import (
	"errors"
	"fmt"
	"io"
	"unicode/utf8"
)

// A ParseError says where a record could not be read. Lines and columns
// count from 1; a column is a byte index.
type ParseError struct {
	StartLine int   // line where the record starts
	Line      int   // line where the error occurred
	Column    int   // column where the error occurred
	Err       error // what went wrong
}

func (e *ParseError) Error() string {
	switch {
	case e.Err == ErrFieldCount:
		return fmt.Sprintf("record on line %d: %v", e.Line, e.Err)
	case e.StartLine != e.Line:
		return fmt.Sprintf("record on line %d; parse error on line %d, column %d: %v", e.StartLine, e.Line, e.Column, e.Err)
	}
	return fmt.Sprintf("parse error on line %d, column %d: %v", e.Line, e.Column, e.Err)
}

// Unwrap returns the underlying error, one of the Err* values.
func (e *ParseError) Unwrap() error { return e.Err }

// The errors a ParseError carries.
var (
	ErrTrailingComma = errors.New("extra delimiter at end of line") // no longer returned
	ErrBareQuote     = errors.New("bare \" in non-quoted-field")
	ErrQuote         = errors.New("extraneous or missing \" in quoted-field")
	ErrFieldCount    = errors.New("wrong number of fields")
)

var errInvalidDelim = errors.New("csv: invalid field or comment delimiter")

// validDelim reports whether r may separate fields or start comments.
func validDelim(r rune) bool {
	switch r {
	case 0, '"', '\r', '\n', utf8.RuneError:
		return false
	}
	return utf8.ValidRune(r)
}

// A Reader reads records from CSV input. Its exported fields may be changed
// after NewReader and before the first Read.
type Reader struct {
	// Comma separates fields: ',' by NewReader. It must be a valid rune
	// other than '"', '\r', '\n' and utf8.RuneError.
	Comma rune
	// Comment, when not 0, starts comment lines, which are skipped. A
	// comment character elsewhere in a line is data.
	Comment rune
	// FieldsPerRecord: positive, every record must have that many fields;
	// 0, every record must have as many as the first; negative, any number.
	FieldsPerRecord int
	// LazyQuotes lets a quote appear in an unquoted field and a lone quote
	// appear in a quoted one.
	LazyQuotes bool
	// TrimLeadingSpace skips white space before each field.
	TrimLeadingSpace bool
	// ReuseRecord lets Read return the previous call's slice, refilled.
	ReuseRecord bool
	// TrailingComma is ignored.
	TrailingComma bool

	in      lineBuffer
	lines   int    // lines read so far
	offset  int64  // input bytes consumed so far
	text    []byte // the current record's field bytes, back to back
	ends    []int  // end of each field in text
	starts  []fieldStart
	lastRec []string // the slice handed out last, for ReuseRecord
}

// fieldStart is where a field begins in the input.
type fieldStart struct{ line, col int }

// NewReader returns a Reader of r with Comma set to ','.
func NewReader(r io.Reader) *Reader {
	return &Reader{Comma: ',', in: lineBuffer{r: r}}
}

// Read returns the next record, its fields as strings. At the end of the
// input it returns nil and io.EOF. A record with the wrong number of fields
// comes back whole along with an ErrFieldCount ParseError; on a syntax
// error the fields read before it come back with the error.
func (r *Reader) Read() (record []string, err error) {
	if !r.ReuseRecord {
		return r.readRecord(nil)
	}
	record, err = r.readRecord(r.lastRec)
	r.lastRec = record
	return record, err
}

// ReadAll returns every remaining record. A successful call returns a nil
// error, not io.EOF.
func (r *Reader) ReadAll() (records [][]string, err error) {
	for {
		rec, err := r.readRecord(nil)
		if err == io.EOF {
			return records, nil
		}
		if err != nil {
			return nil, err
		}
		records = append(records, rec)
	}
}

// FieldPos returns the line and column where field number field of the
// record last returned by Read starts; for a quoted field, the quote's.
func (r *Reader) FieldPos(field int) (line, column int) {
	if field < 0 || field >= len(r.starts) {
		panic("out of range index passed to FieldPos")
	}
	return r.starts[field].line, r.starts[field].col
}

// InputOffset returns the byte offset in the input of the end of the
// record last read.
func (r *Reader) InputOffset() int64 { return r.offset }

// nextLine reads one line with its '\n'. The last line of the input comes
// back without an error even when it lacks a '\n', a lone '\r' ending it
// dropped; "\r\n" comes back as "\n". An empty result carries the error.
func (r *Reader) nextLine() ([]byte, error) {
	line, err := r.in.readLine()
	n := len(line)
	r.lines++
	r.offset += int64(n)
	if n > 0 && err == io.EOF {
		err = nil
		if line[n-1] == '\r' {
			line = line[:n-1]
			n--
		}
	}
	if n >= 2 && line[n-2] == '\r' && line[n-1] == '\n' {
		line[n-2] = '\n'
		line = line[:n-1]
	}
	return line, err
}

// nlLen is 1 when b ends in a newline, else 0.
func nlLen(b []byte) int {
	if n := len(b); n > 0 && b[n-1] == '\n' {
		return 1
	}
	return 0
}

// firstRune decodes b's first rune (utf8.RuneError when b is empty).
func firstRune(b []byte) rune {
	c, _ := utf8.DecodeRune(b)
	return c
}

// endField closes the field whose bytes were appended to r.text last.
func (r *Reader) endField(at fieldStart) {
	r.ends = append(r.ends, len(r.text))
	r.starts = append(r.starts, at)
}
