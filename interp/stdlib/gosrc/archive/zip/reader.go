// Reader: the end-of-central-directory record (zip64 too), the central
// directory's entries with their extra fields, and file data read through
// the method's Decompressor with size and CRC-32 checks.
package zip

import (
	"encoding/binary"
	"errors"
	"hash"
	"hash/crc32"
	"io"
	"os"
	"time"
)

// Reader lists the files of an archive read through an io.ReaderAt.
type Reader struct {
	r       io.ReaderAt
	File    []*File
	Comment string
	dcomps  map[uint16]Decompressor
	base    int64 // where the archive starts in r
}

// ReadCloser is a Reader over a file that Close closes.
type ReadCloser struct {
	f *os.File
	Reader
}

// File is one file of an archive.
type File struct {
	FileHeader
	zip          *Reader
	zipr         io.ReaderAt
	headerOffset int64 // of the local header, from the start of r
	zip64        bool
}

// OpenReader opens the named archive.
func OpenReader(name string) (*ReadCloser, error) {
	f, err := os.Open(name)
	if err != nil {
		return nil, err
	}
	fi, err := f.Stat()
	if err != nil {
		f.Close()
		return nil, err
	}
	r := new(ReadCloser)
	if err := r.init(f, fi.Size()); err != nil {
		f.Close()
		return nil, err
	}
	r.f = f
	return r, nil
}

// Close closes the archive's file.
func (rc *ReadCloser) Close() error { return rc.f.Close() }

// NewReader reads the archive of the given size from r.
func NewReader(r io.ReaderAt, size int64) (*Reader, error) {
	if size < 0 {
		return nil, errors.New("zip: size cannot be negative")
	}
	zr := new(Reader)
	if err := zr.init(r, size); err != nil {
		return nil, err
	}
	return zr, nil
}

type dirEnd struct {
	records, size, offset uint64
	comment               string
}

func (z *Reader) init(r io.ReaderAt, size int64) error {
	end, base, err := readDirEnd(r, size)
	if err != nil {
		return err
	}
	z.r = r
	z.base = base
	if end.records > uint64(size)/lenDirectory {
		return ErrFormat // more entries than could fit
	}
	z.File = make([]*File, 0, end.records)
	z.Comment = end.comment
	rs := io.NewSectionReader(r, 0, size)
	if _, err := rs.Seek(base+int64(end.offset), io.SeekStart); err != nil {
		return err
	}
	buf := &byteReader{r: rs}
	for {
		f := &File{zip: z, zipr: r}
		err := readDirEntry(f, buf)
		if err == ErrFormat || err == io.ErrUnexpectedEOF {
			if uint16(len(z.File)) != uint16(end.records) {
				return err
			}
			return nil
		}
		if err != nil {
			return err
		}
		f.headerOffset += base
		z.File = append(z.File, f)
	}
}

// byteReader reads whole records from an io.Reader.
type byteReader struct{ r io.Reader }

func (b *byteReader) next(n int) (le, error) {
	buf := make([]byte, n)
	if _, err := io.ReadFull(b.r, buf); err != nil {
		return nil, err
	}
	return le(buf), nil
}

func (b *le) g16() uint16 { v := binary.LittleEndian.Uint16(*b); *b = (*b)[2:]; return v }
func (b *le) g32() uint32 { v := binary.LittleEndian.Uint32(*b); *b = (*b)[4:]; return v }
func (b *le) g64() uint64 { v := binary.LittleEndian.Uint64(*b); *b = (*b)[8:]; return v }
func (b *le) sub(n int) le { s := (*b)[:n]; *b = (*b)[n:]; return s }

func readDirEntry(f *File, r *byteReader) error {
	b, err := r.next(lenDirectory)
	if err != nil {
		return err
	}
	if b.g32() != sigDirectory {
		return ErrFormat
	}
	f.CreatorVersion = b.g16()
	f.ReaderVersion = b.g16()
	f.Flags = b.g16()
	f.Method = b.g16()
	f.ModifiedTime = b.g16()
	f.ModifiedDate = b.g16()
	f.CRC32 = b.g32()
	f.CompressedSize = b.g32()
	f.UncompressedSize = b.g32()
	f.CompressedSize64 = uint64(f.CompressedSize)
	f.UncompressedSize64 = uint64(f.UncompressedSize)
	nameLen, extraLen, commentLen := int(b.g16()), int(b.g16()), int(b.g16())
	b = b[4:] // disk number start, internal attributes
	f.ExternalAttrs = b.g32()
	f.headerOffset = int64(b.g32())
	d, err := r.next(nameLen + extraLen + commentLen)
	if err != nil {
		return err
	}
	f.Name = string(d[:nameLen])
	f.Extra = []byte(d[nameLen : nameLen+extraLen])
	f.Comment = string(d[nameLen+extraLen:])

	v1, r1 := detectUTF8(f.Name)
	v2, r2 := detectUTF8(f.Comment)
	switch {
	case !v1 || !v2:
		f.NonUTF8 = true
	case !r1 && !r2:
		f.NonUTF8 = false
	default:
		f.NonUTF8 = f.Flags&0x800 == 0
	}

	needUSize := f.UncompressedSize == max32
	needCSize := f.CompressedSize == max32
	needOffset := f.headerOffset == max32
	var modified time.Time
	extra := le(f.Extra)
	for len(extra) >= 4 {
		tag, size := extra.g16(), int(extra.g16())
		if len(extra) < size {
			break
		}
		field := extra.sub(size)
		switch tag {
		case extraZip64:
			f.zip64 = true
			if needUSize {
				needUSize = false
				if len(field) < 8 {
					return ErrFormat
				}
				f.UncompressedSize64 = field.g64()
			}
			if needCSize {
				needCSize = false
				if len(field) < 8 {
					return ErrFormat
				}
				f.CompressedSize64 = field.g64()
			}
			if needOffset {
				needOffset = false
				if len(field) < 8 {
					return ErrFormat
				}
				f.headerOffset = int64(field.g64())
			}
		case extraNTFS:
			if len(field) < 4 {
				continue
			}
			field = field[4:] // reserved
			for len(field) >= 4 {
				attr, n := field.g16(), int(field.g16())
				if len(field) < n {
					break
				}
				a := field.sub(n)
				if attr != 1 || n != 24 {
					continue
				}
				// Windows FILETIME: 100 ns ticks since 1601.
				const ticksPerSec = 1e7
				ts := int64(a.g64())
				secs, ticks := ts/ticksPerSec, ts%ticksPerSec
				const epochDiff = 11644473600
				modified = time.Unix(secs-epochDiff, ticks*100)
			}
		case extraUnix, extraInfoZip:
			if len(field) < 8 {
				continue
			}
			field.g32() // access time
			modified = time.Unix(int64(field.g32()), 0)
		case extraExtTime:
			if len(field) < 5 || field[0]&1 == 0 {
				continue
			}
			field = field[1:]
			modified = time.Unix(int64(field.g32()), 0)
		}
	}
	dos := dosToTime(f.ModifiedDate, f.ModifiedTime)
	f.Modified = dos
	if !modified.IsZero() {
		f.Modified = modified.UTC()
		if f.ModifiedTime != 0 || f.ModifiedDate != 0 {
			f.Modified = modified.In(zoneOf(dos.Sub(modified)))
		}
	}
	// A zip64 size or offset the entry needs but does not give.
	if needCSize || needOffset {
		return ErrFormat
	}
	return nil
}

// readDirEnd finds the end-of-central-directory record in the last 64 KiB
// (searching the last 1 KiB first) and follows it to the zip64 one.
func readDirEnd(r io.ReaderAt, size int64) (*dirEnd, int64, error) {
	var buf []byte
	var at int64
	for i, span := range []int64{1024, 65 * 1024} {
		if i == 1 && size <= 1024 {
			break
		}
		if span > size {
			span = size
		}
		buf = make([]byte, int(span))
		if _, err := r.ReadAt(buf, size-span); err != nil && err != io.EOF {
			return nil, 0, err
		}
		if p := findDirEnd(buf); p >= 0 {
			buf = buf[p:]
			at = size - span + int64(p)
			break
		}
		if i == 1 || span == size {
			return nil, 0, ErrFormat
		}
	}
	if len(buf) < lenDirEnd {
		return nil, 0, ErrFormat
	}
	b := le(buf[4:])
	b = b[4:] // disk numbers
	d := &dirEnd{}
	b.g16() // records on this disk
	d.records = uint64(b.g16())
	d.size = uint64(b.g32())
	d.offset = uint64(b.g32())
	clen := int(b.g16())
	if clen > len(b) {
		return nil, 0, errors.New("zip: invalid comment length")
	}
	d.comment = string(b[:clen])
	if d.records == max16 || d.size == max16 || d.offset == max32 {
		if p, err := findDir64End(r, at); err == nil && p >= 0 {
			at = p
			if err := readDir64End(r, p, d); err != nil {
				return nil, 0, err
			}
		} else if err != nil {
			return nil, 0, err
		}
	}
	base := at - int64(d.size) - int64(d.offset)
	// An archive whose offsets count from the start of r (no data in front).
	if o := base + int64(d.offset); o < 0 || o >= size {
		return nil, 0, ErrFormat
	}
	if base > 0 {
		// Offsets may be from the start of r after all (a gap before the
		// directory): prefer that when a directory header is there.
		var sig [4]byte
		if _, err := r.ReadAt(sig[:], int64(d.offset)); err == nil && binary.LittleEndian.Uint32(sig[:]) == sigDirectory {
			base = 0
		}
	}
	return d, base, nil
}

func findDirEnd(b []byte) int {
	for i := len(b) - lenDirEnd; i >= 0; i-- {
		if b[i] == 'P' && binary.LittleEndian.Uint32(b[i:]) == sigDirEnd {
			n := int(b[i+lenDirEnd-2]) | int(b[i+lenDirEnd-1])<<8
			if n+lenDirEnd+i <= len(b) {
				return i
			}
		}
	}
	return -1
}

func findDir64End(r io.ReaderAt, endAt int64) (int64, error) {
	at := endAt - lenDir64Locator
	if at < 0 {
		return -1, nil
	}
	buf := make([]byte, lenDir64Locator)
	if _, err := r.ReadAt(buf, at); err != nil {
		return -1, err
	}
	b := le(buf)
	if b.g32() != sigDir64Locator {
		return -1, nil
	}
	if b.g32() != 0 {
		return -1, nil
	}
	p := b.g64()
	if b.g32() != 1 {
		return -1, nil
	}
	return int64(p), nil
}

func readDir64End(r io.ReaderAt, at int64, d *dirEnd) error {
	buf := make([]byte, lenDir64End)
	if _, err := r.ReadAt(buf, at); err != nil {
		return err
	}
	b := le(buf)
	if b.g32() != sigDir64End {
		return ErrFormat
	}
	b = b[12:] // size, versions
	if b.g32() != 0 || b.g32() != 0 {
		return ErrFormat // multi-disk archives are not supported
	}
	b.g64()
	d.records = b.g64()
	d.size = b.g64()
	d.offset = b.g64()
	return nil
}

// RegisterDecompressor sets this reader's decompressor for a method.
func (z *Reader) RegisterDecompressor(method uint16, dcomp Decompressor) {
	if z.dcomps == nil {
		z.dcomps = make(map[uint16]Decompressor)
	}
	z.dcomps[method] = dcomp
}

func (z *Reader) decompressor(method uint16) Decompressor {
	if d := z.dcomps[method]; d != nil {
		return d
	}
	return decompressor(method)
}

// DataOffset is where the file's (compressed) data starts in the archive.
func (f *File) DataOffset() (int64, error) {
	body, err := f.bodyOffset()
	if err != nil {
		return 0, err
	}
	return f.headerOffset + body, nil
}

// bodyOffset reads the local header for the length of its variable part.
func (f *File) bodyOffset() (int64, error) {
	buf := make([]byte, lenFileHeader)
	if _, err := f.zipr.ReadAt(buf, f.headerOffset); err != nil {
		return 0, err
	}
	b := le(buf)
	if b.g32() != sigFileHeader {
		return 0, ErrFormat
	}
	b = b[22:]
	nameLen, extraLen := int(b.g16()), int(b.g16())
	return int64(lenFileHeader + nameLen + extraLen), nil
}

// Open reads the file's data, decompressed; the checks of size and CRC-32
// happen as it reaches its end.
func (f *File) Open() (io.ReadCloser, error) {
	body, err := f.bodyOffset()
	if err != nil {
		return nil, err
	}
	if n := len(f.Name); n > 0 && f.Name[n-1] == '/' {
		if f.UncompressedSize64 != 0 {
			return &dirReader{ErrFormat}, nil
		}
		return &dirReader{io.EOF}, nil
	}
	size := int64(f.CompressedSize64)
	r := io.NewSectionReader(f.zipr, f.headerOffset+body, size)
	dcomp := f.zip.decompressor(f.Method)
	if dcomp == nil {
		return nil, ErrAlgorithm
	}
	var desc io.Reader
	if f.hasDataDescriptor() {
		desc = io.NewSectionReader(f.zipr, f.headerOffset+body+size, lenDataDescriptor)
	}
	return &checkedReader{rc: dcomp(r), crc: crc32.NewIEEE(), f: f, desc: desc}, nil
}

// OpenRaw reads the file's data as stored, without decompressing.
func (f *File) OpenRaw() (io.Reader, error) {
	body, err := f.bodyOffset()
	if err != nil {
		return nil, err
	}
	return io.NewSectionReader(f.zipr, f.headerOffset+body, int64(f.CompressedSize64)), nil
}

type dirReader struct{ err error }

func (r *dirReader) Read([]byte) (int, error) { return 0, r.err }
func (r *dirReader) Close() error             { return nil }

// checkedReader checks the data's size and CRC-32 (against the central
// directory and the data descriptor) when the data ends.
type checkedReader struct {
	rc    io.ReadCloser
	crc   hash.Hash32
	nread uint64
	f     *File
	desc  io.Reader
	err   error
}

func (r *checkedReader) Read(b []byte) (int, error) {
	if r.err != nil {
		return 0, r.err
	}
	n, err := r.rc.Read(b)
	r.crc.Write(b[:n])
	r.nread += uint64(n)
	if r.nread > r.f.UncompressedSize64 {
		r.err = ErrFormat
		return 0, r.err
	}
	if err == nil {
		return n, nil
	}
	if err == io.EOF {
		if r.nread != r.f.UncompressedSize64 {
			err = io.ErrUnexpectedEOF
		} else if r.desc != nil {
			if derr := readDescriptor(r.desc, r.f); derr != nil {
				if derr == io.EOF {
					derr = io.ErrUnexpectedEOF
				}
				err = derr
			}
		}
		if err == io.EOF && r.f.CRC32 != 0 && r.crc.Sum32() != r.f.CRC32 {
			err = ErrChecksum
		}
	}
	r.err = err
	return n, err
}

func (r *checkedReader) Close() error { return r.rc.Close() }

// readDescriptor checks the descriptor's CRC-32 against the directory's
// (its sizes may be in either width, so they are not compared).
func readDescriptor(r io.Reader, f *File) error {
	var buf [lenDataDescriptor]byte
	if _, err := io.ReadFull(r, buf[:4]); err != nil {
		return err
	}
	off := 0
	if binary.LittleEndian.Uint32(buf[:4]) != sigDataDescriptor {
		off = 4 // the signature is optional: these four bytes are the CRC
	}
	if _, err := io.ReadFull(r, buf[off:12]); err != nil {
		return err
	}
	b := le(buf[:12]) // the CRC comes first either way
	if b.g32() != f.CRC32 {
		return ErrChecksum
	}
	return nil
}
