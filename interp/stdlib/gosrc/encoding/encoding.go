// Package encoding defines the interfaces of types that convert themselves
// to and from byte-level and textual forms; encoding/json, encoding/xml
// and others check for them.
package encoding

// BinaryMarshaler is implemented by an object that can marshal itself
// into a binary form.
type BinaryMarshaler interface {
	MarshalBinary() (data []byte, err error)
}

// BinaryUnmarshaler is implemented by an object that can unmarshal a
// binary form of itself; it must copy the data if it keeps it.
type BinaryUnmarshaler interface {
	UnmarshalBinary(data []byte) error
}

// BinaryAppender appends the binary form of its value to b.
type BinaryAppender interface {
	AppendBinary(b []byte) ([]byte, error)
}

// TextMarshaler is implemented by an object that can marshal itself into
// a textual form (UTF-8).
type TextMarshaler interface {
	MarshalText() (text []byte, err error)
}

// TextUnmarshaler is implemented by an object that can unmarshal a
// textual form of itself; it must copy the text if it keeps it.
type TextUnmarshaler interface {
	UnmarshalText(text []byte) error
}

// TextAppender appends the textual form of its value to b.
type TextAppender interface {
	AppendText(b []byte) ([]byte, error)
}
