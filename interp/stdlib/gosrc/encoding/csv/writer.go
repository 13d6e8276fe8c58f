// The writer: records out as CSV lines, quoting only the fields that need it.
package csv

import (
	"io"
	"strings"
	"unicode"
	"unicode/utf8"
)

// A Writer writes records as CSV through a buffer: call Flush when done,
// then Error to learn whether every write reached the underlying writer.
type Writer struct {
	Comma   rune // field separator, ',' by NewWriter
	UseCRLF bool // end lines with "\r\n" rather than "\n"
	out     outBuffer
}

// NewWriter returns a Writer to w with Comma set to ','.
func NewWriter(w io.Writer) *Writer {
	return &Writer{Comma: ',', out: outBuffer{w: w}}
}

// Write writes one record and its line end. A field that contains the
// separator, a quote, '\r' or '\n', begins with white space, or is `\.`
// is quoted; inside it, quotes are doubled and line ends follow UseCRLF.
func (w *Writer) Write(record []string) error {
	if !validDelim(w.Comma) {
		return errInvalidDelim
	}
	for i, field := range record {
		if i > 0 {
			if err := w.out.writeString(string(w.Comma)); err != nil {
				return err
			}
		}
		if !w.needsQuotes(field) {
			if err := w.out.writeString(field); err != nil {
				return err
			}
			continue
		}
		if err := w.writeQuoted(field); err != nil {
			return err
		}
	}
	return w.endLine()
}

func (w *Writer) endLine() error {
	if w.UseCRLF {
		return w.out.writeString("\r\n")
	}
	return w.out.writeByte('\n')
}

func (w *Writer) writeQuoted(field string) error {
	if err := w.out.writeByte('"'); err != nil {
		return err
	}
	for field != "" {
		i := strings.IndexAny(field, "\"\r\n")
		if i < 0 {
			i = len(field)
		}
		if err := w.out.writeString(field[:i]); err != nil {
			return err
		}
		if i == len(field) {
			break
		}
		var err error
		switch field[i] {
		case '"':
			err = w.out.writeString(`""`)
		case '\r':
			// With CRLF line ends a '\r' goes: the '\n' brings its own.
			if !w.UseCRLF {
				err = w.out.writeByte('\r')
			}
		case '\n':
			err = w.endLine()
		}
		if err != nil {
			return err
		}
		field = field[i+1:]
	}
	return w.out.writeByte('"')
}

// needsQuotes reports whether field must be written in quotes.
func (w *Writer) needsQuotes(field string) bool {
	if field == "" {
		return false
	}
	// `\.` alone on a line ends data in some readers (PostgreSQL's COPY).
	if field == `\.` || strings.ContainsRune(field, w.Comma) || strings.ContainsAny(field, "\"\r\n") {
		return true
	}
	first, _ := utf8.DecodeRuneInString(field)
	return unicode.IsSpace(first)
}

// Flush writes the buffered data to the underlying writer; Error reports
// whether that failed.
func (w *Writer) Flush() { w.out.flush() }

// Error returns the first error of an earlier Write or Flush.
func (w *Writer) Error() error {
	return w.out.err
}

// WriteAll writes every record and flushes.
func (w *Writer) WriteAll(records [][]string) error {
	for _, rec := range records {
		if err := w.Write(rec); err != nil {
			return err
		}
	}
	return w.out.flush()
}
