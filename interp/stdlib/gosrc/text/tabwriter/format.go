// Column layout: finding the blocks of adjacent lines that share a column
// and padding their cells.
package tabwriter

// format lays out all buffered lines into b.out.
func (b *Writer) format() {
	b.widths = b.widths[:0]
	b.block(0, len(b.lines))
}

// block lays out lines[line0:line1], whose columns up to len(b.widths)
// have their widths fixed already. A run of lines that all have a cell in
// the next column (one that is tab-terminated, so not the line's last) is
// a column block: its width is that of its widest cell, and the run is
// laid out recursively with that width fixed. Lines between such runs are
// written out as they are.
func (b *Writer) block(line0, line1 int) {
	column := len(b.widths)
	for this := line0; this < line1; this++ {
		if column >= len(b.lines[this])-1 {
			continue
		}
		b.writeLines(line0, this)
		line0 = this
		width := b.minwidth
		discardable := true
		for ; this < line1; this++ {
			line := b.lines[this]
			if column >= len(line)-1 {
				break
			}
			c := line[column]
			if w := c.width + b.padding; w > width {
				width = w
			}
			if c.width > 0 || c.htab {
				discardable = false
			}
		}
		if discardable && b.flags&DiscardEmptyColumns != 0 {
			width = 0
		}
		b.widths = append(b.widths, width)
		b.block(line0, this)
		b.widths = b.widths[:len(b.widths)-1]
		line0 = this
	}
	b.writeLines(line0, line1)
}

// writeLines writes lines[line0:line1] with the column widths fixed so
// far; every line but the last buffered one ends in a newline.
func (b *Writer) writeLines(line0, line1 int) {
	for i := line0; i < line1; i++ {
		line := b.lines[i]
		// Leading empty cells indent with tabs under TabIndent.
		tabs := b.flags&TabIndent != 0
		for j, c := range line {
			if j > 0 && b.flags&Debug != 0 {
				b.out = append(b.out, '|')
			}
			padded := j < len(b.widths)
			if len(c.text) == 0 {
				if padded {
					b.pad(c.width, b.widths[j], tabs)
				}
				continue
			}
			tabs = false
			if b.flags&AlignRight == 0 {
				b.out = append(b.out, c.text...)
				if padded {
					b.pad(c.width, b.widths[j], false)
				}
			} else {
				if padded {
					b.pad(c.width, b.widths[j], false)
				}
				b.out = append(b.out, c.text...)
			}
		}
		if i+1 < len(b.lines) {
			b.out = append(b.out, '\n')
		}
	}
}

// pad fills a cell of text width textw up to cellw: with padchar, or with
// tabs to the next tab stop at or past cellw.
func (b *Writer) pad(textw, cellw int, tabs bool) {
	if b.padchar == '\t' || tabs {
		if b.tabwidth == 0 {
			return // tabs without tab stops: no padding
		}
		cellw = (cellw + b.tabwidth - 1) / b.tabwidth * b.tabwidth
		n := cellw - textw
		for k := (n + b.tabwidth - 1) / b.tabwidth; k > 0; k-- {
			b.out = append(b.out, '\t')
		}
		return
	}
	for k := cellw - textw; k > 0; k-- {
		b.out = append(b.out, b.padchar)
	}
}
