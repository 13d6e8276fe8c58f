// A configuration loader as scripts write one: tags, defaults, nested and
// pointer structs, every settable kind, overflow checks.
package main

import (
	"fmt"
	"reflect"
	"strconv"
	"strings"
	"time"
)

type DB struct {
	Host string `env:"DB_HOST" default:"localhost"`
	Port int    `env:"DB_PORT" default:"5432"`
}

type Config struct {
	Name    string        `env:"NAME"`
	Debug   bool          `env:"DEBUG"`
	Workers uint8         `env:"WORKERS" default:"4"`
	Ratio   float64       `env:"RATIO"`
	Tags    []string      `env:"TAGS"`
	Timeout time.Duration `env:"TIMEOUT" default:"1s"`
	DB      DB
	Cache   *DB
	secret  string `env:"SECRET"`
}

func load(dst any, env map[string]string) error {
	v := reflect.ValueOf(dst)
	if v.Kind() != reflect.Pointer || v.Elem().Kind() != reflect.Struct {
		return fmt.Errorf("need pointer to struct, got %v", v.Type())
	}
	return fill(v.Elem(), env)
}

func fill(v reflect.Value, env map[string]string) error {
	t := v.Type()
	for i := 0; i < t.NumField(); i++ {
		f := t.Field(i)
		fv := v.Field(i)
		if !f.IsExported() {
			continue
		}
		if f.Type.Kind() == reflect.Struct {
			if err := fill(fv, env); err != nil {
				return err
			}
			continue
		}
		if f.Type.Kind() == reflect.Pointer && f.Type.Elem().Kind() == reflect.Struct {
			if fv.IsNil() {
				fv.Set(reflect.New(f.Type.Elem()))
			}
			if err := fill(fv.Elem(), env); err != nil {
				return err
			}
			continue
		}
		raw, ok := env[f.Tag.Get("env")]
		if !ok {
			raw, ok = f.Tag.Lookup("default")
		}
		if !ok {
			continue
		}
		switch {
		case f.Type == reflect.TypeOf(time.Duration(0)):
			d, err := time.ParseDuration(raw)
			if err != nil {
				return err
			}
			fv.SetInt(int64(d))
		case fv.Kind() == reflect.String:
			fv.SetString(raw)
		case fv.Kind() == reflect.Bool:
			b, _ := strconv.ParseBool(raw)
			fv.SetBool(b)
		case fv.CanInt():
			n, _ := strconv.ParseInt(raw, 10, 64)
			fv.SetInt(n)
		case fv.CanUint():
			n, _ := strconv.ParseUint(raw, 10, 64)
			if fv.OverflowUint(n) {
				return fmt.Errorf("%s: %d overflows %v", f.Name, n, f.Type)
			}
			fv.SetUint(n)
		case fv.CanFloat():
			x, _ := strconv.ParseFloat(raw, 64)
			fv.SetFloat(x)
		case fv.Kind() == reflect.Slice:
			parts := strings.Split(raw, ",")
			s := reflect.MakeSlice(f.Type, 0, len(parts))
			for _, p := range parts {
				s = reflect.Append(s, reflect.ValueOf(p))
			}
			fv.Set(s)
		}
	}
	return nil
}

func main() {
	var c Config
	err := load(&c, map[string]string{"NAME": "svc", "DEBUG": "true", "RATIO": "0.5", "TAGS": "a,b,c", "DB_PORT": "6000", "SECRET": "x"})
	cache := c.Cache
	c.Cache = nil
	fmt.Printf("%+v %v %+v %v\n", c, err, *cache, c.Timeout)
	err = load(&c, map[string]string{"WORKERS": "300"})
	fmt.Println(err)
	fmt.Println(load(c, nil))
}
