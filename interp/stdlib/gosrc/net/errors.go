// The error types of package net and the sentinel errors. Every type
// has Timeout and Temporary, so all are net.Error values.
package net

import (
	"errors"
	"os"
)

// An Error is a network error that says whether it is a timeout or
// temporary.
type Error interface {
	error
	Timeout() bool   // whether the error is a timeout
	Temporary() bool // deprecated in Go: whether it may go away
}

// Sentinel errors.
var (
	// ErrClosed is the error of an operation on a closed connection.
	ErrClosed error = closedError{}
	// ErrWriteToConnected is WriteTo's error on a connected socket.
	ErrWriteToConnected = errors.New("use of WriteTo with pre-connected connection")

	errNoSuchHost        = errors.New("no such host")
	errNoSuitableAddress = errors.New("no suitable address found")
)

type closedError struct{}

func (closedError) Error() string   { return "use of closed network connection" }
func (closedError) Timeout() bool   { return false }
func (closedError) Temporary() bool { return false }

// An OpError is the error of an operation (Op: "dial", "read", ...) on
// a network (Net), between two addresses, that failed with Err.
type OpError struct {
	Op     string // the operation: "dial", "read", "write", ...
	Net    string // the network: "tcp", "udp", ...
	Source Addr   // the local address, if any
	Addr   Addr   // the remote address, if any
	Err    error  // what went wrong
}

func (e *OpError) Unwrap() error { return e.Err }

// Error returns "op net source->addr: err", leaving out what is unset.
func (e *OpError) Error() string {
	if e == nil {
		return "<nil>"
	}
	s := e.Op
	if e.Net != "" {
		s += " " + e.Net
	}
	if e.Source != nil {
		s += " " + e.Source.String()
	}
	if e.Addr != nil {
		if e.Source != nil {
			s += "->"
		} else {
			s += " "
		}
		s += e.Addr.String()
	}
	return s + ": " + e.Err.Error()
}

// Timeout and Temporary look through an *os.SyscallError to its cause.
func (e *OpError) Timeout() bool {
	t, ok := cause(e.Err).(interface{ Timeout() bool })
	return ok && t.Timeout()
}

func (e *OpError) Temporary() bool {
	t, ok := cause(e.Err).(interface{ Temporary() bool })
	return ok && t.Temporary()
}

func cause(err error) error {
	if se, ok := err.(*os.SyscallError); ok {
		return se.Err
	}
	return err
}

// A ParseError is the error of a parser given bad text; Type says what
// was expected ("IP address", "CIDR address").
type ParseError struct {
	Type string // what was being parsed
	Text string // the text given
}

func (e *ParseError) Error() string   { return "invalid " + e.Type + ": " + e.Text }
func (e *ParseError) Timeout() bool   { return false }
func (e *ParseError) Temporary() bool { return false }

// An AddrError is a problem with an address.
type AddrError struct {
	Err  string // what is wrong
	Addr string // the address, if any
}

// Error returns "address ADDR: ERR", or ERR alone when Addr is empty.
func (e *AddrError) Error() string {
	if e == nil {
		return "<nil>"
	}
	if e.Addr == "" {
		return e.Err
	}
	return "address " + e.Addr + ": " + e.Err
}

func (e *AddrError) Timeout() bool   { return false }
func (e *AddrError) Temporary() bool { return false }

// An UnknownNetworkError names a network this package does not know.
type UnknownNetworkError string

func (e UnknownNetworkError) Error() string   { return "unknown network " + string(e) }
func (e UnknownNetworkError) Timeout() bool   { return false }
func (e UnknownNetworkError) Temporary() bool { return false }

// An InvalidAddrError is an address that is not valid where used.
type InvalidAddrError string

func (e InvalidAddrError) Error() string   { return string(e) }
func (e InvalidAddrError) Timeout() bool   { return false }
func (e InvalidAddrError) Temporary() bool { return false }

// A DNSError is the error of a name lookup.
type DNSError struct {
	Err         string // what went wrong
	Name        string // the name looked up
	Server      string // the server asked, if any
	IsTimeout   bool   // whether the lookup timed out
	IsTemporary bool   // whether the error may go away
	IsNotFound  bool   // whether the name was not found
}

// Error returns "lookup NAME on SERVER: ERR", without " on SERVER" when
// no server was asked.
func (e *DNSError) Error() string {
	if e == nil {
		return "<nil>"
	}
	s := "lookup " + e.Name
	if e.Server != "" {
		s += " on " + e.Server
	}
	return s + ": " + e.Err
}

func (e *DNSError) Timeout() bool   { return e.IsTimeout }
func (e *DNSError) Temporary() bool { return e.IsTimeout || e.IsTemporary }

// A DNSConfigError is a failure to read the resolver's configuration.
type DNSConfigError struct {
	Err error // the cause
}

func (e *DNSConfigError) Unwrap() error   { return e.Err }
func (e *DNSConfigError) Error() string   { return "error reading DNS config: " + e.Err.Error() }
func (e *DNSConfigError) Timeout() bool   { return false }
func (e *DNSConfigError) Temporary() bool { return false }
