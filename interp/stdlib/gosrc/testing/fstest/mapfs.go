// Package fstest's MapFS: an in-memory file system for tests, a map from
// slash-separated names to files. Directories exist when a file lies under
// them (or when an entry with ModeDir names them); listings are sorted by
// name. Its ReadFile, Stat, ReadDir, Glob and Sub are io/fs's functions
// over Open, so MapFS behaves as any file system with only Open would.
package fstest

import (
	"io"
	"io/fs"
	"path"
	"sort"
	"strings"
	"time"
)

// MapFS is a file system of the files in the map, keyed by name.
type MapFS map[string]*MapFile

// MapFile is one file (or, with ModeDir, directory) of a MapFS.
type MapFile struct {
	Data    []byte      // file content
	Mode    fs.FileMode // FileInfo.Mode
	ModTime time.Time   // FileInfo.ModTime
	Sys     any         // FileInfo.Sys
}

// Open opens the named file or directory; a directory needs no entry of
// its own when files lie under it.
func (fsys MapFS) Open(name string) (fs.File, error) {
	if !fs.ValidPath(name) {
		return nil, &fs.PathError{Op: "open", Path: name, Err: fs.ErrNotExist}
	}
	file := fsys[name]
	if file != nil && file.Mode&fs.ModeDir == 0 {
		return &openMapFile{name, mapFileInfo{path.Base(name), file}, 0}, nil
	}

	// A directory: its files, and the subdirectories implied by deeper names.
	prefix := name + "/"
	base := name[strings.LastIndex(name, "/")+1:]
	if name == "." {
		prefix, base = "", "."
	}
	var entries []mapFileInfo
	subdirs := map[string]bool{}
	for full, f := range fsys {
		if !strings.HasPrefix(full, prefix) || full == "." {
			continue
		}
		rest := full[len(prefix):]
		if i := strings.IndexByte(rest, '/'); i >= 0 {
			subdirs[rest[:i]] = true
		} else {
			entries = append(entries, mapFileInfo{rest, f})
		}
	}
	if name != "." && file == nil && entries == nil && len(subdirs) == 0 {
		return nil, &fs.PathError{Op: "open", Path: name, Err: fs.ErrNotExist}
	}
	for _, e := range entries {
		delete(subdirs, e.name)
	}
	for d := range subdirs {
		entries = append(entries, mapFileInfo{d, &MapFile{Mode: fs.ModeDir}})
	}
	sort.Slice(entries, func(i, j int) bool { return entries[i].name < entries[j].name })
	if file == nil {
		file = &MapFile{Mode: fs.ModeDir}
	}
	return &mapDir{name, mapFileInfo{base, file}, entries, 0}, nil
}

// openOnly hides MapFS's own optional methods from io/fs's functions, so
// that they work through Open (and do not call back into MapFS).
type openOnly struct{ fs.FS }

func (fsys MapFS) ReadFile(name string) ([]byte, error) { return fs.ReadFile(openOnly{fsys}, name) }

func (fsys MapFS) Stat(name string) (fs.FileInfo, error) { return fs.Stat(openOnly{fsys}, name) }

func (fsys MapFS) ReadDir(name string) ([]fs.DirEntry, error) { return fs.ReadDir(openOnly{fsys}, name) }

func (fsys MapFS) Glob(pattern string) ([]string, error) { return fs.Glob(openOnly{fsys}, pattern) }

// withoutSub keeps every method of MapFS but Sub, so fs.Sub makes its
// own sub-tree view instead of calling MapFS.Sub again.
type withoutSub struct{ MapFS }

func (withoutSub) Sub() {} // not fs.SubFS's Sub: hides MapFS.Sub

func (fsys MapFS) Sub(dir string) (fs.FS, error) { return fs.Sub(withoutSub{fsys}, dir) }

// mapFileInfo is both the FileInfo and the DirEntry of a file.
type mapFileInfo struct {
	name string
	f    *MapFile
}

func (i *mapFileInfo) Name() string               { return i.name }
func (i *mapFileInfo) Size() int64                { return int64(len(i.f.Data)) }
func (i *mapFileInfo) Mode() fs.FileMode          { return i.f.Mode }
func (i *mapFileInfo) Type() fs.FileMode          { return i.f.Mode.Type() }
func (i *mapFileInfo) ModTime() time.Time         { return i.f.ModTime }
func (i *mapFileInfo) IsDir() bool                { return i.f.Mode&fs.ModeDir != 0 }
func (i *mapFileInfo) Sys() any                   { return i.f.Sys }
func (i *mapFileInfo) Info() (fs.FileInfo, error) { return i, nil }

// openMapFile is an open regular file: a reader, seeker and reader-at over
// its Data.
type openMapFile struct {
	path string
	mapFileInfo
	offset int64
}

func (f *openMapFile) Stat() (fs.FileInfo, error) { return &f.mapFileInfo, nil }

func (f *openMapFile) Close() error { return nil }

// invalid: the error of a read or seek outside the data.
func (f *openMapFile) invalid(op string) error {
	return &fs.PathError{Op: op, Path: f.path, Err: fs.ErrInvalid}
}

func (f *openMapFile) Read(b []byte) (int, error) {
	data := f.f.Data
	switch {
	case f.offset >= int64(len(data)):
		return 0, io.EOF
	case f.offset < 0:
		return 0, f.invalid("read")
	}
	n := copy(b, data[f.offset:])
	f.offset += int64(n)
	return n, nil
}

func (f *openMapFile) Seek(offset int64, whence int) (int64, error) {
	size := int64(len(f.f.Data))
	var base int64 // io.SeekStart, and whence values Seek does not know
	if whence == io.SeekCurrent {
		base = f.offset
	} else if whence == io.SeekEnd {
		base = size
	}
	pos := base + offset
	if pos < 0 || pos > size {
		return 0, f.invalid("seek")
	}
	f.offset = pos
	return pos, nil
}

func (f *openMapFile) ReadAt(b []byte, offset int64) (int, error) {
	data := f.f.Data
	if offset < 0 || offset > int64(len(data)) {
		return 0, f.invalid("read")
	}
	n := copy(b, data[offset:])
	if n == len(b) {
		return n, nil
	}
	return n, io.EOF
}

// mapDir is an open directory, listed in name order from where the last
// ReadDir stopped.
type mapDir struct {
	path string
	mapFileInfo
	entry  []mapFileInfo
	offset int
}

func (d *mapDir) Stat() (fs.FileInfo, error) { return &d.mapFileInfo, nil }

func (d *mapDir) Close() error { return nil }

func (d *mapDir) Read(b []byte) (int, error) {
	return 0, &fs.PathError{Op: "read", Path: d.path, Err: fs.ErrInvalid}
}

// ReadDir returns the next count entries (all that are left when count
// <= 0); with count > 0 and nothing left, io.EOF.
func (d *mapDir) ReadDir(count int) ([]fs.DirEntry, error) {
	left := d.entry[d.offset:]
	if count > 0 {
		if len(left) == 0 {
			return nil, io.EOF
		}
		if len(left) > count {
			left = left[:count]
		}
	}
	list := make([]fs.DirEntry, len(left))
	for i := range left {
		list[i] = &left[i]
	}
	d.offset += len(left)
	return list, nil
}
