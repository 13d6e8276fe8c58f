// Reader: walks an archive entry by entry, folding PAX extended headers and
// GNU long-name entries into the Header of the entry they describe.
package tar

import (
	"bytes"
	"io"
	"strconv"
	"strings"
	"time"
)

// Archive metadata entries larger than this are refused.
const maxSpecialFileSize = 1 << 20

// Reader reads a tar archive: Next moves to an entry, Read reads its data.
type Reader struct {
	r      io.Reader
	remain int64 // data bytes of the current entry not yet read
	pad    int64 // padding after the current entry's data
	blk    block
	err    error // sticky
}

// NewReader reads the archive from r.
func NewReader(r io.Reader) *Reader { return &Reader{r: r} }

// Next skips the rest of the current entry and returns the next header;
// io.EOF at the end of the archive.
func (tr *Reader) Next() (*Header, error) {
	if tr.err != nil {
		return nil, tr.err
	}
	hdr, err := tr.next()
	tr.err = err
	return hdr, err
}

func (tr *Reader) next() (*Header, error) {
	var pax map[string]string
	var longName, longLink string
	format := FormatUSTAR | FormatPAX | FormatGNU
	for {
		if err := tr.skip(tr.remain); err != nil {
			return nil, err
		}
		// A short padding ends the archive as it is: io.EOF, not
		// io.ErrUnexpectedEOF, as Go reports it.
		if n, err := io.ReadFull(tr.r, tr.blk[:tr.pad]); err != nil && n < int(tr.pad) {
			if err == io.ErrUnexpectedEOF {
				err = io.EOF
			}
			return nil, err
		}
		tr.remain, tr.pad = 0, 0
		hdr, err := tr.readHeader()
		if err != nil {
			return nil, err
		}
		if err := tr.startData(hdr); err != nil {
			return nil, err
		}
		format.only(hdr.Format)
		switch hdr.Typeflag {
		case TypeXHeader, TypeXGlobalHeader:
			format.only(FormatPAX)
			if pax, err = tr.readPAX(); err != nil {
				return nil, err
			}
			if hdr.Typeflag == TypeXGlobalHeader {
				mergePAX(hdr, pax)
				return &Header{Name: hdr.Name, Typeflag: hdr.Typeflag, Xattrs: hdr.Xattrs,
					PAXRecords: hdr.PAXRecords, Format: format}, nil
			}
			continue
		case TypeGNULongName, TypeGNULongLink:
			format.only(FormatGNU)
			data, err := tr.readSpecial()
			if err != nil {
				return nil, err
			}
			var p parser
			if hdr.Typeflag == TypeGNULongName {
				longName = p.str(data)
			} else {
				longLink = p.str(data)
			}
			continue
		}
		if err := mergePAX(hdr, pax); err != nil {
			return nil, err
		}
		if longName != "" {
			hdr.Name = longName
		}
		if longLink != "" {
			hdr.Linkname = longLink
		}
		if hdr.Typeflag == TypeRegA {
			hdr.Typeflag = TypeReg
			if strings.HasSuffix(hdr.Name, "/") {
				hdr.Typeflag = TypeDir
			}
		}
		if err := tr.startData(hdr); err != nil { // the size may come from PAX
			return nil, err
		}
		if format.has(FormatUSTAR) && format.has(FormatPAX) {
			format.only(FormatUSTAR)
		}
		hdr.Format = format
		return hdr, nil
	}
}

// startData sets up reading hdr's data and the padding after it.
func (tr *Reader) startData(hdr *Header) error {
	n := hdr.Size
	if isHeaderOnlyType(hdr.Typeflag) {
		n = 0
	}
	if n < 0 {
		return ErrHeader
	}
	tr.remain = n
	tr.pad = -n & (blockSize - 1)
	return nil
}

// skip discards n bytes: by seeking over all but the last when the reader
// can seek (reading that last byte tells a truncated archive), else by
// reading.
func (tr *Reader) skip(n int64) error {
	if n == 0 {
		return nil
	}
	if sr, ok := tr.r.(io.Seeker); ok && n > 1 {
		if pos, err := sr.Seek(0, io.SeekCurrent); err == nil && pos >= 0 {
			if _, err := sr.Seek(n-1, io.SeekCurrent); err != nil {
				return err
			}
			n = 1
		}
	}
	got, err := io.CopyN(io.Discard, tr.r, n)
	if got < n && (err == nil || err == io.EOF) {
		return io.ErrUnexpectedEOF
	}
	return err
}

func (tr *Reader) readHeader() (*Header, error) {
	if _, err := io.ReadFull(tr.r, tr.blk[:]); err != nil {
		return nil, err
	}
	if tr.blk == zeroBlock {
		if _, err := io.ReadFull(tr.r, tr.blk[:]); err != nil {
			return nil, err
		}
		if tr.blk == zeroBlock {
			return nil, io.EOF
		}
		return nil, ErrHeader
	}
	b := &tr.blk
	format := b.detectFormat()
	if format == FormatUnknown {
		return nil, ErrHeader
	}
	var p parser
	hdr := &Header{
		Typeflag: b[fType.off],
		Name:     p.str(b.at(fName)),
		Linkname: p.str(b.at(fLinkname)),
		Size:     p.numeric(b.at(fSize)),
		Mode:     p.numeric(b.at(fMode)),
		Uid:      int(p.numeric(b.at(fUid))),
		Gid:      int(p.numeric(b.at(fGid))),
	}
	hdr.ModTime = time.Unix(p.numeric(b.at(fMtime)), 0)
	if format > formatV7 {
		hdr.Uname = p.str(b.at(fUname))
		hdr.Gname = p.str(b.at(fGname))
		hdr.Devmajor = p.numeric(b.at(fDevmajor))
		hdr.Devminor = p.numeric(b.at(fDevminor))
		var prefix string
		switch {
		case format.has(FormatUSTAR | FormatPAX):
			hdr.Format = format
			prefix = p.str(b.at(fPrefix))
			if bytes.IndexFunc(b[:], func(r rune) bool { return r >= 0x80 }) >= 0 {
				hdr.Format = FormatUnknown
			}
			for _, f := range []field{fSize, fMode, fUid, fGid, fMtime, fDevmajor, fDevminor} {
				if b[f.off+f.n-1] != 0 {
					hdr.Format = FormatUnknown // USTAR numbers end in NUL
				}
			}
		case format.has(formatSTAR):
			prefix = p.str(b.at(fPrefixST))
			hdr.AccessTime = time.Unix(p.numeric(b.at(fAtimeST)), 0)
			hdr.ChangeTime = time.Unix(p.numeric(b.at(fCtimeST)), 0)
		case format.has(FormatGNU):
			hdr.Format = format
			var p2 parser
			if t := b.at(fAtimeGNU); t[0] != 0 {
				hdr.AccessTime = time.Unix(p2.numeric(t), 0)
			}
			if t := b.at(fCtimeGNU); t[0] != 0 {
				hdr.ChangeTime = time.Unix(p2.numeric(t), 0)
			}
			if p2.err != nil {
				// Old GNU tar wrote a USTAR prefix here: not GNU after all.
				hdr.AccessTime, hdr.ChangeTime = time.Time{}, time.Time{}
				if s := p.str(b.at(fPrefix)); isASCII(s) {
					prefix = s
				}
				hdr.Format = FormatUnknown
			}
		}
		if prefix != "" {
			hdr.Name = prefix + "/" + hdr.Name
		}
	}
	return hdr, p.err
}

// readSpecial reads the data of a metadata entry (PAX records, a GNU long
// name).
func (tr *Reader) readSpecial() ([]byte, error) {
	data, err := io.ReadAll(io.LimitReader(tr, maxSpecialFileSize+1))
	if len(data) > maxSpecialFileSize {
		return nil, ErrFieldTooLong
	}
	return data, err
}

func (tr *Reader) readPAX() (map[string]string, error) {
	data, err := tr.readSpecial()
	if err != nil {
		return nil, err
	}
	s := string(data)
	recs := make(map[string]string)
	var sparse []string
	for s != "" {
		k, v, rest, err := parsePAXRecord(s)
		if err != nil {
			return nil, ErrHeader
		}
		s = rest
		switch k {
		case "GNU.sparse.offset", "GNU.sparse.numbytes":
			wantOffset := len(sparse)%2 == 0
			if wantOffset != (k == "GNU.sparse.offset") || strings.Contains(v, ",") {
				return nil, ErrHeader
			}
			sparse = append(sparse, v)
		default:
			recs[k] = v
		}
	}
	if len(sparse) > 0 {
		recs["GNU.sparse.map"] = strings.Join(sparse, ",")
	}
	return recs, nil
}

// mergePAX applies the records to hdr (an empty value keeps the header's).
func mergePAX(hdr *Header, recs map[string]string) error {
	for k, v := range recs {
		if v == "" {
			continue
		}
		var err error
		var n int64
		switch k {
		case paxPath:
			hdr.Name = v
		case paxLinkpath:
			hdr.Linkname = v
		case paxUname:
			hdr.Uname = v
		case paxGname:
			hdr.Gname = v
		case paxUid:
			n, err = strconv.ParseInt(v, 10, 64)
			hdr.Uid = int(n)
		case paxGid:
			n, err = strconv.ParseInt(v, 10, 64)
			hdr.Gid = int(n)
		case paxMtime:
			hdr.ModTime, err = parsePAXTime(v)
		case paxAtime:
			hdr.AccessTime, err = parsePAXTime(v)
		case paxCtime:
			hdr.ChangeTime, err = parsePAXTime(v)
		case paxSize:
			hdr.Size, err = strconv.ParseInt(v, 10, 64)
		default:
			if strings.HasPrefix(k, paxSchilyXattr) {
				if hdr.Xattrs == nil {
					hdr.Xattrs = make(map[string]string)
				}
				hdr.Xattrs[k[len(paxSchilyXattr):]] = v
			}
		}
		if err != nil {
			return ErrHeader
		}
	}
	hdr.PAXRecords = recs
	return nil
}

// Read reads the current entry's data; io.EOF at its end.
func (tr *Reader) Read(b []byte) (int, error) {
	if tr.err != nil {
		return 0, tr.err
	}
	if int64(len(b)) > tr.remain {
		b = b[:tr.remain]
	}
	var n int
	var err error
	if len(b) > 0 {
		n, err = tr.r.Read(b)
		tr.remain -= int64(n)
	}
	switch {
	case err == io.EOF && tr.remain > 0:
		err = io.ErrUnexpectedEOF
	case err == nil && tr.remain == 0:
		err = io.EOF
	}
	if err != nil && err != io.EOF {
		tr.err = err
	}
	return n, err
}
