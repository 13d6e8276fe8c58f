// archive/zip: archives made by Go and by Info-ZIP, round trips through
// Deflate and Store, the bytes of a stored archive, raw copies, modes and
// times, and the errors of readers and writers.
package main

import (
	"archive/zip"
	"bytes"
	"compress/flate"
	"encoding/base64"
	"fmt"
	"hash/crc32"
	"io"
	"strings"
	"time"
)

const goZip = "UEsDBBQACAAIAIMYIlAAAAAAAAAAAAAAAAAOAAkAZG9jcy9yZWFkbWUubWRVVAUAAaZdDV5SVgjJLMlJ5SrOz01VKEmtKOEaFaGFCCAAAP//UEsHCBmyb+wcAAAAaAEAAFBLAwQUAAgACAAAAAAAAAAAAAAAAAAAAAAACgAAAGJpbi9ydW4uc2hSVtRPyszTL87gSk3OyFfIyOQCBAAA//9QSwcILzra6RgAAAASAAAAUEsBAhQDFAAIAAgAgxgiUBmyb+wcAAAAaAEAAA4ACQAAAAAAAAAAAKSBAAAAAGRvY3MvcmVhZG1lLm1kVVQFAAGmXQ1eUEsBAhQAFAAIAAgAAAAAAC862ukYAAAAEgAAAAoAAAAAAAAAAAAAAAAAYQAAAGJpbi9ydW4uc2hQSwUGAAAAAAIAAgB9AAAAsQAAAAoAbWFkZSBieSBnbw=="

// zip -X -r (Info-ZIP 3.0) of a file and a symbolic link.
const infoZip = "UEsDBAoAAAAAAAAV7koi9HhJBAAAAAQAAAAHAAAAdG9wLnR4dHRvcApQSwMECgAAAAAAmQWVXVwooCYHAAAABwAAAAMAAABsbmt0b3AudHh0UEsBAh4DCgAAAAAAABXuSiL0eEkEAAAABAAAAAcAAAAAAAAAAQAAAKSBAAAAAHRvcC50eHRQSwECHgMKAAAAAACZBZVdXCigJgcAAAAHAAAAAwAAAAAAAAAAAAAA/6EpAAAAbG5rUEsFBgAAAAACAAIAZgAAAFEAAAAAAA=="

func list(name string, data []byte) *zip.Reader {
	r, err := zip.NewReader(bytes.NewReader(data), int64(len(data)))
	if err != nil {
		fmt.Println(name, "error:", err)
		return nil
	}
	fmt.Printf("%s: %d files, comment %q\n", name, len(r.File), r.Comment)
	for _, f := range r.File {
		rc, err := f.Open()
		if err != nil {
			fmt.Println("  open:", err)
			continue
		}
		body, err := io.ReadAll(rc)
		rc.Close()
		csize := "-" // deflated sizes differ between encoders
		if f.Method == zip.Store {
			csize = fmt.Sprint(f.CompressedSize64)
		}
		fmt.Printf("  %q method=%d flags=%#x creator=%#x size=%s/%d crc=%08x mode=%v mtime=%s utf8=%v %q %v\n",
			f.Name, f.Method, f.Flags, f.CreatorVersion, csize, f.UncompressedSize64, f.CRC32,
			f.Mode(), f.Modified.UTC().Format(time.RFC3339), !f.NonUTF8, trim(body), err)
	}
	return r
}

func trim(b []byte) string {
	if len(b) > 24 {
		return string(b[:24]) + "..."
	}
	return string(b)
}

func decode(s string) []byte {
	b, err := base64.StdEncoding.DecodeString(s)
	if err != nil {
		panic(err)
	}
	return b
}

func main() {
	list("go", decode(goZip))
	list("info-zip", decode(infoZip))

	// A stored-only archive: the same bytes Go writes.
	mt := time.Date(2023, 7, 8, 9, 10, 12, 0, time.UTC)
	var sb bytes.Buffer
	zw := zip.NewWriter(&sb)
	for _, name := range []string{"a.txt", "dir/", "dir/ß.txt"} {
		fh := &zip.FileHeader{Name: name, Method: zip.Store, Modified: mt, Comment: "c:" + name}
		fh.SetMode(0640)
		w, err := zw.CreateHeader(fh)
		if err != nil {
			panic(err)
		}
		n, err := io.WriteString(w, "content of "+name)
		fmt.Println("write", name, n, err)
	}
	zw.SetComment("stored")
	fmt.Println("close:", zw.Close(), "|", zw.Close())
	fmt.Printf("stored archive: %d bytes crc %08x\n", sb.Len(), crc32.ChecksumIEEE(sb.Bytes()))
	stored := list("stored", sb.Bytes())

	// Deflate round trip of a larger file, Copy of raw entries, CreateRaw.
	var db bytes.Buffer
	zw = zip.NewWriter(&db)
	w, _ := zw.Create("big.txt")
	big := strings.Repeat("line of a large artefact\n", 4000)
	io.WriteString(w, big)
	for _, f := range stored.File {
		fmt.Println("copy:", zw.Copy(f))
	}
	raw := &zip.FileHeader{Name: "pre.bin", Method: zip.Deflate, CRC32: crc32.ChecksumIEEE([]byte("precompressed")),
		UncompressedSize64: 13}
	var fb bytes.Buffer
	fw, _ := flate.NewWriter(&fb, 9)
	fw.Write([]byte("precompressed"))
	fw.Close()
	raw.CompressedSize64 = uint64(fb.Len())
	rw, err := zw.CreateRaw(raw)
	rw.Write(fb.Bytes())
	fmt.Println("raw:", err, zw.Close())
	r := list("mixed", db.Bytes())
	f := r.File[0]
	rc, _ := f.Open()
	got, _ := io.ReadAll(rc)
	off, err := f.DataOffset()
	fmt.Println("big:", got != nil && string(got) == big, f.CompressedSize64 < f.UncompressedSize64, off, err)
	rr, _ := r.File[1].OpenRaw()
	rawBytes, _ := io.ReadAll(rr)
	fmt.Printf("openraw: %q\n", rawBytes)

	// Modes and FileInfo.
	for _, m := range []uint32{0755, 0644 | 0x4000<<0, 0} {
		fh := &zip.FileHeader{Name: "x"}
		fh.SetMode(0)
		fh.ExternalAttrs = (0x8000 | m) << 16
		fmt.Println(fh.Mode(), fh.FileInfo().Name(), fh.FileInfo().IsDir())
	}
	fh := &zip.FileHeader{Name: "d/sub/"}
	fh.SetMode(0755 | 1<<31)
	fi := fh.FileInfo()
	fmt.Println(fh.Mode(), fi.Name(), fi.IsDir(), fh.ExternalAttrs, fh.CreatorVersion)
	hdr, err := zip.FileInfoHeader(fi)
	fmt.Println(hdr.Name, hdr.Mode(), hdr.Modified, err)
	fh.SetModTime(time.Date(2001, 2, 3, 4, 5, 6, 0, time.UTC))
	fmt.Println(fh.ModTime(), fh.ModifiedDate, fh.ModifiedTime)

	// Errors.
	for _, bad := range [][]byte{nil, []byte("not a zip at all"), sb.Bytes()[:sb.Len()-10]} {
		_, err := zip.NewReader(bytes.NewReader(bad), int64(len(bad)))
		fmt.Println("reader:", err)
	}
	_, err = zip.NewReader(bytes.NewReader(nil), -1)
	fmt.Println(err)
	corrupt := append([]byte{}, sb.Bytes()...)
	i := bytes.Index(corrupt, []byte("content of a.txt"))
	corrupt[i] = 'C'
	r, _ = zip.NewReader(bytes.NewReader(corrupt), int64(len(corrupt)))
	rc, _ = r.File[0].Open()
	_, err = io.ReadAll(rc)
	fmt.Println("corrupt data:", err, err == zip.ErrChecksum)
	zw = zip.NewWriter(io.Discard)
	_, err = zw.CreateHeader(&zip.FileHeader{Name: "m", Method: 99})
	fmt.Println("method:", err, err == zip.ErrAlgorithm)
	dw, _ := zw.Create("d/")
	_, err = dw.Write([]byte("x"))
	fmt.Println("dir write:", err)
	fw2, _ := zw.Create("f")
	zw.Create("g")
	_, err = fw2.Write([]byte("late"))
	fmt.Println("closed file:", err)
	fmt.Println(zw.SetComment(strings.Repeat("c", 70000)))
}
