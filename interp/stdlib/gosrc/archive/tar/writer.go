// Writer: writes entries in the first format that can hold their header
// (USTAR, then PAX, then GNU), with PAX records or GNU long-name entries
// for what the plain header cannot hold.
package tar

import (
	"fmt"
	"io"
	"path"
	"reflect"
	"sort"
	"strconv"
	"strings"
	"time"
)

// Writer writes a tar archive: WriteHeader starts an entry, Write supplies
// its data, Close ends the archive.
type Writer struct {
	w      io.Writer
	remain int64 // data bytes the current entry still expects
	pad    int64 // padding owed after the current entry's data
	blk    block
	err    error // sticky
}

// NewWriter writes an archive to w.
func NewWriter(w io.Writer) *Writer { return &Writer{w: w} }

// Flush writes the padding of the finished current entry.
func (tw *Writer) Flush() error {
	if tw.err != nil {
		return tw.err
	}
	if tw.remain > 0 {
		return fmt.Errorf("archive/tar: missed writing %d bytes", tw.remain)
	}
	if _, tw.err = tw.w.Write(zeroBlock[:tw.pad]); tw.err != nil {
		return tw.err
	}
	tw.pad = 0
	return nil
}

// WriteHeader writes hdr and expects hdr.Size bytes of data next.
func (tw *Writer) WriteHeader(hdr *Header) error {
	if err := tw.Flush(); err != nil {
		return err
	}
	h := *hdr
	if h.Typeflag == TypeRegA {
		h.Typeflag = TypeReg
		if strings.HasSuffix(h.Name, "/") {
			h.Typeflag = TypeDir
		}
	}
	// Without a chosen format, sub-second times and the access and change
	// times would force PAX on every entry: round them away.
	if h.Format == FormatUnknown {
		h.ModTime = h.ModTime.Round(time.Second)
		h.AccessTime, h.ChangeTime = time.Time{}, time.Time{}
	}
	formats, pax, err := h.formats()
	switch {
	case formats.has(FormatUSTAR):
		tw.err = tw.writeUSTAR(&h)
	case formats.has(FormatPAX):
		tw.err = tw.writePAX(&h, pax)
	case formats.has(FormatGNU):
		tw.err = tw.writeGNU(&h)
	default:
		return err // the header is refused; the writer stays usable
	}
	return tw.err
}

// formats: the formats that can hold h, the PAX records it needs, and why
// none can when none can.
func (h Header) formats() (Format, map[string]string, error) {
	format := FormatUSTAR | FormatPAX | FormatGNU
	pax := make(map[string]string)
	var noUSTAR, noPAX, noGNU string
	preferPAX := false

	keep := func(key, v string) {
		if old, ok := h.PAXRecords[key]; ok && old == v {
			pax[key] = v
		}
	}
	checkString := func(s string, width int, name, key string) {
		long := len(s) > width
		if strings.Contains(s, "\x00") || (long && key != paxPath && key != paxLinkpath) {
			noGNU = fmt.Sprintf("GNU cannot encode %s=%q", name, s)
			format.forbid(FormatGNU)
		}
		if !isASCII(s) || long {
			if _, _, ok := splitUSTARPath(s); key != paxPath || !ok {
				noUSTAR = fmt.Sprintf("USTAR cannot encode %s=%q", name, s)
				format.forbid(FormatUSTAR)
			}
			if key == "" {
				noPAX = fmt.Sprintf("PAX cannot encode %s=%q", name, s)
				format.forbid(FormatPAX)
			} else {
				pax[key] = s
			}
		}
		keep(key, s)
	}
	checkNumber := func(n int64, width int, name, key string) {
		if !fitsBase256(width, n) {
			noGNU = fmt.Sprintf("GNU cannot encode %s=%d", name, n)
			format.forbid(FormatGNU)
		}
		if !fitsOctal(width, n) {
			noUSTAR = fmt.Sprintf("USTAR cannot encode %s=%d", name, n)
			format.forbid(FormatUSTAR)
			if key == "" {
				noPAX = fmt.Sprintf("PAX cannot encode %s=%d", name, n)
				format.forbid(FormatPAX)
			} else {
				pax[key] = strconv.FormatInt(n, 10)
			}
		}
		keep(key, strconv.FormatInt(n, 10))
	}
	checkTime := func(t time.Time, width int, name, key string) {
		if t.IsZero() {
			return
		}
		if !fitsBase256(width, t.Unix()) {
			noGNU = fmt.Sprintf("GNU cannot encode %s=%v", name, t)
			format.forbid(FormatGNU)
		}
		mtime := key == paxMtime
		octal := fitsOctal(width, t.Unix())
		if !mtime || !octal {
			noUSTAR = fmt.Sprintf("USTAR cannot encode %s=%v", name, t)
			format.forbid(FormatUSTAR)
		}
		if !mtime || !octal || t.Nanosecond() != 0 {
			preferPAX = true
			pax[key] = formatPAXTime(t)
		}
		keep(key, formatPAXTime(t))
	}
	checkString(h.Name, fName.n, "Name", paxPath)
	checkString(h.Linkname, fLinkname.n, "Linkname", paxLinkpath)
	checkString(h.Uname, fUname.n, "Uname", paxUname)
	checkString(h.Gname, fGname.n, "Gname", paxGname)
	checkNumber(h.Mode, fMode.n, "Mode", "")
	checkNumber(int64(h.Uid), fUid.n, "Uid", paxUid)
	checkNumber(int64(h.Gid), fGid.n, "Gid", paxGid)
	checkNumber(h.Size, fSize.n, "Size", paxSize)
	checkNumber(h.Devmajor, fDevmajor.n, "Devmajor", "")
	checkNumber(h.Devminor, fDevminor.n, "Devminor", "")
	checkTime(h.ModTime, fMtime.n, "ModTime", paxMtime)
	checkTime(h.AccessTime, fAtimeGNU.n, "AccessTime", paxAtime)
	checkTime(h.ChangeTime, fCtimeGNU.n, "ChangeTime", paxCtime)

	var onlyPAX, onlyGNU string
	switch h.Typeflag {
	case TypeReg, TypeChar, TypeBlock, TypeFifo, TypeGNUSparse:
		if strings.HasSuffix(h.Name, "/") {
			return FormatUnknown, nil, encodeError{"filename may not have trailing slash"}
		}
	case TypeXHeader, TypeGNULongName, TypeGNULongLink:
		return FormatUnknown, nil, encodeError{"cannot manually encode TypeXHeader, TypeGNULongName, or TypeGNULongLink headers"}
	case TypeXGlobalHeader:
		bare := Header{Name: h.Name, Typeflag: h.Typeflag, Xattrs: h.Xattrs, PAXRecords: h.PAXRecords, Format: h.Format}
		if !reflect.DeepEqual(h, bare) {
			return FormatUnknown, nil, encodeError{"only PAXRecords should be set for TypeXGlobalHeader"}
		}
		onlyPAX = "only PAX supports TypeXGlobalHeader"
		format.only(FormatPAX)
	}
	if !isHeaderOnlyType(h.Typeflag) && h.Size < 0 {
		return FormatUnknown, nil, encodeError{"negative size on header-only type"}
	}
	if len(h.Xattrs) > 0 {
		for k, v := range h.Xattrs {
			pax[paxSchilyXattr+k] = v
		}
		onlyPAX = "only PAX supports Xattrs"
		format.only(FormatPAX)
	}
	if len(h.PAXRecords) > 0 {
		for k, v := range h.PAXRecords {
			if _, set := pax[k]; set {
				continue
			}
			if h.Typeflag == TypeXGlobalHeader || (!basicKeys[k] && !strings.HasPrefix(k, paxGNUSparse)) {
				pax[k] = v
			}
		}
		onlyPAX = "only PAX supports PAXRecords"
		format.only(FormatPAX)
	}
	for k, v := range pax {
		if !validPAXRecord(k, v) {
			return FormatUnknown, nil, encodeError{fmt.Sprintf("invalid PAX record: %q", k+" = "+v)}
		}
	}
	if want := h.Format; want != FormatUnknown {
		if want.has(FormatPAX) && !preferPAX {
			want.allow(FormatUSTAR)
		}
		format.only(want)
	}
	var err error
	if format == FormatUnknown {
		switch h.Format {
		case FormatUSTAR:
			err = encodeError{"Format specifies USTAR", noUSTAR, onlyPAX, onlyGNU}
		case FormatPAX:
			err = encodeError{"Format specifies PAX", noPAX, onlyGNU}
		case FormatGNU:
			err = encodeError{"Format specifies GNU", noGNU, onlyPAX}
		default:
			err = encodeError{noUSTAR, noPAX, noGNU, onlyPAX, onlyGNU}
		}
	}
	return format, pax, err
}

// splitUSTARPath splits a long ASCII name at a slash into a prefix of at
// most 155 bytes and a name of at most 100.
func splitUSTARPath(name string) (prefix, suffix string, ok bool) {
	n := len(name)
	if n <= fName.n || !isASCII(name) {
		return "", "", false
	}
	if n > fPrefix.n+1 {
		n = fPrefix.n + 1
	} else if name[n-1] == '/' {
		n--
	}
	i := strings.LastIndex(name[:n], "/")
	if i <= 0 || len(name)-i-1 > fName.n || len(name)-i-1 <= 0 {
		return "", "", false
	}
	return name[:i], name[i+1:], true
}

// fill writes the fields every format shares; str and num store strings
// and numbers as the format does.
func (tw *Writer) fill(h *Header, str func([]byte, string), num func([]byte, int64)) *block {
	tw.blk = block{}
	b := &tw.blk
	mtime := h.ModTime
	if mtime.IsZero() {
		mtime = time.Unix(0, 0)
	}
	b[fType.off] = h.Typeflag
	str(b.at(fName), h.Name)
	str(b.at(fLinkname), h.Linkname)
	num(b.at(fMode), h.Mode)
	num(b.at(fUid), int64(h.Uid))
	num(b.at(fGid), int64(h.Gid))
	num(b.at(fSize), h.Size)
	num(b.at(fMtime), mtime.Unix())
	str(b.at(fUname), h.Uname)
	str(b.at(fGname), h.Gname)
	num(b.at(fDevmajor), h.Devmajor)
	num(b.at(fDevminor), h.Devminor)
	return b
}

func (tw *Writer) writeUSTAR(h *Header) error {
	var prefix string
	if p, s, ok := splitUSTARPath(h.Name); ok {
		prefix, h.Name = p, s
	}
	var f formatter
	b := tw.fill(h, f.str, f.octal)
	f.str(b.at(fPrefix), prefix)
	b.stamp(FormatUSTAR)
	if f.err != nil {
		return f.err
	}
	return tw.emit(b, h.Size, h.Typeflag)
}

func (tw *Writer) writePAX(h *Header, pax map[string]string) error {
	name := h.Name
	global := h.Typeflag == TypeXGlobalHeader
	if len(pax) > 0 || global {
		keys := make([]string, 0, len(pax))
		for k := range pax {
			keys = append(keys, k)
		}
		sort.Strings(keys)
		var recs strings.Builder
		for _, k := range keys {
			r, err := formatPAXRecord(k, pax[k])
			if err != nil {
				return err
			}
			recs.WriteString(r)
		}
		var metaName string
		var flag byte = TypeXHeader
		if global {
			flag = TypeXGlobalHeader
			if metaName = name; metaName == "" {
				metaName = "GlobalHead.0.0"
			}
		} else {
			dir, file := path.Split(name)
			metaName = path.Join(dir, "PaxHeaders.0", file)
		}
		data := recs.String()
		if len(data) > maxSpecialFileSize {
			return ErrFieldTooLong
		}
		if err := tw.writeMeta(metaName, data, flag, FormatPAX); err != nil || global {
			return err
		}
	}
	var f formatter // values too big for their fields are in the records
	b := tw.fill(h, func(b []byte, s string) { f.str(b, toASCII(s)) }, f.octal)
	b.stamp(FormatPAX)
	return tw.emit(b, h.Size, h.Typeflag)
}

func (tw *Writer) writeGNU(h *Header) error {
	const longLink = "././@LongLink"
	if len(h.Name) > fName.n {
		if err := tw.writeMeta(longLink, h.Name+"\x00", TypeGNULongName, FormatGNU); err != nil {
			return err
		}
	}
	if len(h.Linkname) > fLinkname.n {
		if err := tw.writeMeta(longLink, h.Linkname+"\x00", TypeGNULongLink, FormatGNU); err != nil {
			return err
		}
	}
	var f formatter // long names are in the entries above
	b := tw.fill(h, f.str, f.numeric)
	if !h.AccessTime.IsZero() {
		f.numeric(b.at(fAtimeGNU), h.AccessTime.Unix())
	}
	if !h.ChangeTime.IsZero() {
		f.numeric(b.at(fCtimeGNU), h.ChangeTime.Unix())
	}
	b.stamp(FormatGNU)
	return tw.emit(b, h.Size, h.Typeflag)
}

// writeMeta writes a metadata entry (PAX records, a GNU long name) with
// zero owner, mode and time.
func (tw *Writer) writeMeta(name, data string, flag byte, format Format) error {
	tw.blk = block{}
	b := &tw.blk
	name = toASCII(name)
	if len(name) > fName.n {
		name = name[:fName.n]
	}
	name = strings.TrimRight(name, "/")
	var f formatter
	b[fType.off] = flag
	f.str(b.at(fName), name)
	f.octal(b.at(fMode), 0)
	f.octal(b.at(fUid), 0)
	f.octal(b.at(fGid), 0)
	f.octal(b.at(fSize), int64(len(data)))
	f.octal(b.at(fMtime), 0)
	b.stamp(format)
	if f.err != nil {
		return f.err
	}
	if err := tw.emit(b, int64(len(data)), flag); err != nil {
		return err
	}
	_, err := io.WriteString(tw, data)
	return err
}

// emit writes a header block and expects size bytes of data.
func (tw *Writer) emit(b *block, size int64, flag byte) error {
	if err := tw.Flush(); err != nil {
		return err
	}
	if _, err := tw.w.Write(b[:]); err != nil {
		return err
	}
	if isHeaderOnlyType(flag) {
		size = 0
	}
	tw.remain = size
	tw.pad = -size & (blockSize - 1)
	return nil
}

// Write writes data of the current entry; beyond its Size it writes what
// fits and returns ErrWriteTooLong.
func (tw *Writer) Write(b []byte) (int, error) {
	if tw.err != nil {
		return 0, tw.err
	}
	over := int64(len(b)) > tw.remain
	if over {
		b = b[:tw.remain]
	}
	var n int
	var err error
	if len(b) > 0 {
		n, err = tw.w.Write(b)
		tw.remain -= int64(n)
	}
	if err == nil && over {
		return n, ErrWriteTooLong
	}
	if err != nil {
		tw.err = err
	}
	return n, err
}

// Close pads the last entry and writes the two zero blocks that end the
// archive; later writes fail with ErrWriteAfterClose.
func (tw *Writer) Close() error {
	if tw.err == ErrWriteAfterClose {
		return nil
	}
	if tw.err != nil {
		return tw.err
	}
	err := tw.Flush()
	for i := 0; i < 2 && err == nil; i++ {
		_, err = tw.w.Write(zeroBlock[:])
	}
	tw.err = ErrWriteAfterClose
	return err
}
