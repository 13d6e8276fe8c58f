// Writers of three compressors whose C++ classes share a name: each Close
// must be its own type's.
package main

import (
	"bytes"
	"compress/flate"
	"compress/gzip"
	"compress/zlib"
	"fmt"
)

func main() {
	var b bytes.Buffer
	fw, _ := flate.NewWriter(&b, 1)
	gw := gzip.NewWriter(&b)
	zw, _ := zlib.NewWriterLevelDict(&b, -2, nil)
	fmt.Println(fw.Close(), gw.Close(), zw.Close(), b.Len() > 0)
}
