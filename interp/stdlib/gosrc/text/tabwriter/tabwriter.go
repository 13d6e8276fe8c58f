// Package tabwriter implements a write filter (Writer) that aligns the
// tab-terminated cells of consecutive lines into columns.
//
// Text is UTF-8, split into cells by horizontal ('\t') or vertical ('\v')
// tabs; newline ('\n') and formfeed ('\f') end lines. The tab-terminated
// cells at the same index of adjacent lines form a column, padded to the
// width of its widest cell plus padding; a line's last cell (not
// tab-terminated) is not part of any column. A line with a single cell, a
// formfeed, and Flush end every column: the Writer holds text until then,
// because a later line can widen a column.
package tabwriter

import (
	"io"
	"unicode/utf8"
)

// Formatting flags.
const (
	// HTML tags ("<...>") take no width, and an entity ("&...;") is
	// one character wide.
	FilterHTML uint = 1 << iota
	// The Escape bytes around escaped text are dropped from the output.
	StripEscape
	// Cell text is aligned to the right of its column (left otherwise).
	AlignRight
	// A column whose cells are all empty and '\v'-terminated takes no
	// width.
	DiscardEmptyColumns
	// Leading empty cells (indentation) are padded with tabs, whatever
	// the padchar.
	TabIndent
	// A '|' separates the cells of a line in the output; a discarded
	// column shows as "||".
	Debug
)

// Escape brackets text that the Writer passes on without interpreting
// tabs, line breaks or HTML inside it; the text's width counts without
// the two Escape bytes.
const Escape = '\xff'

// cell is one cell of a line.
type cell struct {
	text  []byte // the cell's output text
	width int    // its width in runes, as the filters count it
	htab  bool   // ended by '\t' (a '\v'-ended empty cell may be discarded)
}

// A Writer is a filter that pads the tab-terminated cells of its input
// into aligned columns. It must be set up by Init or NewWriter; the zero
// Writer has no output.
type Writer struct {
	output   io.Writer
	minwidth int
	tabwidth int
	padding  int
	padchar  byte
	flags    uint

	lines   [][]cell // buffered lines; the last is the one being written
	cur     cell     // the cell being written
	counted int      // bytes of cur.text already counted in cur.width
	endChar byte     // inside an escape: the byte that ends it, else 0
	widths  []int    // column widths while formatting
	out     []byte   // formatted text waiting for output
}

// Init sets up b: cells are at least minwidth wide (padding included),
// padded by padding more than their widest text with padchar. With
// padchar '\t', cells are padded with tabs as if tab stops were tabwidth
// apart and are always left-aligned. The flags are the ones above. Init
// returns b.
func (b *Writer) Init(output io.Writer, minwidth, tabwidth, padding int, padchar byte, flags uint) *Writer {
	if minwidth < 0 || tabwidth < 0 || padding < 0 {
		panic("negative minwidth, tabwidth, or padding")
	}
	b.output = output
	b.minwidth = minwidth
	b.tabwidth = tabwidth
	b.padding = padding
	b.padchar = padchar
	if padchar == '\t' {
		// Tab padding cannot right-align.
		flags &^= AlignRight
	}
	b.flags = flags
	b.reset()
	return b
}

// NewWriter allocates and initializes a new Writer, as Init does.
func NewWriter(output io.Writer, minwidth, tabwidth, padding int, padchar byte, flags uint) *Writer {
	return new(Writer).Init(output, minwidth, tabwidth, padding, padchar, flags)
}

func (b *Writer) reset() {
	b.lines = b.lines[:0]
	b.lines = append(b.lines, nil)
	b.cur = cell{}
	b.counted = 0
	b.endChar = 0
	b.widths = b.widths[:0]
}

// count adds the runes of the cell's uncounted text to its width.
func (b *Writer) count() {
	b.cur.width += utf8.RuneCount(b.cur.text[b.counted:])
	b.counted = len(b.cur.text)
}

// skipCount marks the cell's text so far as counted without counting it.
func (b *Writer) skipCount() { b.counted = len(b.cur.text) }

// endCell closes the current cell into the current line and returns the
// line's number of cells.
func (b *Writer) endCell(htab bool) int {
	b.cur.htab = htab
	last := len(b.lines) - 1
	b.lines[last] = append(b.lines[last], b.cur)
	b.cur = cell{}
	b.counted = 0
	return len(b.lines[last])
}

// endEscape closes an escaped segment, tag or entity.
func (b *Writer) endEscape() {
	switch b.endChar {
	case Escape:
		b.count()
		if b.flags&StripEscape == 0 {
			b.cur.width -= 2 // the Escape bytes take no room
		}
	case '>':
		b.skipCount() // a tag takes no room
	case ';':
		b.skipCount()
		b.cur.width++ // an entity is one character
	}
	b.endChar = 0
}

// Write writes buf to the writer b. The only errors are those of the
// output; n then counts the bytes up to the line break whose text failed,
// and the text stays buffered.
func (b *Writer) Write(buf []byte) (n int, err error) {
	for i, c := range buf {
		if b.endChar != 0 {
			if c != b.endChar {
				b.cur.text = append(b.cur.text, c)
				continue
			}
			if c != Escape || b.flags&StripEscape == 0 {
				b.cur.text = append(b.cur.text, c)
			}
			b.endEscape()
			continue
		}
		switch c {
		case '\t', '\v', '\n', '\f':
			b.count()
			ncells := b.endCell(c == '\t')
			if c == '\n' || c == '\f' {
				b.lines = append(b.lines, nil)
				// A formfeed, or a line of one cell (which takes no part
				// in columns), ends every column: format what we have.
				if c == '\f' || ncells == 1 {
					b.format()
					if c == '\f' && b.flags&Debug != 0 {
						b.out = append(b.out, "---\n"...)
					}
					if err := b.emit(); err != nil {
						return i + 1, err
					}
				}
			}
		case Escape:
			b.count()
			if b.flags&StripEscape == 0 {
				b.cur.text = append(b.cur.text, c)
			}
			b.endChar = Escape
		case '<', '&':
			if b.flags&FilterHTML == 0 {
				b.cur.text = append(b.cur.text, c)
				continue
			}
			b.count()
			b.cur.text = append(b.cur.text, c)
			if c == '<' {
				b.endChar = '>'
			} else {
				b.endChar = ';'
			}
		default:
			b.cur.text = append(b.cur.text, c)
		}
	}
	return len(buf), nil
}

// Flush formats and writes everything buffered; call it after the last
// Write. An escape still open counts as closed.
func (b *Writer) Flush() error {
	if len(b.cur.text) > 0 {
		if b.endChar != 0 {
			b.endEscape()
		}
		b.count()
		b.endCell(false)
	}
	b.format()
	return b.emit()
}

// emit writes the formatted text to the output and starts over. On an
// error the buffered lines stay, so a later Flush tries them again.
func (b *Writer) emit() error {
	var err error
	if len(b.out) > 0 {
		_, err = b.output.Write(b.out)
		b.out = b.out[:0]
	}
	if err == nil {
		b.reset()
	}
	return err
}
