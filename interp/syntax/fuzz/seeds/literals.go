package p

const (
	a = 0b1010_1010 + 0o755 + 0755 + 0xdead_BEEF + 1_000
	b = 1.5e-3 + .25 + 1. + 0x1.fp+3 + 0X.8p-1
	c = 2i + 1.5i + 0x10i
	d = 'a' + '\n' + '\x7f' + '\377' + '\u00e9' + '\U0001F600' + 'ß'
	e = "a\tb\\\"" + `raw
string` + "日本語\u263a"
)

const (
	x0 = iota * 10
	x1
	_
	x3
)
