package ioutil_test

import (
	realioutil "io/ioutil"
	"os"
	"path/filepath"
	"testing"

	"gosrctest/io/ioutil"
)

// ReadDir lists what Go's does, in the same order, with the same errors.
func TestReadDirAgainstReal(t *testing.T) {
	dir := t.TempDir()
	for _, n := range []string{"z", "B", "a", ".hidden", "é"} {
		if err := ioutil.WriteFile(filepath.Join(dir, n), []byte(n), 0o640); err != nil {
			t.Fatal(err)
		}
	}
	os.Symlink("z", filepath.Join(dir, "link"))
	for _, d := range []string{dir, filepath.Join(dir, "missing"), filepath.Join(dir, "z")} {
		got, err := ioutil.ReadDir(d)
		want, rerr := realioutil.ReadDir(d)
		if (err == nil) != (rerr == nil) || (err != nil && err.Error() != rerr.Error()) || len(got) != len(want) {
			t.Fatalf("%s: %v / %v, %d / %d entries", d, err, rerr, len(got), len(want))
		}
		for i := range got {
			if got[i].Name() != want[i].Name() || got[i].Mode() != want[i].Mode() || got[i].Size() != want[i].Size() {
				t.Errorf("entry %d: %s %v %d, want %s %v %d", i, got[i].Name(), got[i].Mode(), got[i].Size(),
					want[i].Name(), want[i].Mode(), want[i].Size())
			}
		}
	}
}
