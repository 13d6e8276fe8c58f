// Package zip reads and writes ZIP archives. This file holds FileHeader
// with its MS-DOS times and mode bits, FileInfoHeader, the method
// registries and the package's errors.
package zip

import (
	"compress/flate"
	"errors"
	"io"
	"io/fs"
	"path"
	"sync"
	"time"
	"unicode/utf8"
)

var (
	ErrFormat    = errors.New("zip: not a valid zip file")
	ErrAlgorithm = errors.New("zip: unsupported compression algorithm")
	ErrChecksum  = errors.New("zip: checksum error")
)

// Compression methods.
const (
	Store   uint16 = 0
	Deflate uint16 = 8
)

// Record signatures and sizes.
const (
	sigFileHeader     = 0x04034b50
	sigDirectory      = 0x02014b50
	sigDirEnd         = 0x06054b50
	sigDir64Locator   = 0x07064b50
	sigDir64End       = 0x06064b50
	sigDataDescriptor = 0x08074b50

	lenFileHeader     = 30
	lenDirectory      = 46
	lenDirEnd         = 22
	lenDataDescriptor = 16
	lenDir64Locator   = 20
	lenDir64End       = 56

	creatorFAT    = 0
	creatorUnix   = 3
	creatorNTFS   = 11
	creatorVFAT   = 14
	creatorMacOSX = 19

	version20 = 20
	version45 = 45

	max16 = 1<<16 - 1
	max32 = 1<<32 - 1

	extraZip64   = 0x0001
	extraNTFS    = 0x000a
	extraUnix    = 0x000d
	extraExtTime = 0x5455
	extraInfoZip = 0x5855
)

// FileHeader describes one file of an archive.
type FileHeader struct {
	Name               string
	Comment            string
	NonUTF8            bool
	CreatorVersion     uint16
	ReaderVersion      uint16
	Flags              uint16
	Method             uint16
	Modified           time.Time
	ModifiedTime       uint16 // Deprecated: MS-DOS time; use Modified.
	ModifiedDate       uint16 // Deprecated: MS-DOS date; use Modified.
	CRC32              uint32
	CompressedSize     uint32 // Deprecated: use CompressedSize64.
	UncompressedSize   uint32 // Deprecated: use UncompressedSize64.
	CompressedSize64   uint64
	UncompressedSize64 uint64
	Extra              []byte
	ExternalAttrs      uint32
}

func (h *FileHeader) isZip64() bool {
	return h.CompressedSize64 >= max32 || h.UncompressedSize64 >= max32
}

func (h *FileHeader) hasDataDescriptor() bool { return h.Flags&0x8 != 0 }

// FileInfo describes the file as an fs.FileInfo.
func (h *FileHeader) FileInfo() fs.FileInfo { return headerInfo{h} }

type headerInfo struct{ fh *FileHeader }

func (fi headerInfo) Name() string { return path.Base(fi.fh.Name) }
func (fi headerInfo) Size() int64 {
	if fi.fh.UncompressedSize64 > 0 {
		return int64(fi.fh.UncompressedSize64)
	}
	return int64(fi.fh.UncompressedSize)
}
func (fi headerInfo) IsDir() bool       { return fi.Mode().IsDir() }
func (fi headerInfo) Mode() fs.FileMode { return fi.fh.Mode() }
func (fi headerInfo) Type() fs.FileMode { return fi.fh.Mode().Type() }
func (fi headerInfo) Sys() any          { return fi.fh }
func (fi headerInfo) Info() (fs.FileInfo, error) {
	return fi, nil
}
func (fi headerInfo) ModTime() time.Time {
	if fi.fh.Modified.IsZero() {
		return fi.fh.ModTime()
	}
	return fi.fh.Modified.UTC()
}

// FileInfoHeader makes a FileHeader from fi (name, size, time, mode).
func FileInfoHeader(fi fs.FileInfo) (*FileHeader, error) {
	fh := &FileHeader{Name: fi.Name(), UncompressedSize64: uint64(fi.Size())}
	fh.SetModTime(fi.ModTime())
	fh.SetMode(fi.Mode())
	fh.UncompressedSize = uint32(fh.UncompressedSize64)
	if fh.UncompressedSize64 > max32 {
		fh.UncompressedSize = max32
	}
	return fh, nil
}

// ModTime is the MS-DOS time of the header, in UTC.
//
// Deprecated: use Modified.
func (h *FileHeader) ModTime() time.Time { return dosToTime(h.ModifiedDate, h.ModifiedTime) }

// SetModTime sets Modified and the MS-DOS fields to t in UTC.
//
// Deprecated: use Modified.
func (h *FileHeader) SetModTime(t time.Time) {
	t = t.UTC()
	h.Modified = t
	h.ModifiedDate, h.ModifiedTime = timeToDos(t)
}

func dosToTime(date, clock uint16) time.Time {
	return time.Date(int(date>>9+1980), time.Month(date>>5&0xf), int(date&0x1f),
		int(clock>>11), int(clock>>5&0x3f), int(clock&0x1f*2), 0, time.UTC)
}

func timeToDos(t time.Time) (date, clock uint16) {
	date = uint16(t.Day() + int(t.Month())<<5 + (t.Year()-1980)<<9)
	clock = uint16(t.Second()/2 + t.Minute()<<5 + t.Hour()<<11)
	return
}

// zoneOf guesses the zone an archiver used from the difference between its
// local MS-DOS time and the UTC extended time.
func zoneOf(offset time.Duration) *time.Location {
	offset = offset.Round(15 * time.Minute)
	if offset < -12*time.Hour || offset > 14*time.Hour {
		offset = 0
	}
	return time.FixedZone("", int(offset/time.Second))
}

// Unix mode bits and MS-DOS attributes in ExternalAttrs.
const (
	unixTypeMask = 0xf000
	unixSocket   = 0xc000
	unixLink     = 0xa000
	unixReg      = 0x8000
	unixBlock    = 0x6000
	unixDir      = 0x4000
	unixChar     = 0x2000
	unixFifo     = 0x1000
	unixSetuid   = 0x800
	unixSetgid   = 0x400
	unixSticky   = 0x200
	dosDir       = 0x10
	dosReadOnly  = 0x01
)

// Mode: the permission and type bits, from the Unix or MS-DOS attributes as
// the creator wrote them.
func (h *FileHeader) Mode() (mode fs.FileMode) {
	switch h.CreatorVersion >> 8 {
	case creatorUnix, creatorMacOSX:
		mode = unixToMode(h.ExternalAttrs >> 16)
	case creatorNTFS, creatorVFAT, creatorFAT:
		if h.ExternalAttrs&dosDir != 0 {
			mode = fs.ModeDir | 0777
		} else {
			mode = 0666
		}
		if h.ExternalAttrs&dosReadOnly != 0 {
			mode &^= 0222
		}
	}
	if n := len(h.Name); n > 0 && h.Name[n-1] == '/' {
		mode |= fs.ModeDir
	}
	return mode
}

// SetMode records mode as Unix attributes (and the MS-DOS directory and
// read-only bits).
func (h *FileHeader) SetMode(mode fs.FileMode) {
	h.CreatorVersion = h.CreatorVersion&0xff | creatorUnix<<8
	h.ExternalAttrs = modeToUnix(mode) << 16
	if mode&fs.ModeDir != 0 {
		h.ExternalAttrs |= dosDir
	}
	if mode&0200 == 0 {
		h.ExternalAttrs |= dosReadOnly
	}
}

func modeToUnix(mode fs.FileMode) uint32 {
	var m uint32
	switch mode & fs.ModeType {
	case fs.ModeDir:
		m = unixDir
	case fs.ModeSymlink:
		m = unixLink
	case fs.ModeNamedPipe:
		m = unixFifo
	case fs.ModeSocket:
		m = unixSocket
	case fs.ModeDevice:
		m = unixBlock
	case fs.ModeDevice | fs.ModeCharDevice:
		m = unixChar
	default:
		m = unixReg
	}
	if mode&fs.ModeSetuid != 0 {
		m |= unixSetuid
	}
	if mode&fs.ModeSetgid != 0 {
		m |= unixSetgid
	}
	if mode&fs.ModeSticky != 0 {
		m |= unixSticky
	}
	return m | uint32(mode&0777)
}

func unixToMode(m uint32) fs.FileMode {
	mode := fs.FileMode(m & 0777)
	switch m & unixTypeMask {
	case unixBlock:
		mode |= fs.ModeDevice
	case unixChar:
		mode |= fs.ModeDevice | fs.ModeCharDevice
	case unixDir:
		mode |= fs.ModeDir
	case unixFifo:
		mode |= fs.ModeNamedPipe
	case unixLink:
		mode |= fs.ModeSymlink
	case unixSocket:
		mode |= fs.ModeSocket
	}
	if m&unixSetgid != 0 {
		mode |= fs.ModeSetgid
	}
	if m&unixSetuid != 0 {
		mode |= fs.ModeSetuid
	}
	if m&unixSticky != 0 {
		mode |= fs.ModeSticky
	}
	return mode
}

// detectUTF8: whether s is valid UTF-8, and whether it needs the UTF-8
// flag (it has runes outside the ASCII subset that code pages share).
func detectUTF8(s string) (valid, require bool) {
	for i := 0; i < len(s); {
		r, size := utf8.DecodeRuneInString(s[i:])
		i += size
		if r < 0x20 || r > 0x7d || r == 0x5c {
			if !utf8.ValidRune(r) || (r == utf8.RuneError && size == 1) {
				return false, false
			}
			require = true
		}
	}
	return true, require
}

// A Compressor makes a writer that compresses into w.
type Compressor func(w io.Writer) (io.WriteCloser, error)

// A Decompressor makes a reader that decompresses r.
type Decompressor func(r io.Reader) io.ReadCloser

var (
	methodsMu     sync.RWMutex
	compressors   = map[uint16]Compressor{Store: storeWriter, Deflate: deflateWriter}
	decompressors = map[uint16]Decompressor{Store: io.NopCloser, Deflate: flate.NewReader}
)

func storeWriter(w io.Writer) (io.WriteCloser, error) { return nopCloser{w}, nil }

func deflateWriter(w io.Writer) (io.WriteCloser, error) { return flate.NewWriter(w, 5) }

type nopCloser struct{ io.Writer }

func (nopCloser) Close() error { return nil }

// RegisterCompressor adds a compressor for a method; it panics when the
// method has one.
func RegisterCompressor(method uint16, comp Compressor) {
	methodsMu.Lock()
	defer methodsMu.Unlock()
	if _, dup := compressors[method]; dup {
		panic("compressor already registered")
	}
	compressors[method] = comp
}

// RegisterDecompressor adds a decompressor for a method; it panics when
// the method has one.
func RegisterDecompressor(method uint16, dcomp Decompressor) {
	methodsMu.Lock()
	defer methodsMu.Unlock()
	if _, dup := decompressors[method]; dup {
		panic("decompressor already registered")
	}
	decompressors[method] = dcomp
}

func compressor(method uint16) Compressor {
	methodsMu.RLock()
	defer methodsMu.RUnlock()
	return compressors[method]
}

func decompressor(method uint16) Decompressor {
	methodsMu.RLock()
	defer methodsMu.RUnlock()
	return decompressors[method]
}
