// Package tar reads and writes tar archives in the USTAR, PAX and GNU
// formats. This file holds what the reader and writer share: the type
// flags, Format, Header with its FileInfo view, FileInfoHeader, and the
// package's errors.
package tar

import (
	"errors"
	"fmt"
	"io/fs"
	"path"
	"strings"
	"time"
)

var (
	ErrHeader          = errors.New("archive/tar: invalid tar header")
	ErrWriteTooLong    = errors.New("archive/tar: write too long")
	ErrFieldTooLong    = errors.New("archive/tar: header field too long")
	ErrWriteAfterClose = errors.New("archive/tar: write after close")
)

// encodeError lists why no format could hold a header.
type encodeError []string

func (e encodeError) Error() string {
	var why []string
	for _, s := range e {
		if s != "" {
			why = append(why, s)
		}
	}
	if len(why) == 0 {
		return "archive/tar: cannot encode header"
	}
	return "archive/tar: cannot encode header: " + strings.Join(why, "; and ")
}

// Header.Typeflag values.
const (
	TypeReg           = '0'
	TypeRegA          = '\x00' // Deprecated: use TypeReg.
	TypeLink          = '1'
	TypeSymlink       = '2'
	TypeChar          = '3'
	TypeBlock         = '4'
	TypeDir           = '5'
	TypeFifo          = '6'
	TypeCont          = '7'
	TypeXHeader       = 'x'
	TypeXGlobalHeader = 'g'
	TypeGNUSparse     = 'S'
	TypeGNULongName   = 'L'
	TypeGNULongLink   = 'K'
)

// Format is a set of tar formats (a bit each).
type Format int

const (
	FormatUnknown Format = 0
	formatV7      Format = 1
	FormatUSTAR   Format = 2
	FormatPAX     Format = 4
	FormatGNU     Format = 8
	formatSTAR    Format = 16
	formatMax     Format = 32
)

func (f Format) has(g Format) bool { return f&g != 0 }
func (f *Format) allow(g Format)   { *f |= g }
func (f *Format) only(g Format)    { *f &= g }
func (f *Format) forbid(g Format)  { *f &^= g }

var formatNames = map[Format]string{formatV7: "V7", FormatUSTAR: "USTAR", FormatPAX: "PAX", FormatGNU: "GNU", formatSTAR: "STAR"}

func (f Format) String() string {
	var names []string
	for g := Format(1); g < formatMax; g <<= 1 {
		if f.has(g) {
			names = append(names, formatNames[g])
		}
	}
	switch len(names) {
	case 0:
		return "<unknown>"
	case 1:
		return names[0]
	}
	return "(" + strings.Join(names, " | ") + ")"
}

// A Header is one entry of an archive: its metadata, and the size of the
// data that follows it.
type Header struct {
	Typeflag byte

	Name     string
	Linkname string

	Size  int64
	Mode  int64
	Uid   int
	Gid   int
	Uname string
	Gname string

	ModTime    time.Time
	AccessTime time.Time
	ChangeTime time.Time

	Devmajor int64
	Devminor int64

	// Deprecated: use PAXRecords with "SCHILY.xattr." keys.
	Xattrs map[string]string

	PAXRecords map[string]string

	Format Format
}

// PAX record keys with a meaning of their own.
const (
	paxPath        = "path"
	paxLinkpath    = "linkpath"
	paxSize        = "size"
	paxUid         = "uid"
	paxGid         = "gid"
	paxUname       = "uname"
	paxGname       = "gname"
	paxMtime       = "mtime"
	paxAtime       = "atime"
	paxCtime       = "ctime"
	paxSchilyXattr = "SCHILY.xattr."
	paxGNUSparse   = "GNU.sparse."
)

var basicKeys = map[string]bool{
	paxPath: true, paxLinkpath: true, paxSize: true, paxUid: true, paxGid: true,
	paxUname: true, paxGname: true, paxMtime: true, paxAtime: true, paxCtime: true,
}

// Entries whose data is not file content: their Size is not skipped as data.
func isHeaderOnlyType(flag byte) bool {
	switch flag {
	case TypeLink, TypeSymlink, TypeChar, TypeBlock, TypeDir, TypeFifo:
		return true
	}
	return false
}

// Unix mode bits in Header.Mode.
const (
	modeSetuid = 04000
	modeSetgid = 02000
	modeSticky = 01000
	modeDir    = 040000
	modeFifo   = 010000
	modeReg    = 0100000
	modeLink   = 0120000
	modeBlock  = 060000
	modeChar   = 020000
	modeSocket = 0140000
)

// FileInfo describes the entry as an fs.FileInfo.
func (h *Header) FileInfo() fs.FileInfo { return headerInfo{h} }

type headerInfo struct{ h *Header }

func (fi headerInfo) Size() int64        { return fi.h.Size }
func (fi headerInfo) IsDir() bool        { return fi.Mode().IsDir() }
func (fi headerInfo) ModTime() time.Time { return fi.h.ModTime }
func (fi headerInfo) Sys() any           { return fi.h }

func (fi headerInfo) Name() string {
	if fi.IsDir() {
		return path.Base(path.Clean(fi.h.Name))
	}
	return path.Base(fi.h.Name)
}

func (fi headerInfo) Mode() fs.FileMode {
	m := fi.h.Mode
	mode := fs.FileMode(m).Perm()
	if m&modeSetuid != 0 {
		mode |= fs.ModeSetuid
	}
	if m&modeSetgid != 0 {
		mode |= fs.ModeSetgid
	}
	if m&modeSticky != 0 {
		mode |= fs.ModeSticky
	}
	switch m &^ 07777 {
	case modeDir:
		mode |= fs.ModeDir
	case modeFifo:
		mode |= fs.ModeNamedPipe
	case modeLink:
		mode |= fs.ModeSymlink
	case modeBlock:
		mode |= fs.ModeDevice
	case modeChar:
		mode |= fs.ModeDevice | fs.ModeCharDevice
	case modeSocket:
		mode |= fs.ModeSocket
	}
	switch fi.h.Typeflag {
	case TypeSymlink:
		mode |= fs.ModeSymlink
	case TypeChar:
		mode |= fs.ModeDevice | fs.ModeCharDevice
	case TypeBlock:
		mode |= fs.ModeDevice
	case TypeDir:
		mode |= fs.ModeDir
	case TypeFifo:
		mode |= fs.ModeNamedPipe
	}
	return mode
}

// FileInfoHeader makes a Header from fi; link is the target of a symbolic
// link. When fi.Sys() is a *Header its owner, times, hard-link target and
// records carry over.
func FileInfoHeader(fi fs.FileInfo, link string) (*Header, error) {
	if fi == nil {
		return nil, errors.New("archive/tar: FileInfo is nil")
	}
	fm := fi.Mode()
	h := &Header{Name: fi.Name(), ModTime: fi.ModTime(), Mode: int64(fm.Perm())}
	switch {
	case fm.IsRegular():
		h.Typeflag = TypeReg
		h.Size = fi.Size()
	case fi.IsDir():
		h.Typeflag = TypeDir
		h.Name += "/"
	case fm&fs.ModeSymlink != 0:
		h.Typeflag = TypeSymlink
		h.Linkname = link
	case fm&fs.ModeDevice != 0:
		h.Typeflag = TypeBlock
		if fm&fs.ModeCharDevice != 0 {
			h.Typeflag = TypeChar
		}
	case fm&fs.ModeNamedPipe != 0:
		h.Typeflag = TypeFifo
	case fm&fs.ModeSocket != 0:
		return nil, fmt.Errorf("archive/tar: sockets not supported")
	default:
		return nil, fmt.Errorf("archive/tar: unknown file mode %v", fm)
	}
	if fm&fs.ModeSetuid != 0 {
		h.Mode |= modeSetuid
	}
	if fm&fs.ModeSetgid != 0 {
		h.Mode |= modeSetgid
	}
	if fm&fs.ModeSticky != 0 {
		h.Mode |= modeSticky
	}
	if sys, ok := fi.Sys().(*Header); ok {
		h.Uid, h.Gid, h.Uname, h.Gname = sys.Uid, sys.Gid, sys.Uname, sys.Gname
		h.AccessTime, h.ChangeTime = sys.AccessTime, sys.ChangeTime
		h.Xattrs = copyMap(sys.Xattrs)
		if sys.Typeflag == TypeLink {
			h.Typeflag = TypeLink
			h.Size = 0
			h.Linkname = sys.Linkname
		}
		h.PAXRecords = copyMap(sys.PAXRecords)
	}
	return h, nil
}

func copyMap(m map[string]string) map[string]string {
	if m == nil {
		return nil
	}
	out := make(map[string]string, len(m))
	for k, v := range m {
		out[k] = v
	}
	return out
}
