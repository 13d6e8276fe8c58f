// The 512-byte header block: where each field lies, how numbers (octal, or
// base-256 for GNU), strings and the checksum are stored, and the PAX
// record and time encodings.
package tar

import (
	"bytes"
	"strconv"
	"strings"
	"time"
)

const blockSize = 512

type block [blockSize]byte

var zeroBlock block

// A field of the block: offset and width.
type field struct{ off, n int }

var (
	fName     = field{0, 100}
	fMode     = field{100, 8}
	fUid      = field{108, 8}
	fGid      = field{116, 8}
	fSize     = field{124, 12}
	fMtime    = field{136, 12}
	fChksum   = field{148, 8}
	fType     = field{156, 1}
	fLinkname = field{157, 100}
	fMagic    = field{257, 6}
	fVersion  = field{263, 2}
	fUname    = field{265, 32}
	fGname    = field{297, 32}
	fDevmajor = field{329, 8}
	fDevminor = field{337, 8}
	fPrefix   = field{345, 155} // USTAR and PAX
	fAtimeGNU = field{345, 12}
	fCtimeGNU = field{357, 12}
	fPrefixST = field{345, 131} // STAR
	fAtimeST  = field{476, 12}
	fCtimeST  = field{488, 12}
	fTrailST  = field{508, 4}
)

func (b *block) at(f field) []byte { return b[f.off : f.off+f.n] }

const (
	magicUSTAR   = "ustar\x00"
	versionUSTAR = "00"
	magicGNU     = "ustar "
	versionGNU   = " \x00"
	trailerSTAR  = "tar\x00"
)

// checksums: the sum of the block's bytes with the checksum field read as
// spaces, unsigned and signed (old archivers summed signed chars).
func (b *block) checksums() (unsigned, signed int64) {
	for i, c := range b {
		if i >= fChksum.off && i < fChksum.off+fChksum.n {
			c = ' '
		}
		unsigned += int64(c)
		signed += int64(int8(c))
	}
	return
}

// detectFormat: the formats the block may be in, FormatUnknown when the
// checksum does not hold.
func (b *block) detectFormat() Format {
	var p parser
	sum := p.octal(b.at(fChksum))
	u, s := b.checksums()
	if p.err != nil || (sum != u && sum != s) {
		return FormatUnknown
	}
	magic, version := string(b.at(fMagic)), string(b.at(fVersion))
	switch {
	case magic == magicUSTAR && string(b.at(fTrailST)) == trailerSTAR:
		return formatSTAR
	case magic == magicUSTAR:
		return FormatUSTAR | FormatPAX
	case magic == magicGNU && version == versionGNU:
		return FormatGNU
	}
	return formatV7
}

// stamp writes the magic of format and then the checksum ("%06o\x00 ").
func (b *block) stamp(format Format) {
	switch {
	case format.has(FormatGNU):
		copy(b.at(fMagic), magicGNU)
		copy(b.at(fVersion), versionGNU)
	case format.has(FormatUSTAR | FormatPAX):
		copy(b.at(fMagic), magicUSTAR)
		copy(b.at(fVersion), versionUSTAR)
	}
	u, _ := b.checksums()
	var f formatter
	sum := b.at(fChksum)
	f.octal(sum[:7], u)
	sum[7] = ' '
}

// parser reads fields, remembering the first malformed one.
type parser struct{ err error }

func (p *parser) str(b []byte) string {
	if i := bytes.IndexByte(b, 0); i >= 0 {
		return string(b[:i])
	}
	return string(b)
}

// numeric reads an octal field or, with the top bit set, a base-256 one
// (two's complement when the next bit is set too).
func (p *parser) numeric(b []byte) int64 {
	if len(b) == 0 || b[0]&0x80 == 0 {
		return p.octal(b)
	}
	var flip byte
	if b[0]&0x40 != 0 {
		flip = 0xff
	}
	var x uint64
	for i, c := range b {
		c ^= flip
		if i == 0 {
			c &= 0x7f
		}
		if x>>56 != 0 {
			p.err = ErrHeader
			return 0
		}
		x = x<<8 | uint64(c)
	}
	if x>>63 != 0 {
		p.err = ErrHeader
		return 0
	}
	if flip == 0xff {
		return ^int64(x)
	}
	return int64(x)
}

func (p *parser) octal(b []byte) int64 {
	b = bytes.Trim(b, " \x00")
	if len(b) == 0 {
		return 0
	}
	x, err := strconv.ParseUint(p.str(b), 8, 64)
	if err != nil {
		p.err = ErrHeader
	}
	return int64(x)
}

// formatter writes fields, remembering a value that did not fit.
type formatter struct{ err error }

// str stores s NUL-terminated when it is shorter than the field; a name cut
// at the field's end loses a trailing slash there.
func (f *formatter) str(b []byte, s string) {
	if len(s) > len(b) {
		f.err = ErrFieldTooLong
	}
	copy(b, s)
	if len(s) < len(b) {
		b[len(s)] = 0
	}
	if len(s) > len(b) && b[len(b)-1] == '/' {
		b[len(strings.TrimRight(s[:len(b)], "/"))] = 0
	}
}

func fitsOctal(width int, x int64) bool {
	return x >= 0 && (width >= 22 || x < 1<<(uint(width-1)*3))
}

func fitsBase256(width int, x int64) bool {
	bits := uint(width-1) * 8
	return width >= 9 || (x >= -1<<bits && x < 1<<bits)
}

// octal: zero-padded digits and a NUL.
func (f *formatter) octal(b []byte, x int64) {
	if !fitsOctal(len(b), x) {
		x = 0
		f.err = ErrFieldTooLong
	}
	s := strconv.FormatInt(x, 8)
	if pad := len(b) - len(s) - 1; pad > 0 {
		s = strings.Repeat("0", pad) + s
	}
	f.str(b, s)
}

// numeric: octal where it fits, else base-256 (GNU).
func (f *formatter) numeric(b []byte, x int64) {
	switch {
	case fitsOctal(len(b), x):
		f.octal(b, x)
	case fitsBase256(len(b), x):
		for i := len(b) - 1; i >= 0; i-- {
			b[i] = byte(x)
			x >>= 8
		}
		b[0] |= 0x80
	default:
		f.octal(b, 0)
		f.err = ErrFieldTooLong
	}
}

func isASCII(s string) bool {
	for _, c := range s {
		if c >= 0x80 || c == 0 {
			return false
		}
	}
	return true
}

// toASCII drops what USTAR fields cannot hold (the PAX records carry it).
func toASCII(s string) string {
	if isASCII(s) {
		return s
	}
	var b strings.Builder
	for _, c := range s {
		if c < 0x80 && c != 0 {
			b.WriteByte(byte(c))
		}
	}
	return b.String()
}

// PAX times: decimal seconds with an optional fraction of up to 9 digits.
func parsePAXTime(s string) (time.Time, error) {
	secStr, frac, _ := strings.Cut(s, ".")
	secs, err := strconv.ParseInt(secStr, 10, 64)
	if err != nil {
		return time.Time{}, ErrHeader
	}
	if frac == "" {
		return time.Unix(secs, 0), nil
	}
	if strings.Trim(frac, "0123456789") != "" {
		return time.Time{}, ErrHeader
	}
	if len(frac) < 9 {
		frac += strings.Repeat("0", 9-len(frac))
	} else {
		frac = frac[:9]
	}
	nsecs, _ := strconv.ParseInt(frac, 10, 64)
	if strings.HasPrefix(secStr, "-") {
		nsecs = -nsecs
	}
	return time.Unix(secs, nsecs), nil
}

func formatPAXTime(t time.Time) string {
	secs, nsecs := t.Unix(), t.Nanosecond()
	if nsecs == 0 {
		return strconv.FormatInt(secs, 10)
	}
	sign := ""
	if secs < 0 {
		sign = "-"
		secs = -(secs + 1)
		nsecs = 1e9 - nsecs
	}
	frac := strings.TrimRight(strconv.FormatInt(int64(nsecs)+1e9, 10)[1:], "0")
	return sign + strconv.FormatInt(secs, 10) + "." + frac
}

// PAX records: "LEN KEY=VALUE\n", LEN counting the whole record.
func parsePAXRecord(s string) (key, value, rest string, err error) {
	lenStr, tail, ok := strings.Cut(s, " ")
	if !ok {
		return "", "", s, ErrHeader
	}
	n, perr := strconv.ParseInt(lenStr, 10, 0)
	if perr != nil || n < 5 || n > int64(len(s)) {
		return "", "", s, ErrHeader
	}
	n -= int64(len(lenStr) + 1)
	if n <= 0 {
		return "", "", s, ErrHeader
	}
	rec, nl, rest := tail[:n-1], tail[n-1:n], tail[n:]
	if nl != "\n" {
		return "", "", s, ErrHeader
	}
	key, value, ok = strings.Cut(rec, "=")
	if !ok || !validPAXRecord(key, value) {
		return "", "", s, ErrHeader
	}
	return key, value, rest, nil
}

func formatPAXRecord(key, value string) (string, error) {
	if !validPAXRecord(key, value) {
		return "", ErrHeader
	}
	body := " " + key + "=" + value + "\n"
	n := len(body) + len(strconv.Itoa(len(body)))
	if len(strconv.Itoa(n))+len(body) != n {
		n = len(strconv.Itoa(n)) + len(body)
	}
	return strconv.Itoa(n) + body, nil
}

func validPAXRecord(key, value string) bool {
	if key == "" || strings.Contains(key, "=") {
		return false
	}
	switch key {
	case paxPath, paxLinkpath, paxUname, paxGname:
		return !strings.Contains(value, "\x00")
	}
	return !strings.Contains(key, "\x00")
}
