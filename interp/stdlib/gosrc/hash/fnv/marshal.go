// Saving and restoring the state of the FNV hashes: a magic string naming
// the variant ("fnv\x01" for 32-bit FNV-1 through "fnv\x06" for 128-bit
// FNV-1a) followed by the state, big-endian.
package fnv

import "errors"

const (
	magic32          = "fnv\x01"
	magic32a         = "fnv\x02"
	magic64          = "fnv\x03"
	magic64a         = "fnv\x04"
	magic128         = "fnv\x05"
	magic128a        = "fnv\x06"
	marshaledSize32  = len(magic32) + 4
	marshaledSize64  = len(magic64) + 8
	marshaledSize128 = len(magic128) + 8*2
)

var (
	errIdentifier = errors.New("hash/fnv: invalid hash state identifier")
	errSize       = errors.New("hash/fnv: invalid hash state size")
)

func readUint32(b []byte) uint32 {
	return uint32(b[0])<<24 | uint32(b[1])<<16 | uint32(b[2])<<8 | uint32(b[3])
}

func readUint64(b []byte) uint64 {
	var v uint64
	for _, c := range b[:8] {
		v = v<<8 | uint64(c)
	}
	return v
}

// checkState verifies the magic and the length of saved state.
func checkState(b []byte, magic string, size int) error {
	if len(b) < len(magic) || string(b[:len(magic)]) != magic {
		return errIdentifier
	}
	if len(b) != size {
		return errSize
	}
	return nil
}

func (s *sum32) MarshalBinary() ([]byte, error) {
	return appendUint32(append(make([]byte, 0, marshaledSize32), magic32...), uint32(*s)), nil
}

func (s *sum32a) MarshalBinary() ([]byte, error) {
	return appendUint32(append(make([]byte, 0, marshaledSize32), magic32a...), uint32(*s)), nil
}

func (s *sum64) MarshalBinary() ([]byte, error) {
	return appendUint64(append(make([]byte, 0, marshaledSize64), magic64...), uint64(*s)), nil
}

func (s *sum64a) MarshalBinary() ([]byte, error) {
	return appendUint64(append(make([]byte, 0, marshaledSize64), magic64a...), uint64(*s)), nil
}

func (s *sum128) MarshalBinary() ([]byte, error) {
	b := append(make([]byte, 0, marshaledSize128), magic128...)
	return appendUint64(appendUint64(b, s[0]), s[1]), nil
}

func (s *sum128a) MarshalBinary() ([]byte, error) {
	b := append(make([]byte, 0, marshaledSize128), magic128a...)
	return appendUint64(appendUint64(b, s[0]), s[1]), nil
}

func (s *sum32) UnmarshalBinary(b []byte) error {
	if err := checkState(b, magic32, marshaledSize32); err != nil {
		return err
	}
	*s = sum32(readUint32(b[4:]))
	return nil
}

func (s *sum32a) UnmarshalBinary(b []byte) error {
	if err := checkState(b, magic32a, marshaledSize32); err != nil {
		return err
	}
	*s = sum32a(readUint32(b[4:]))
	return nil
}

func (s *sum64) UnmarshalBinary(b []byte) error {
	if err := checkState(b, magic64, marshaledSize64); err != nil {
		return err
	}
	*s = sum64(readUint64(b[4:]))
	return nil
}

func (s *sum64a) UnmarshalBinary(b []byte) error {
	if err := checkState(b, magic64a, marshaledSize64); err != nil {
		return err
	}
	*s = sum64a(readUint64(b[4:]))
	return nil
}

func (s *sum128) UnmarshalBinary(b []byte) error {
	if err := checkState(b, magic128, marshaledSize128); err != nil {
		return err
	}
	s[0], s[1] = readUint64(b[4:]), readUint64(b[12:])
	return nil
}

func (s *sum128a) UnmarshalBinary(b []byte) error {
	if err := checkState(b, magic128a, marshaledSize128); err != nil {
		return err
	}
	s[0], s[1] = readUint64(b[4:]), readUint64(b[12:])
	return nil
}
