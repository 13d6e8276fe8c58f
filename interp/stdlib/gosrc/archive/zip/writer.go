// Writer: local headers, file data (compressed by the method's
// Compressor) with data descriptors, and the central directory at Close,
// in zip64 form where sizes or counts need it.
package zip

import (
	"encoding/binary"
	"errors"
	"hash"
	"hash/crc32"
	"io"
	"strings"
)

var (
	errLongName  = errors.New("zip: FileHeader.Name too long")
	errLongExtra = errors.New("zip: FileHeader.Extra too long")
)

// Writer writes a ZIP archive.
type Writer struct {
	cw      *countWriter
	dir     []*entry
	last    *fileWriter
	closed  bool
	comps   map[uint16]Compressor
	comment string
}

// entry: a written file's header and where its local header is.
type entry struct {
	*FileHeader
	offset uint64
	raw    bool
}

// NewWriter writes an archive to w (buffered; Close or Flush sends it).
func NewWriter(w io.Writer) *Writer {
	return &Writer{cw: &countWriter{w: &bufWriter{w: w}}}
}

// SetOffset sets where the archive starts in the underlying writer (for
// archives appended to other data); call it before writing anything.
func (w *Writer) SetOffset(n int64) {
	if w.cw.count != 0 {
		panic("zip: SetOffset called after data was written")
	}
	w.cw.count = n
}

// Flush sends buffered data to the underlying writer.
func (w *Writer) Flush() error { return w.cw.w.(*bufWriter).flush() }

// SetComment sets the archive comment written at Close.
func (w *Writer) SetComment(comment string) error {
	if len(comment) > max16 {
		return errors.New("zip: Writer.Comment too long")
	}
	w.comment = comment
	return nil
}

type le []byte

func (b *le) u8(v uint8)   { (*b)[0] = v; *b = (*b)[1:] }
func (b *le) u16(v uint16) { binary.LittleEndian.PutUint16(*b, v); *b = (*b)[2:] }
func (b *le) u32(v uint32) { binary.LittleEndian.PutUint32(*b, v); *b = (*b)[4:] }
func (b *le) u64(v uint64) { binary.LittleEndian.PutUint64(*b, v); *b = (*b)[8:] }

// Close finishes the last file and writes the central directory.
func (w *Writer) Close() error {
	if w.last != nil && !w.last.closed {
		if err := w.last.close(); err != nil {
			return err
		}
		w.last = nil
	}
	if w.closed {
		return errors.New("zip: writer closed twice")
	}
	w.closed = true
	start := w.cw.count
	for _, h := range w.dir {
		var rec [lenDirectory]byte
		b := le(rec[:])
		b.u32(sigDirectory)
		b.u16(h.CreatorVersion)
		b.u16(h.ReaderVersion)
		b.u16(h.Flags)
		b.u16(h.Method)
		b.u16(h.ModifiedTime)
		b.u16(h.ModifiedDate)
		b.u32(h.CRC32)
		if h.isZip64() || h.offset >= max32 {
			b.u32(max32)
			b.u32(max32)
			var x [28]byte
			eb := le(x[:])
			eb.u16(extraZip64)
			eb.u16(24)
			eb.u64(h.UncompressedSize64)
			eb.u64(h.CompressedSize64)
			eb.u64(h.offset)
			h.Extra = append(h.Extra, x[:]...)
		} else {
			b.u32(h.CompressedSize)
			b.u32(h.UncompressedSize)
		}
		b.u16(uint16(len(h.Name)))
		b.u16(uint16(len(h.Extra)))
		b.u16(uint16(len(h.Comment)))
		b = b[4:] // disk number, internal attributes
		b.u32(h.ExternalAttrs)
		if h.offset > max32 {
			b.u32(max32)
		} else {
			b.u32(uint32(h.offset))
		}
		for _, part := range [][]byte{rec[:], []byte(h.Name), h.Extra, []byte(h.Comment)} {
			if _, err := w.cw.Write(part); err != nil {
				return err
			}
		}
	}
	end := w.cw.count
	records, size, offset := uint64(len(w.dir)), uint64(end-start), uint64(start)
	if records >= max16 || size >= max32 || offset >= max32 {
		var rec [lenDir64End + lenDir64Locator]byte
		b := le(rec[:])
		b.u32(sigDir64End)
		b.u64(lenDir64End - 12)
		b.u16(version45)
		b.u16(version45)
		b.u32(0)
		b.u32(0)
		b.u64(records)
		b.u64(records)
		b.u64(size)
		b.u64(offset)
		b.u32(sigDir64Locator)
		b.u32(0)
		b.u64(uint64(end))
		b.u32(1)
		if _, err := w.cw.Write(rec[:]); err != nil {
			return err
		}
		records, size, offset = max16, max32, max32
	}
	var rec [lenDirEnd]byte
	b := le(rec[:])
	b.u32(sigDirEnd)
	b = b[4:]
	b.u16(uint16(records))
	b.u16(uint16(records))
	b.u32(uint32(size))
	b.u32(uint32(offset))
	b.u16(uint16(len(w.comment)))
	if _, err := w.cw.Write(rec[:]); err != nil {
		return err
	}
	if _, err := io.WriteString(w.cw, w.comment); err != nil {
		return err
	}
	return w.Flush()
}

// Create adds a file compressed with Deflate; its data goes to the writer
// returned, until the next Create, CreateHeader or Close.
func (w *Writer) Create(name string) (io.Writer, error) {
	return w.CreateHeader(&FileHeader{Name: name, Method: Deflate})
}

func (w *Writer) prepare(fh *FileHeader) error {
	if w.last != nil && !w.last.closed {
		if err := w.last.close(); err != nil {
			return err
		}
	}
	if n := len(w.dir); n > 0 && w.dir[n-1].FileHeader == fh {
		return errors.New("archive/zip: invalid duplicate FileHeader")
	}
	return nil
}

// CreateHeader adds a file described by fh (which the Writer then owns and
// fills in: flags, versions, sizes, CRC).
func (w *Writer) CreateHeader(fh *FileHeader) (io.Writer, error) {
	if err := w.prepare(fh); err != nil {
		return nil, err
	}
	v1, r1 := detectUTF8(fh.Name)
	v2, r2 := detectUTF8(fh.Comment)
	switch {
	case fh.NonUTF8:
		fh.Flags &^= 0x800
	case (r1 || r2) && v1 && v2:
		fh.Flags |= 0x800
	}
	fh.CreatorVersion = fh.CreatorVersion&0xff00 | version20
	fh.ReaderVersion = version20
	if !fh.Modified.IsZero() {
		fh.ModifiedDate, fh.ModifiedTime = timeToDos(fh.Modified)
		var x [9]byte
		eb := le(x[:])
		eb.u16(extraExtTime)
		eb.u16(5)
		eb.u8(1)
		eb.u32(uint32(fh.Modified.Unix()))
		fh.Extra = append(fh.Extra, x[:]...)
	}
	h := &entry{FileHeader: fh, offset: uint64(w.cw.count)}
	var out io.Writer
	var fw *fileWriter
	if strings.HasSuffix(fh.Name, "/") {
		// Directories have no data and no descriptor.
		fh.Method = Store
		fh.Flags &^= 0x8
		fh.CompressedSize, fh.CompressedSize64 = 0, 0
		fh.UncompressedSize, fh.UncompressedSize64 = 0, 0
		out = dirWriter{}
	} else {
		fh.Flags |= 0x8
		fw = &fileWriter{entry: h, zipw: w.cw, compCount: &countWriter{w: w.cw}, crc: crc32.NewIEEE()}
		comp := w.compressor(fh.Method)
		if comp == nil {
			return nil, ErrAlgorithm
		}
		var err error
		if fw.comp, err = comp(fw.compCount); err != nil {
			return nil, err
		}
		fw.rawCount = &countWriter{w: fw.comp}
		out = fw
	}
	w.dir = append(w.dir, h)
	if err := writeLocalHeader(w.cw, h); err != nil {
		return nil, err
	}
	w.last = fw
	return out, nil
}

func writeLocalHeader(w io.Writer, h *entry) error {
	if len(h.Name) > max16 {
		return errLongName
	}
	if len(h.Extra) > max16 {
		return errLongExtra
	}
	var rec [lenFileHeader]byte
	b := le(rec[:])
	b.u32(sigFileHeader)
	b.u16(h.ReaderVersion)
	b.u16(h.Flags)
	b.u16(h.Method)
	b.u16(h.ModifiedTime)
	b.u16(h.ModifiedDate)
	if h.raw && !h.hasDataDescriptor() {
		b.u32(h.CRC32)
		b.u32(uint32(min64(h.CompressedSize64, max32)))
		b.u32(uint32(min64(h.UncompressedSize64, max32)))
	} else {
		b.u32(0)
		b.u32(0)
		b.u32(0)
	}
	b.u16(uint16(len(h.Name)))
	b.u16(uint16(len(h.Extra)))
	if _, err := w.Write(rec[:]); err != nil {
		return err
	}
	if _, err := io.WriteString(w, h.Name); err != nil {
		return err
	}
	_, err := w.Write(h.Extra)
	return err
}

func min64(x, y uint64) uint64 {
	if x < y {
		return x
	}
	return y
}

// CreateRaw adds a file whose data is written as it is (already
// compressed); fh's CRC32 and sizes are written as given.
func (w *Writer) CreateRaw(fh *FileHeader) (io.Writer, error) {
	if err := w.prepare(fh); err != nil {
		return nil, err
	}
	fh.CompressedSize = uint32(min64(fh.CompressedSize64, max32))
	fh.UncompressedSize = uint32(min64(fh.UncompressedSize64, max32))
	h := &entry{FileHeader: fh, offset: uint64(w.cw.count), raw: true}
	w.dir = append(w.dir, h)
	if err := writeLocalHeader(w.cw, h); err != nil {
		return nil, err
	}
	if strings.HasSuffix(fh.Name, "/") {
		w.last = nil
		return dirWriter{}, nil
	}
	fw := &fileWriter{entry: h, zipw: w.cw}
	w.last = fw
	return fw, nil
}

// Copy copies f's compressed data and header from an archive being read.
func (w *Writer) Copy(f *File) error {
	r, err := f.OpenRaw()
	if err != nil {
		return err
	}
	fh := f.FileHeader
	fw, err := w.CreateRaw(&fh)
	if err != nil {
		return err
	}
	_, err = io.Copy(fw, r)
	return err
}

// RegisterCompressor sets this writer's compressor for a method.
func (w *Writer) RegisterCompressor(method uint16, comp Compressor) {
	if w.comps == nil {
		w.comps = make(map[uint16]Compressor)
	}
	w.comps[method] = comp
}

func (w *Writer) compressor(method uint16) Compressor {
	if c := w.comps[method]; c != nil {
		return c
	}
	return compressor(method)
}

type dirWriter struct{}

func (dirWriter) Write(b []byte) (int, error) {
	if len(b) == 0 {
		return 0, nil
	}
	return 0, errors.New("zip: write to directory")
}

// fileWriter takes one file's data: it counts and checksums it on the way
// to the compressor, and writes the data descriptor when closed.
type fileWriter struct {
	*entry
	zipw      io.Writer
	rawCount  *countWriter
	comp      io.WriteCloser
	compCount *countWriter
	crc       hash.Hash32
	closed    bool
}

func (w *fileWriter) Write(p []byte) (int, error) {
	if w.closed {
		return 0, errors.New("zip: write to closed file")
	}
	if w.raw {
		return w.zipw.Write(p)
	}
	w.crc.Write(p)
	return w.rawCount.Write(p)
}

func (w *fileWriter) close() error {
	if w.closed {
		return errors.New("zip: file closed twice")
	}
	w.closed = true
	if w.raw {
		return w.writeDescriptor()
	}
	if err := w.comp.Close(); err != nil {
		return err
	}
	fh := w.FileHeader
	fh.CRC32 = w.crc.Sum32()
	fh.CompressedSize64 = uint64(w.compCount.count)
	fh.UncompressedSize64 = uint64(w.rawCount.count)
	if fh.isZip64() {
		fh.CompressedSize, fh.UncompressedSize = max32, max32
		fh.ReaderVersion = version45
	} else {
		fh.CompressedSize = uint32(fh.CompressedSize64)
		fh.UncompressedSize = uint32(fh.UncompressedSize64)
	}
	return w.writeDescriptor()
}

func (w *fileWriter) writeDescriptor() error {
	if !w.hasDataDescriptor() {
		return nil
	}
	n := lenDataDescriptor
	if w.isZip64() {
		n = 24
	}
	buf := make([]byte, n)
	b := le(buf)
	b.u32(sigDataDescriptor)
	b.u32(w.CRC32)
	if w.isZip64() {
		b.u64(w.CompressedSize64)
		b.u64(w.UncompressedSize64)
	} else {
		b.u32(w.CompressedSize)
		b.u32(w.UncompressedSize)
	}
	_, err := w.zipw.Write(buf)
	return err
}

// countWriter counts what passes through it.
type countWriter struct {
	w     io.Writer
	count int64
}

func (w *countWriter) Write(p []byte) (int, error) {
	n, err := w.w.Write(p)
	w.count += int64(n)
	return n, err
}

// bufWriter gathers small writes (headers, descriptors) into 4 KiB chunks;
// large writes go straight through once the buffer is empty.
type bufWriter struct {
	w   io.Writer
	buf []byte
	err error
}

func (b *bufWriter) Write(p []byte) (int, error) {
	if b.err != nil {
		return 0, b.err
	}
	if len(b.buf)+len(p) > 4096 {
		if err := b.flush(); err != nil {
			return 0, err
		}
		if len(p) >= 4096 {
			n, err := b.w.Write(p)
			if err == nil && n < len(p) {
				err = io.ErrShortWrite
			}
			b.err = err
			return n, err
		}
	}
	b.buf = append(b.buf, p...)
	return len(p), nil
}

func (b *bufWriter) flush() error {
	if b.err != nil {
		return b.err
	}
	if len(b.buf) == 0 {
		return nil
	}
	n, err := b.w.Write(b.buf)
	if err == nil && n < len(b.buf) {
		err = io.ErrShortWrite
	}
	if err != nil {
		b.err = err
		return err
	}
	b.buf = b.buf[:0]
	return nil
}
