// The record parser: splits the lines of one record into fields, following
// quoted fields across line ends, and records where each field starts.
package csv

import (
	"bytes"
	"io"
	"unicode"
	"unicode/utf8"
)

// cursor is the parser's place in the input.
type cursor struct {
	rest []byte // what is left of the current line
	num  int    // the current line's number
	col  int    // the column of rest[0]
	err  error  // the read error that came with the current line
}

func (c *cursor) skip(n int) {
	c.rest = c.rest[n:]
	c.col += n
}

func notSpace(c rune) bool { return !unicode.IsSpace(c) }

// recordLine reads up to the first line of the next record, passing over
// comment lines and empty lines.
func (r *Reader) recordLine() ([]byte, error) {
	for {
		line, err := r.nextLine()
		isComment := r.Comment != 0 && firstRune(line) == r.Comment
		if !isComment && (err != nil || len(line) > nlLen(line)) {
			return line, err
		}
		if err != nil {
			return nil, err
		}
	}
}

// readRecord reads one record into dst's storage (or a new slice).
func (r *Reader) readRecord(dst []string) ([]string, error) {
	if r.Comma == r.Comment || !validDelim(r.Comma) || (r.Comment != 0 && !validDelim(r.Comment)) {
		return nil, errInvalidDelim
	}
	first, readErr := r.recordLine()
	if readErr == io.EOF {
		return nil, io.EOF
	}
	startLine := r.lines
	commaLen := utf8.RuneLen(r.Comma)
	r.text, r.ends, r.starts = r.text[:0], r.ends[:0], r.starts[:0]
	c := cursor{rest: first, num: r.lines, col: 1, err: readErr}
	var err error
fields:
	for {
		if r.TrimLeadingSpace {
			i := bytes.IndexFunc(c.rest, notSpace)
			if i < 0 {
				// Only space is left: the field starts on, not after, the newline.
				i = len(c.rest)
				c.col -= nlLen(c.rest)
			}
			c.skip(i)
		}
		if len(c.rest) == 0 || c.rest[0] != '"' {
			// An unquoted field runs to the next separator or the line end.
			sep := bytes.IndexRune(c.rest, r.Comma)
			field := c.rest[:len(c.rest)-nlLen(c.rest)]
			if sep >= 0 {
				field = c.rest[:sep]
			}
			if !r.LazyQuotes {
				if q := bytes.IndexByte(field, '"'); q >= 0 {
					err = &ParseError{StartLine: startLine, Line: r.lines, Column: c.col + q, Err: ErrBareQuote}
					break fields
				}
			}
			r.text = append(r.text, field...)
			r.endField(fieldStart{c.num, c.col})
			if sep < 0 {
				break fields
			}
			c.skip(sep + commaLen)
			continue
		}
		// A quoted field runs to a quote followed by the separator or the
		// line end; a doubled quote stands for one.
		start := fieldStart{c.num, c.col}
		c.skip(1)
		for {
			q := bytes.IndexByte(c.rest, '"')
			switch {
			case q >= 0:
				r.text = append(r.text, c.rest[:q]...)
				c.skip(q + 1)
				switch next := firstRune(c.rest); {
				case next == '"':
					r.text = append(r.text, '"')
					c.skip(1)
				case next == r.Comma:
					c.skip(commaLen)
					r.endField(start)
					continue fields
				case len(c.rest) == nlLen(c.rest):
					r.endField(start)
					break fields
				case r.LazyQuotes:
					r.text = append(r.text, '"')
				default:
					// The column is the closing quote's.
					err = &ParseError{StartLine: startLine, Line: r.lines, Column: c.col - 1, Err: ErrQuote}
					break fields
				}
			case len(c.rest) > 0:
				// The field goes on past this line's end.
				r.text = append(r.text, c.rest...)
				if c.err != nil {
					break fields
				}
				c.col += len(c.rest)
				c.rest, c.err = r.nextLine()
				if len(c.rest) > 0 {
					c.num++
					c.col = 1
				}
				if c.err == io.EOF {
					c.err = nil
				}
			default:
				// The input ended inside the quotes.
				if !r.LazyQuotes && c.err == nil {
					err = &ParseError{StartLine: startLine, Line: c.num, Column: c.col, Err: ErrQuote}
					break fields
				}
				r.endField(start)
				break fields
			}
		}
	}
	if err == nil {
		err = c.err
	}

	// One string holds every field's bytes; the fields are slices of it.
	all := string(r.text)
	dst = dst[:0]
	if cap(dst) < len(r.ends) {
		dst = make([]string, len(r.ends))
	}
	dst = dst[:len(r.ends)]
	from := 0
	for i, end := range r.ends {
		dst[i] = all[from:end]
		from = end
	}

	switch {
	case r.FieldsPerRecord == 0:
		r.FieldsPerRecord = len(dst)
	case r.FieldsPerRecord > 0 && len(dst) != r.FieldsPerRecord && err == nil:
		err = &ParseError{StartLine: startLine, Line: startLine, Column: 1, Err: ErrFieldCount}
	}
	return dst, err
}
