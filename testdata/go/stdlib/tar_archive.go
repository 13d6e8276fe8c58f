// archive/tar: the bytes of a small archive (USTAR, PAX and GNU entries),
// archives made by GNU tar in its gnu and pax formats, header selection
// and its errors, FileInfo and FileInfoHeader, and the writer's and
// reader's error paths.
package main

import (
	"archive/tar"
	"bytes"
	"compress/gzip"
	"encoding/base64"
	"encoding/hex"
	"fmt"
	"hash/crc32"
	"io"
	"os"
	"path/filepath"
	"strings"
	"time"
)

// Made by GNU tar 1.34 (--format=gnu and --format=pax), gzipped.
const gnuTar = "H4sIAAAAAAACA+3YQY6CQBAF0F57ij4BXVVd0Ns5AJdQhzFGIwbaxOOLbnQ0gxrTxJH/Nk2AFZ/6HWibuTOJUSfk+WntXK+nY/bshSTo8TyT997Y3Axg18ZpY61p6jr23Xfv+j/VdvlPX+BS5C8+UIH8h5C5zH2V9WZRLjerhPNfqP6ZP4fw610g5oLJ2BL5v//8z17gDIwg/6f734vmiv4fS/+L8k3/E/p/BP0/75XFfURDf0b/980/sdz0vwZjCfOf3HdVbe3Pcl1NMAtjnf91sp3/4vv//I33wP8fURJjJdbb5HsA9n+X+jHf7X/Sq/y5CIT+H0KXPZofAAAAAAAAAOCDHQDKFJA1ACgAAA=="
const paxTar = "H4sIAAAAAAACA+3YQW6DMBAFUK97Cp+gjD02XnXfZa/gJI5aNSoIHInj12TpKiQRMirkvw0IWACf+SD6bl+Jwihx1l6WSb68rCtWrEk7M25XqmYW0ooFnPvou3QqXdPEqeNu7c8vbiX6lL+foSqRv7aaauS/ivw//PAe/CF0fbW7YrwftTFX89cqy5/JGSvksGT+4jkprmXr4+fb7AdhN0P1ImCd839Hug/3P7OzBv2/pfwn+9/qLH9FCv2/TP87+g/9v5/0GoeIN8Rm55+U/tP/xglJ6P/iDiG08vh1Cpivp53/0893+f8/zj3w/4cdaSF1bNqx+jH/ZfMvfZtv9j+ZPP/0WYL+X0LKHs0PAAAAAAAAALBhvxwVQSgAKAAA"

func unpack(b64 string) []byte {
	raw, _ := base64.StdEncoding.DecodeString(b64)
	zr, err := gzip.NewReader(bytes.NewReader(raw))
	if err != nil {
		panic(err)
	}
	data, _ := io.ReadAll(zr)
	return data
}

func list(name string, data []byte) {
	tr := tar.NewReader(bytes.NewReader(data))
	for {
		h, err := tr.Next()
		if err != nil {
			fmt.Println(name, "end:", err)
			return
		}
		body, err := io.ReadAll(tr)
		fmt.Printf("%s: %q %c %v size=%d mode=%o uid=%d %s/%s mtime=%d link=%q body=%q %v pax=%d\n",
			name, h.Name, h.Typeflag, h.Format, h.Size, h.Mode, h.Uid, h.Uname, h.Gname,
			h.ModTime.Unix(), h.Linkname, body, err, len(h.PAXRecords))
	}
}

func main() {
	mt := time.Unix(1600000000, 0)
	var buf bytes.Buffer
	tw := tar.NewWriter(&buf)
	entries := []*tar.Header{
		{Name: "a.txt", Mode: 0644, Size: 5, ModTime: mt, Uname: "u", Gname: "g", Uid: 501, Gid: 20},
		{Name: strings.Repeat("p", 120), Mode: 0600, Size: 3, ModTime: mt.Add(500 * time.Millisecond)},
		{Name: "dir/", Typeflag: tar.TypeDir, Mode: 0755, ModTime: mt},
		{Name: "nano", Size: 1, ModTime: time.Unix(1600000000, 123456789), Format: tar.FormatPAX},
		{Name: "big-uid", Size: 1, ModTime: mt, Uid: 1 << 22},
		{Name: strings.Repeat("g", 110), Size: 2, ModTime: mt, Format: tar.FormatGNU},
	}
	for _, h := range entries {
		if err := tw.WriteHeader(h); err != nil {
			fmt.Println("WriteHeader:", err)
		}
		tw.Write([]byte("12345")[:h.Size])
	}
	fmt.Println("close:", tw.Close(), tw.Close())
	arch := buf.Bytes()
	fmt.Printf("archive: %d bytes crc %08x\n", len(arch), crc32.ChecksumIEEE(arch))
	fmt.Println(hex.EncodeToString(bytes.TrimRight(arch[:512], "\x00")))
	list("ours", arch)

	list("gnu", unpack(gnuTar))
	list("pax", unpack(paxTar))

	// Formats that cannot hold a header.
	tw = tar.NewWriter(io.Discard)
	for _, h := range []*tar.Header{
		{Name: strings.Repeat("x", 101), Format: tar.FormatUSTAR},
		{Name: "f/", Typeflag: tar.TypeReg},
		{Name: "neg", Size: -1},
		{Name: "x", Typeflag: tar.TypeXHeader},
		{Name: "nul\x00name", Format: tar.FormatGNU},
		{Name: "u", Uname: strings.Repeat("n", 40), Format: tar.FormatGNU},
		{Name: "p", PAXRecords: map[string]string{"comment": "hi"}, Format: tar.FormatGNU},
	} {
		fmt.Println(tw.WriteHeader(h))
	}
	fmt.Println(tar.FormatUnknown, tar.FormatUSTAR, tar.FormatPAX|tar.FormatGNU, tar.Format(1))

	// Writer errors.
	var wb bytes.Buffer
	tw = tar.NewWriter(&wb)
	_, err := tw.Write([]byte("x"))
	fmt.Println("before header:", err)
	tw.WriteHeader(&tar.Header{Name: "s", Size: 3, Mode: 0644})
	n, err := tw.Write([]byte("abcdef"))
	fmt.Println("too long:", n, err, err == tar.ErrWriteTooLong)
	tw.WriteHeader(&tar.Header{Name: "t", Size: 4})
	tw.Write([]byte("ab"))
	fmt.Println("short:", tw.WriteHeader(&tar.Header{Name: "u"}), tw.Flush())
	tw.Write([]byte("cd"))
	fmt.Println(tw.Close())
	_, err = tw.Write([]byte("x"))
	fmt.Println("after close:", err, tw.WriteHeader(&tar.Header{Name: "v"}), tw.Close())
	fmt.Println(tar.ErrHeader, "|", tar.ErrFieldTooLong)

	// Reader errors.
	data := wb.Bytes()
	bad := append([]byte{}, data...)
	bad[0] ^= 1
	_, err = tar.NewReader(bytes.NewReader(bad)).Next()
	fmt.Println("checksum:", err, err == tar.ErrHeader)
	tr := tar.NewReader(bytes.NewReader(data[:512+2]))
	h, err := tr.Next()
	fmt.Println("truncated data:", h.Name, err)
	_, err = io.ReadAll(tr)
	fmt.Println("  read:", err)
	_, err = tr.Next()
	fmt.Println("  next:", err)
	// Skipping unread data seeks on a file; a truncated one still fails.
	tmp, _ := os.CreateTemp("", "skip*.tar")
	defer os.Remove(tmp.Name())
	tmp.Write(arch)
	tmp.Seek(0, io.SeekStart)
	tr = tar.NewReader(tmp)
	var names []string
	for {
		h, err := tr.Next()
		if err != nil {
			fmt.Println("file entries:", len(names), err)
			break
		}
		names = append(names, h.Name[:1])
	}
	tmp.Truncate(700)
	tmp.Seek(0, io.SeekStart)
	tr = tar.NewReader(tmp)
	tr.Next()
	_, err = tr.Next()
	fmt.Println("truncated file:", err)
	tmp.Close()
	_, err = tar.NewReader(bytes.NewReader(data[:700])).Next()
	fmt.Println("first ok, then:", err)
	tr = tar.NewReader(bytes.NewReader(data[:100]))
	_, err = tr.Next()
	fmt.Println("partial block:", err)
	_, err = tar.NewReader(bytes.NewReader(nil)).Next()
	fmt.Println("empty:", err)
	_, err = tar.NewReader(bytes.NewReader(make([]byte, 1024))).Next()
	fmt.Println("zeros:", err)
	odd := make([]byte, 1024)
	odd[600] = 1
	_, err = tar.NewReader(bytes.NewReader(odd)).Next()
	fmt.Println("zero then junk:", err)
	tr = tar.NewReader(bytes.NewReader(data))
	n, err = tr.Read(make([]byte, 4))
	fmt.Println("read before next:", n, err)

	// FileInfo of a header and headers of files.
	for _, h := range []*tar.Header{
		{Name: "d/e/", Typeflag: tar.TypeDir, Mode: 0755},
		{Name: "bin/tool", Mode: 04755, Size: 10},
		{Name: "ln", Typeflag: tar.TypeSymlink, Mode: 0777},
		{Name: "dev", Typeflag: tar.TypeChar, Mode: 0620},
		{Name: "p", Mode: 010644},
	} {
		fi := h.FileInfo()
		fmt.Println(fi.Name(), fi.Mode(), fi.IsDir(), fi.Size(), fi.Sys() == h)
	}
	dir, _ := os.MkdirTemp("", "tartest")
	defer os.RemoveAll(dir)
	file := filepath.Join(dir, "data.bin")
	os.WriteFile(file, []byte("0123456789"), 0640)
	os.Chmod(file, 0640)
	os.Chmod(dir, 0750)
	os.Symlink("data.bin", filepath.Join(dir, "link"))
	for _, p := range []string{file, dir, filepath.Join(dir, "link")} {
		fi, _ := os.Lstat(p)
		h, err := tar.FileInfoHeader(fi, "data.bin")
		name := strings.Replace(h.Name, filepath.Base(dir), "TMP", 1)
		fmt.Printf("%q %c %o %d %q %v\n", name, h.Typeflag, h.Mode, h.Size, h.Linkname, err)
	}
	src := &tar.Header{Name: "orig", Typeflag: tar.TypeLink, Linkname: "target", Uid: 7, Uname: "seven", Mode: 0600}
	h, err = tar.FileInfoHeader(src.FileInfo(), "")
	fmt.Println(h.Name, h.Typeflag == tar.TypeLink, h.Linkname, h.Uid, h.Uname, err)
	_, err = tar.FileInfoHeader(nil, "")
	fmt.Println(err)
}
