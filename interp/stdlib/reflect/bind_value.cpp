// reflect.Value's methods and reflect.MapIter, registered on the Value
// record (value receivers, so they work on the results of other calls).
#include <cmath>
#include <cstring>

#include "interp/bind/package.h"
#include "interp/bind/rtype.h"
#include "interp/runtime/chan.h"
#include "interp/runtime/errors.h"
#include "interp/runtime/map.h"
#include "interp/runtime/scheduler.h"
#include "interp/runtime/slice.h"
#include "interp/stdlib/errors/errors.h"
#include "interp/stdlib/fmt/print.h"
#include "interp/stdlib/reflect/bind_internal.h"
#include "interp/stdlib/reflect/call.h"
#include "interp/stdlib/reflect/held.h"
#include "interp/stdlib/reflect/numeric.h"
#include "interp/stdlib/reflect/type.h"

namespace goi::stdlib::reflect {

namespace {

using bind::Uintptr;
using go::Int;

std::string method_name(const char* m) { return std::string("reflect.Value.") + m; }

// Follows an index path one field at a time. For {1,0} it takes field 1 and, when that is a
// pointer to a struct, steps through it before taking field 0. No pointer is followed before the
// first step, so callers check that v itself is a struct. An empty path returns v unchanged.
Value must_field_path(Value v, go::Slice<Int> index, bool may_fail, bool* failed) {
    for (Int k = 0; k < index.len; ++k) {
        if (k > 0 && v.kind() == Kind::Pointer && v.typ->elem->kind == Kind::Struct) {
            // The pointer is read and tested before elem, so a nil embedded pointer ends in this
            // text instead of a field access on an invalid Value.
            if (*static_cast<void* const*>(v.data()) == nullptr) {
                if (may_fail) {
                    *failed = true;
                    return {};
                }
                panic_text("reflect: indirection through nil pointer to embedded struct");
            }
            v = elem(v);
        }
        v = field(v, index[k]);
    }
    return v;
}

// Gate for the setters: checks that v may be assigned, then hands out the address of the variable
// behind it. The setters call it before their kind checks, so a Value that is both unsettable and
// of the wrong kind reports the first problem.
void* settable(const Value& v, const char* m) {
    must_be_assignable(v, method_name(m));
    return v.ptr;
}

bool is_nil(const Value& v) {
    switch (v.kind()) {
        case Kind::Chan:
        case Kind::Func:
            // A method value has its receiver bound, so it is never nil. It must be answered here
            // because its data is not a plain func pointer that could be compared with null.
            if (v.flag & kMethod) return false;
            [[fallthrough]];
        case Kind::Map:
        case Kind::Pointer:
        case Kind::UnsafePointer:
            return *static_cast<void* const*>(v.data()) == nullptr;
        case Kind::Interface:
        case Kind::Slice:
            // Only the first word of the interface or slice is tested. The length plays no part,
            // so an empty slice whose array pointer is not null is not nil.
            return *static_cast<void* const*>(v.data()) == nullptr;
        default:
            // No return follows, so this relies on value_error not coming back; the same holds for
            // the other switches here that end in it.
            value_error("reflect.Value.IsNil", v.kind());
    }
}

bool is_zero(const Value& v) {
    switch (v.kind()) {
        case Kind::Bool:
            return !*static_cast<const bool*>(v.data());
        case Kind::Float32:
        case Kind::Float64: {
            double f = load_float(v.typ, v.data());
            // Negative zero compares equal to 0 but has its sign bit set, so it is not the zero
            // value: 0.0 gives true, -0.0 gives false. Complex numbers apply the same test to both
            // parts.
            return f == 0 && !std::signbit(f);
        }
        case Kind::Complex64:
        case Kind::Complex128: {
            auto c = load_complex(v.typ, v.data());
            return c.real() == 0 && c.imag() == 0 && !std::signbit(c.real()) &&
                   !std::signbit(c.imag());
        }
        case Kind::Array:
            // Stops at the first element that is not zero. An array of length 0 has none and
            // counts as zero.
            for (Int i = 0; i < v.typ->len; ++i)
                if (!is_zero(index(v, i))) return false;
            return true;
        case Kind::Struct: {
            // Goes field by field instead of scanning the bytes, so padding is ignored and each
            // field follows its own kind's rule, such as a string of length 0 counting as zero
            // whatever its pointer is.
            const go::StructInfo* info = struct_info(v.typ);
            for (std::int32_t i = 0; i < info->num_fields; ++i)
                if (!is_zero(field(v, i))) return false;
            return true;
        }
        case Kind::String:
            return static_cast<const go::String*>(v.data())->len == 0;
        case Kind::Invalid:
            value_error("reflect.Value.IsZero", Kind::Invalid);
        case Kind::Chan:
        case Kind::Func:
        case Kind::Map:
        case Kind::Pointer:
        case Kind::UnsafePointer:
        case Kind::Interface:
        case Kind::Slice:
            return is_nil(v);
        default: {
            // What remains are the integer kinds, for which zero means that all bytes of the value
            // are 0, whatever the size.
            auto* p = static_cast<const unsigned char*>(v.data());
            for (std::size_t i = 0; i < v.typ->size; ++i)
                if (p[i]) return false;
            return true;
        }
    }
}

// Takes the held value out as an interface. With safe set, as for the script's Interface method, a
// value reached through an unexported field panics. Printing passes false, because fmt must be
// able to show such values.
go::Interface interface_of(const Value& v, bool safe) {
    if (!v.valid()) value_error("reflect.Value.Interface", Kind::Invalid);
    if (safe && (v.flag & kRO))
        panic_text(
            "reflect.Value.Interface: cannot return value obtained from unexported field or "
            "method");
    // A method value is first turned into a real func value with its receiver bound; to_interface
    // alone would see only the receiver's data.
    if (v.flag & kMethod) return method_value_func(v);
    return to_interface(v);
}

// The text of a direct String call: a string gives its content, an int Value gives "<int Value>".
// The kind test comes first, and the invalid case must be handled before the type's name is read.
// Method values show their func type.
go::String value_string(const Value& v) {
    if (v.kind() == Kind::String) return *static_cast<const go::String*>(v.data());
    if (!v.valid()) return go::String::from("<invalid Value>");
    return go::String::from("<" + std::string(func_type_of(v)->name) + " Value>");
}

// Shared by Slice and Slice3. The switch finds the base address, the capacity and the result's
// slice type, and the tail does the checks and builds the header. Strings return early, because
// they have no capacity and keep their own type.
Value slice_value(const Value& v, Int i, Int j, Int k, bool three) {
    const char* m = three ? "reflect.Value.Slice3" : "reflect.Value.Slice";
    Int cap = 0;
    char* base = nullptr;
    const Type* st = nullptr;
    switch (v.kind()) {
        case Kind::Array: {
            // The result will point into the array, so the array must be a real variable. Slicing
            // a temporary copy would give a slice cut off from the original.
            if (!(v.flag & kAddr)) panic_text(std::string(m) + ": slice of unaddressable array");
            cap = v.typ->len;
            base = static_cast<char*>(v.ptr);
            st = slice_of(v.typ->elem);
            break;
        }
        case Kind::Slice: {
            auto* s = static_cast<const go::Slice<char>*>(v.data());
            cap = s->cap;
            base = s->ptr;
            st = v.typ;
            break;
        }
        case Kind::String: {
            if (three) value_error(m, v.kind());
            auto s = *static_cast<const go::String*>(v.data());
            // Strings are checked against their length, while arrays and slices below are checked
            // against capacity.
            if (i < 0 || j < i || j > s.len)
                panic_text("reflect.Value.Slice: string slice index out of bounds");
            go::String r{s.ptr + i, j - i};
            // For an empty result the original pointer is kept, so that s.ptr + i with i equal to
            // the length does not leave an address one past the end.
            if (j == i) r.ptr = s.ptr;
            Value out = value_of_bytes(v.typ, &r);
            out.flag |= v.flag & kRO;
            return out;
        }
        default:
            value_error(m, v.kind());
    }
    // The two-index form takes all the remaining capacity. On a slice with len 3 and cap 8,
    // Slice(2, 5) gives len 3 and cap 6, while Slice3(2, 5, 6) gives cap 4.
    if (!three) k = cap;
    // The bounds require 0 <= i <= j <= k <= cap. The upper limit is the capacity and not the
    // length, so a slice can be extended again into its spare room, as in Go.
    if (i < 0 || j < i || k < j || k > cap)
        panic_text(std::string(m) + ": slice index out of bounds");
    go::Slice<char> r;
    std::size_t es = st->elem->size;
    r.len = j - i;
    r.cap = k - i;
    // With no capacity left, base + i would lie past the last element, so the base address is used
    // instead.
    r.ptr = k - i > 0 ? base + static_cast<std::size_t>(i) * es : base;
    Value out = value_of_bytes(st, &r);
    // Read-only status is inherited; without it, slicing would be a way to write to data reached
    // through an unexported field.
    out.flag |= v.flag & kRO ? std::uint64_t{kStickyRO} : std::uint64_t{0};
    return out;
}

const Value& map_must(const Value& v, const char* m) {
    must_be(v, Kind::Map, method_name(m));
    return v;
}

// Converts a key to the map's own key type, so that the hash and comparison see the right layout.
// An int key for a map with interface keys, for example, is wrapped in an interface first.
Value map_key_value(const Value& m, const Value& key, const char* op) {
    must_be_exported(key, std::string("reflect.Value.") + op);
    return assign_to(key, m.typ->key, std::string("reflect.Value.") + op);
}

go::Goroutine* goroutine() { return go::current_goroutine(); }

// A channel operation that may block: parks the thread when needed.
void chan_send_blocking(go::Chan* c, const void* val) {
    go::Goroutine* g = goroutine();
    if (go::chan_send(g, c, val) == go::ChanStatus::Parked) {
        // The thread sleeps until another goroutine completes or breaks off the send. A false
        // wait.ok on waking means the channel was closed meanwhile, which is the same error as
        // sending on a closed channel. The caller's value stays alive during the wait because it
        // sits in the caller's frame.
        g->sched->park_thread(g);
        if (!g->wait.ok) go::raise(go::ErrorCode::SendOnClosed);
    }
}

// Returns false when the channel was closed and has nothing left. The result comes from ok when
// the receive finishes at once, and from the goroutine's wait record when it had to park, so it
// must be read only after waking.
bool chan_recv_blocking(go::Chan* c, void* dst) {
    go::Goroutine* g = goroutine();
    bool ok = false;
    if (go::chan_recv(g, c, dst, &ok) == go::ChanStatus::Parked) {
        g->sched->park_thread(g);
        ok = g->wait.ok;
    }
    return ok;
}

// Common entry for the channel methods: checks the kind, then that the value was not reached
// through an unexported field, and then the direction, before the channel pointer is read. The
// need argument is the direction the operation uses, so a receive is refused only on a send-only
// type.
go::Chan* chan_of_value(const Value& v, const char* m, ChanDirection need) {
    must_be(v, Kind::Chan, method_name(m));
    must_be_exported(v, method_name(m));
    ChanDirection d = chan_dir(v.typ);
    if (need == ChanDirection::Recv && d == ChanDirection::Send)
        panic_text("reflect: recv on send-only channel");
    if (need == ChanDirection::Send && d == ChanDirection::Recv)
        panic_text("reflect: send on recv-only channel");
    return *static_cast<go::Chan* const*>(v.data());
}

// Arguments are held in a GcVector so that the collector can see the pointers inside the Values
// while a call runs.
GcVector<Value> from_slice(go::Slice<Value> s) { return GcVector<Value>(s.begin(), s.end()); }

go::Slice<Value> to_slice(const GcVector<Value>& v) {
    go::Slice<Value> s;
    // An empty result is a nil slice, with no allocation. Otherwise the Values are copied to
    // collected memory, since the vector is gone once the binding returns.
    if (v.empty()) return s;
    s.ptr = static_cast<Value*>(go::alloc(sizeof(Value) * v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) s.ptr[i] = v[i];
    s.len = s.cap = static_cast<Int>(v.size());
    return s;
}

bool overflow_int(const Value& v, std::int64_t x) {
    auto bits = static_cast<int>(v.typ->size * 8);
    if (bits >= 64) return false;
    // Keeps the low bits and extends their sign, then compares with the original. For an int8 and
    // x = 200, the shift by 56 and back gives -56, so it overflows; x = -128 comes back unchanged
    // and fits. The left shift is done unsigned, and a 64-bit type returned earlier.
    std::int64_t trunc =
        static_cast<std::int64_t>(static_cast<std::uint64_t>(x) << (64 - bits)) >> (64 - bits);
    return x != trunc;
}

}  // namespace

// Tells a caller whether an interface holds a reflect Value and, if so, unwraps it. An invalid
// Value still returns true but sets out to a nil interface; on false, out is not touched.
// Read-only values are unwrapped too.
bool held_value(const go::Interface& arg, go::Interface* out) {
    if (!arg.type || arg.type != bind::runtime_type_of<Value>()) return false;
    const Value& v = *static_cast<const Value*>(arg.data);
    *out = v.valid() ? interface_of(v, false) : go::Interface{};
    return true;
}

void bind_values(bind::Package& p) {
    // The handle is made first and its methods are added at the end of this function, after Value
    // has been registered, because Key and Value return that record.
    auto iter = p.handle<MapIterH>("MapIter");
    p.type<Value>("Value")
        .value_method("Kind", [](Value v) { return KindT{static_cast<go::Uint>(v.kind())}; })
        .value_method("Type",
                      [](Value v) {
                          if (!v.valid()) value_error("reflect.Value.Type", Kind::Invalid);
                          // For a method value v.typ is the receiver's type, so the func type has
                          // to be worked out instead of read from the field.
                          return type_i(func_type_of(v));
                      })
        .value_method("IsValid", [](Value v) { return v.valid(); })
        .value_method("IsNil", [](Value v) { return is_nil(v); })
        .value_method("IsZero", [](Value v) { return is_zero(v); })
        .value_method("Interface", [](Value v) { return interface_of(v, true); })
        .value_method("CanInterface",
                      [](Value v) {
                          if (!v.valid()) value_error("reflect.Value.CanInterface", Kind::Invalid);
                          return (v.flag & kRO) == 0;
                      })
        .value_method("CanSet", [](Value v) { return (v.flag & (kAddr | kRO)) == kAddr; })
        .value_method("CanAddr", [](Value v) { return (v.flag & kAddr) != 0; })
        .value_method("Addr",
                      [](Value v) {
                          if (!(v.flag & kAddr))
                              panic_text("reflect.Value.Addr of unaddressable value");
                          // The address of the variable becomes the content of the new pointer
                          // Value. kAddr is not carried over, so the pointer itself cannot be set,
                          // only what it points to through Elem. The read-only bits are kept, so
                          // going through Addr and Elem does not make an unexported field
                          // writable.
                          Value out;
                          out.typ = pointer_to(v.typ);
                          out.ptr = v.ptr;
                          out.flag = v.flag & kRO;
                          return out;
                      })
        .value_method("UnsafeAddr",
                      [](Value v) {
                          if (!v.valid()) value_error("reflect.Value.UnsafeAddr", Kind::Invalid);
                          if (!(v.flag & kAddr))
                              panic_text("reflect.Value.UnsafeAddr of unaddressable value");
                          return static_cast<Uintptr>(reinterpret_cast<std::uintptr_t>(v.ptr));
                      })
        .value_method("Elem", [](Value v) { return elem(v); })
        .value_method("Bool",
                      [](Value v) {
                          must_be(v, Kind::Bool, "reflect.Value.Bool");
                          return *static_cast<const bool*>(v.data());
                      })
        .value_method("Int",
                      [](Value v) {
                          if (!is_int_kind(v.kind())) value_error("reflect.Value.Int", v.kind());
                          return static_cast<bind::Int64>(load_int(v.typ, v.data()));
                      })
        .value_method("Uint",
                      [](Value v) {
                          if (!is_uint_kind(v.kind())) value_error("reflect.Value.Uint", v.kind());
                          return static_cast<bind::Uint64>(load_uint(v.typ, v.data()));
                      })
        .value_method("Float",
                      [](Value v) {
                          if (!is_float_kind(v.kind()))
                              value_error("reflect.Value.Float", v.kind());
                          return load_float(v.typ, v.data());
                      })
        .value_method("Complex",
                      [](Value v) {
                          if (!is_complex_kind(v.kind()))
                              value_error("reflect.Value.Complex", v.kind());
                          return load_complex(v.typ, v.data());
                      })
        .value_method("CanInt", [](Value v) { return is_int_kind(v.kind()); })
        .value_method("CanUint", [](Value v) { return is_uint_kind(v.kind()); })
        .value_method("CanFloat", [](Value v) { return is_float_kind(v.kind()); })
        .value_method("CanComplex", [](Value v) { return is_complex_kind(v.kind()); })
        .value_method("String", [](Value v) { return value_string(v); })
        .value_method("Bytes",
                      [](Value v) {
                          if (v.kind() == Kind::Slice) {
                              if (v.typ->elem->kind != Kind::Uint8)
                                  panic_text("reflect.Value.Bytes of non-byte slice");
                              // The slice header is returned as it is, so the bytes are shared
                              // with the Value and writes through the result are seen by both.
                              return *static_cast<const go::Slice<std::uint8_t>*>(v.data());
                          }
                          if (v.kind() == Kind::Array) {
                              if (v.typ->elem->kind != Kind::Uint8)
                                  panic_text("reflect.Value.Bytes of non-byte array");
                              if (!(v.flag & kAddr))
                                  panic_text("reflect.Value.Bytes of unaddressable byte array");
                              // The slice covers the array's own storage, with len and cap both
                              // equal to the array length. This is why an unaddressable array is
                              // refused just before.
                              return go::Slice<std::uint8_t>{static_cast<std::uint8_t*>(v.ptr),
                                                             v.typ->len, v.typ->len};
                          }
                          value_error("reflect.Value.Bytes", v.kind());
                      })
        .value_method(
            "Len",
            [](Value v) {
                // Among pointers only one to an array has a length, which is known from its type.
                // Any other pointer gets this special text before value_len is called.
                if (v.kind() == Kind::Pointer && v.typ->elem->kind != Kind::Array)
                    panic_text("reflect: call of reflect.Value.Len on ptr to non-array Value");
                return static_cast<Int>(value_len(v));
            })
        .value_method(
            "Cap",
            [](Value v) {
                switch (v.kind()) {
                    case Kind::Array:
                        return static_cast<Int>(v.typ->len);
                    case Kind::Chan:
                        return static_cast<Int>(
                            go::chan_cap(*static_cast<go::Chan* const*>(v.data())));
                    case Kind::Slice:
                        // The element type does not matter for reading len or cap, so the header
                        // is viewed as a slice of char.
                        return static_cast<const go::Slice<char>*>(v.data())->cap;
                    case Kind::Pointer:
                        if (v.typ->elem->kind == Kind::Array)
                            return static_cast<Int>(v.typ->elem->len);
                        panic_text("reflect: call of reflect.Value.Cap on ptr to non-array Value");
                    default:
                        value_error("reflect.Value.Cap", v.kind());
                }
            })
        .value_method("Index", [](Value v, Int i) { return index(v, i); })
        .value_method("Slice", [](Value v, Int i, Int j) { return slice_value(v, i, j, 0, false); })
        .value_method("Slice3",
                      [](Value v, Int i, Int j, Int k) { return slice_value(v, i, j, k, true); })
        .value_method("NumField",
                      [](Value v) {
                          must_be(v, Kind::Struct, "reflect.Value.NumField");
                          return static_cast<Int>(struct_info(v.typ)->num_fields);
                      })
        .value_method("Field", [](Value v, Int i) { return field(v, i); })
        .value_method("FieldByIndex",
                      [](Value v, go::Slice<Int> index) {
                          // A path of one step has no embedded pointer to pass through, so it goes
                          // directly to field. Longer paths, and the empty one, need the struct
                          // check below.
                          if (index.len == 1) return field(v, index[0]);
                          must_be(v, Kind::Struct, "reflect.Value.FieldByIndex");
                          bool failed = false;
                          return must_field_path(v, index, false, &failed);
                      })
        .value_method("FieldByIndexErr",
                      [](Value v, go::Slice<Int> index) {
                          if (index.len == 1) return std::make_tuple(field(v, index[0]), bind::Error{});
                          must_be(v, Kind::Struct, "reflect.Value.FieldByIndexErr");
                          for (Int k = 0; k < index.len; ++k) {
                              // The same walk as must_field_path, except that a nil embedded
                              // pointer on the way returns an invalid Value and an error. Other
                              // mistakes, such as a v that is not a struct, still panic.
                              if (k > 0 && v.kind() == Kind::Pointer && v.typ->elem->kind == Kind::Struct) {
                                  if (*static_cast<void* const*>(v.data()) == nullptr)
                                      return std::make_tuple(
                                          Value{},
                                          errors::make("reflect: indirection through nil pointer to embedded "
                                                       "struct field " +
                                                       type_name(v.typ->elem)));
                                  v = elem(v);
                              }
                              v = field(v, index[k]);
                          }
                          return std::make_tuple(v, bind::Error{});
                      })
        .value_method("FieldByName",
                      [](Value v, go::String name) {
                          must_be(v, Kind::Struct, "reflect.Value.FieldByName");
                          auto found = field_by_name(v.typ, name.view());
                          if (!found) return Value{};
                          // A view over the index vector inside found, without a copy. It is valid
                          // only while found lives, which covers the walk below.
                          go::Slice<Int> idx{found->index.data(),
                                             static_cast<Int>(found->index.size()),
                                             static_cast<Int>(found->index.size())};
                          bool failed = false;
                          // A field that the type has can still be out of reach at run time: if it
                          // is promoted through an embedded pointer that is nil, this panics. The
                          // invalid Value returned above means only that the name was not found.
                          return must_field_path(v, idx, false, &failed);
                      })
        .value_method(
            "FieldByNameFunc",
            [](Value v, bind::FunctionRef<bool(go::String)> match) {
                must_be(v, Kind::Struct, "reflect.Value.FieldByNameFunc");
                // The script's function is called with each name as a Go string, through a
                // reference that is used only during this call.
                auto found = field_by_func(
                    v.typ, [&](std::string_view n) { return match(go::String::from(n)); });
                if (!found) return Value{};
                go::Slice<Int> idx{found->index.data(), static_cast<Int>(found->index.size()),
                                   static_cast<Int>(found->index.size())};
                bool failed = false;
                return must_field_path(v, idx, false, &failed);
            })
        .value_method("NumMethod",
                      [](Value v) {
                          if (!v.valid()) value_error("reflect.Value.NumMethod", Kind::Invalid);
                          // A method value is a func with no methods of its own, while v.typ still
                          // names the receiver's type. Without this test the receiver's methods
                          // would be counted.
                          if (v.flag & kMethod) return Int{0};
                          return static_cast<Int>(num_method(v.typ));
                      })
        .value_method("Method", [](Value v, Int i) { return method_value(v, i); })
        .value_method("MethodByName",
                      [](Value v, go::String name) {
                          if (!v.valid()) value_error("reflect.Value.MethodByName", Kind::Invalid);
                          if (v.flag & kMethod) return Value{};
                          auto [m, ok] = method_by_name(v.typ, name);
                          if (!ok) return Value{};
                          // Lookup by name ends in the same path as Method(i): the index of the
                          // found method is used to bind v as receiver. An unknown name gave an
                          // invalid Value above instead of a panic.
                          return method_value(v, m.index);
                      })
        .value_method("Call",
                      [](Value v, go::Slice<Value> in) {
                          // Call and CallSlice differ only in the flag. With false, extra
                          // arguments of a variadic func are passed one by one; with true, the
                          // last argument is already the slice that holds them.
                          return to_slice(call_value(v, from_slice(in), false, "Call"));
                      })
        .value_method("CallSlice",
                      [](Value v, go::Slice<Value> in) {
                          return to_slice(call_value(v, from_slice(in), true, "CallSlice"));
                      })
        .value_method("MapKeys",
                      [](Value v) {
                          map_must(v, "MapKeys");
                          go::Map m = *static_cast<const go::Map*>(v.data());
                          GcVector<Value> keys;
                          go::MapIter it;
                          go::map_iter_init(&it, m);
                          // Keys come in the order in which the iterator yields them, which
                          // callers must not depend on. Each key Value is marked read-only if the
                          // map was reached through an unexported field.
                          while (go::map_iter_next(&it))
                              keys.push_back(value_of_bytes(
                                  v.typ->key, it.key,
                                  v.flag & kRO ? std::uint64_t{kStickyRO} : std::uint64_t{0}));
                          return to_slice(keys);
                      })
        .value_method("MapIndex",
                      [](Value v, Value key) {
                          map_must(v, "MapIndex");
                          Value k = map_key_value(v, key, "MapIndex");
                          go::Map m = *static_cast<const go::Map*>(v.data());
                          const void* e = m ? go::map_lookup(m, k.data()) : nullptr;
                          // A nil map never gets to map_lookup, so the key is checked separately.
                          // That way an interface key holding an unhashable value, such as a
                          // slice, is still reported.
                          if (!m) go::map_check_key(v.typ->key, k.data());
                          // A missing key gives an invalid Value. That is how scripts tell it from
                          // a key that is present with a zero element.
                          if (!e) return Value{};
                          return value_of_bytes(v.typ->elem, e,
                                                (v.flag | key.flag) & kRO ? std::uint64_t{kStickyRO}
                                                                          : std::uint64_t{0});
                      })
        .value_method("SetMapIndex",
                      [](Value v, Value key, Value elem_v) {
                          map_must(v, "SetMapIndex");
                          must_be_exported(v, "reflect.Value.SetMapIndex");
                          Value k = map_key_value(v, key, "SetMapIndex");
                          go::Map m = *static_cast<const go::Map*>(v.data());
                          // An invalid element means delete, as in Go. Deleting from a nil map
                          // does nothing. A zero element, such as an int Value of 0, is valid and
                          // is stored.
                          if (!elem_v.valid()) {
                              if (m) go::map_delete(m, k.data());
                              return;
                          }
                          must_be_exported(elem_v, "reflect.Value.SetMapIndex");
                          // The element is converted before the key's slot is requested. If the
                          // types do not fit, the panic comes before map_assign and the map gains
                          // no entry.
                          Value e = assign_to(elem_v, v.typ->elem, "reflect.Value.SetMapIndex");
                          void* slot = go::map_assign(m, k.data());
                          store(e, slot);
                      })
        .value_method("MapRange",
                      [](Value v) {
                          map_must(v, "MapRange");
                          auto* it = static_cast<MapIterH*>(go::alloc(sizeof(MapIterH)));
                          // Clearing the record leaves started and done false. Iteration does not
                          // begin here: the first Next reads the map out of the stored Value and
                          // sets up the iterator.
                          std::memset(static_cast<void*>(it), 0, sizeof(MapIterH));
                          it->m = v;
                          return it;
                      })
        .value_method("SetIterKey",
                      [](Value v, MapIterH* it) {
                          // The iterator has a current entry only between the first Next and the
                          // end, so both states are ruled out before its key pointer is read.
                          if (!it->started)
                              panic_text("reflect: Value.SetIterKey called before Next");
                          if (it->done)
                              panic_text("reflect: Value.SetIterKey called on exhausted iterator");
                          void* dst = settable(v, "SetIterKey");
                          Value k = value_of_bytes(
                              it->m.typ->key, it->it.key,
                              it->m.flag & kRO ? std::uint64_t{kStickyRO} : std::uint64_t{0});
                          // The key carries the map's read-only mark, so an iterator over a map
                          // from an unexported field cannot be used to copy its keys out.
                          must_be_exported(k, "reflect.Value.SetIterKey");
                          store(assign_to(k, v.typ, "reflect.MapIter.SetKey"), dst);
                      })
        .value_method(
            "SetIterValue",
            [](Value v, MapIterH* it) {
                if (!it->started) panic_text("reflect: Value.SetIterValue called before Next");
                if (it->done)
                    panic_text("reflect: Value.SetIterValue called on exhausted iterator");
                // The same steps as SetIterKey, on the element: destination first, then the
                // element with the map's read-only mark, then conversion to the type of v.
                void* dst = settable(v, "SetIterValue");
                Value e =
                    value_of_bytes(it->m.typ->elem, it->it.value,
                                   it->m.flag & kRO ? std::uint64_t{kStickyRO} : std::uint64_t{0});
                must_be_exported(e, "reflect.Value.SetIterValue");
                store(assign_to(e, v.typ, "reflect.MapIter.SetValue"), dst);
            })
        .value_method("Set",
                      [](Value v, Value x) {
                          // Both sides are checked: v must be settable and x must not come from an
                          // unexported field. assign_to then gives x the type of v, so a concrete
                          // value can be set into an interface variable, and nothing is written if
                          // the types do not fit.
                          void* dst = settable(v, "Set");
                          must_be_exported(x, "reflect.Value.Set");
                          Value y = assign_to(x, v.typ, "reflect.Set");
                          store(y, dst);
                      })
        .value_method("SetBool",
                      [](Value v, bool b) {
                          void* dst = settable(v, "SetBool");
                          must_be(v, Kind::Bool, "reflect.Value.SetBool");
                          *static_cast<bool*>(dst) = b;
                      })
        .value_method("SetInt",
                      [](Value v, bind::Int64 x) {
                          void* dst = settable(v, "SetInt");
                          if (!is_int_kind(v.kind())) value_error("reflect.Value.SetInt", v.kind());
                          // store_int takes the raw 64 bits for signed and unsigned types alike,
                          // hence the cast here and none in SetUint. Neither setter checks the
                          // range; OverflowInt and OverflowUint let a script ask beforehand.
                          store_int(v.typ, dst, static_cast<std::uint64_t>(x));
                      })
        .value_method("SetUint",
                      [](Value v, bind::Uint64 x) {
                          void* dst = settable(v, "SetUint");
                          if (!is_uint_kind(v.kind()))
                              value_error("reflect.Value.SetUint", v.kind());
                          store_int(v.typ, dst, x);
                      })
        .value_method("SetFloat",
                      [](Value v, double x) {
                          void* dst = settable(v, "SetFloat");
                          if (!is_float_kind(v.kind()))
                              value_error("reflect.Value.SetFloat", v.kind());
                          store_float(v.typ, dst, x);
                      })
        .value_method("SetComplex",
                      [](Value v, std::complex<double> x) {
                          void* dst = settable(v, "SetComplex");
                          if (!is_complex_kind(v.kind()))
                              value_error("reflect.Value.SetComplex", v.kind());
                          store_complex(v.typ, dst, x);
                      })
        .value_method("SetString",
                      [](Value v, go::String s) {
                          void* dst = settable(v, "SetString");
                          must_be(v, Kind::String, "reflect.Value.SetString");
                          *static_cast<go::String*>(dst) = s;
                      })
        .value_method("SetBytes",
                      [](Value v, go::Slice<std::uint8_t> b) {
                          void* dst = settable(v, "SetBytes");
                          must_be(v, Kind::Slice, "reflect.Value.SetBytes");
                          // Only the kind of the element counts, so a slice of a named byte type
                          // is accepted as well. The header is stored as given, and the variable
                          // then shares its array with b.
                          if (v.typ->elem->kind != Kind::Uint8)
                              panic_text("reflect.Value.SetBytes of non-byte slice");
                          *static_cast<go::Slice<std::uint8_t>*>(dst) = b;
                      })
        .value_method("SetLen",
                      [](Value v, Int n) {
                          void* dst = settable(v, "SetLen");
                          must_be(v, Kind::Slice, "reflect.Value.SetLen");
                          auto* s = static_cast<go::Slice<char>*>(dst);
                          // The length can grow up to the capacity but no further, because nothing
                          // is reallocated: with len 2 and cap 5, values from 0 to 5 are allowed.
                          // The header is changed in the variable itself.
                          if (n < 0 || n > s->cap)
                              panic_text("reflect: slice length out of range in SetLen");
                          s->len = n;
                      })
        .value_method("SetCap",
                      [](Value v, Int n) {
                          void* dst = settable(v, "SetCap");
                          must_be(v, Kind::Slice, "reflect.Value.SetCap");
                          auto* s = static_cast<go::Slice<char>*>(dst);
                          // The capacity can only stay or shrink, and never below the length: with
                          // len 2 and cap 5, values from 2 to 5 are allowed. Raising it would
                          // expose memory beyond the array.
                          if (n < s->len || n > s->cap)
                              panic_text("reflect: slice capacity out of range in SetCap");
                          s->cap = n;
                      })
        .value_method("SetPointer",
                      [](Value v, void* x) {
                          void* dst = settable(v, "SetPointer");
                          must_be(v, Kind::UnsafePointer, "reflect.Value.SetPointer");
                          *static_cast<void**>(dst) = x;
                      })
        .value_method("Convert",
                      [](Value v, TypeI t) {
                          const Type* to = from_type_i(t);
                          // A nil target type or an invalid Value raises the script's nil
                          // dereference error, and not a reflect panic text.
                          if (!to || !v.valid()) go::raise(go::ErrorCode::NilDereference);
                          return convert(v, to);
                      })
        .value_method("CanConvert",
                      [](Value v, TypeI t) {
                          const Type* to = from_type_i(t);
                          if (!to || !v.valid()) go::raise(go::ErrorCode::NilDereference);
                          if (!convertible_to(v.typ, to)) return false;
                          // Types alone do not decide this conversion, because a slice becomes an
                          // array pointer only if it is long enough. A slice of length 3 is
                          // convertible to *[4]int by type, but 3 >= 4 is false, so the answer is
                          // false.
                          if (v.kind() == Kind::Slice && to->kind == Kind::Pointer &&
                              to->elem->kind == Kind::Array)
                              return value_len(v) >= to->elem->len;
                          return true;
                      })
        .value_method(
            "Pointer",
            [](Value v) {
                switch (v.kind()) {
                    case Kind::Pointer:
                    case Kind::Chan:
                    case Kind::Map:
                    case Kind::UnsafePointer:
                    case Kind::Slice:
                        // For these kinds the first word of the data is the address wanted; for a
                        // slice it is the pointer to its first element.
                        return static_cast<Uintptr>(*static_cast<const std::uintptr_t*>(v.data()));
                    case Kind::Func:
                        // A method value has no single code address in its data, so a fixed
                        // non-zero number is returned. All method values therefore give the same
                        // result, and it cannot be used to tell them apart.
                        if (v.flag & kMethod) return static_cast<Uintptr>(0x1);
                        return static_cast<Uintptr>(*static_cast<const std::uintptr_t*>(v.data()));
                    default:
                        value_error("reflect.Value.Pointer", v.kind());
                }
            })
        .value_method("UnsafePointer",
                      [](Value v) {
                          switch (v.kind()) {
                              case Kind::Pointer:
                              case Kind::Chan:
                              case Kind::Map:
                              case Kind::UnsafePointer:
                              case Kind::Slice:
                              case Kind::Func:
                                  return *static_cast<void* const*>(v.data());
                              default:
                                  value_error("reflect.Value.UnsafePointer", v.kind());
                          }
                      })
        .value_method("OverflowInt",
                      [](Value v, bind::Int64 x) {
                          if (!is_int_kind(v.kind()))
                              value_error("reflect.Value.OverflowInt", v.kind());
                          return overflow_int(v, x);
                      })
        .value_method("OverflowUint",
                      [](Value v, bind::Uint64 x) {
                          if (!is_uint_kind(v.kind()))
                              value_error("reflect.Value.OverflowUint", v.kind());
                          auto bits = static_cast<int>(v.typ->size * 8);
                          // The size test comes first because shifting a 64-bit number by 64 is
                          // undefined in C++. For a uint8, 255 >> 8 is 0 and fits, while 256 >> 8
                          // is 1 and overflows.
                          return bits < 64 && (x >> bits) != 0;
                      })
        .value_method("OverflowFloat",
                      [](Value v, double x) {
                          if (!is_float_kind(v.kind()))
                              value_error("reflect.Value.OverflowFloat", v.kind());
                          // A float64 can hold every double, so only the 4-byte type needs the
                          // comparison.
                          if (v.typ->size != 4) return false;
                          double a = std::fabs(x);
                          // The limit is the largest finite float32. 1e39 and -1e39 overflow, but
                          // infinities do not, since float32 has them too, and NaN fails the
                          // comparison and gives false.
                          return a > 3.40282346638528859811704183484516925440e+38 && !std::isinf(a);
                      })
        .value_method("Send",
                      [](Value v, Value x) {
                          go::Chan* c = chan_of_value(v, "Send", ChanDirection::Send);
                          must_be_exported(x, "reflect.Value.Send");
                          // The value sent must have the channel's element layout, so it is
                          // converted first. It is kept in a local so that y.data() stays valid
                          // until the send, which may block, is over.
                          Value y = assign_to(x, v.typ->elem, "reflect.Value.Send");
                          chan_send_blocking(c, y.data());
                      })
        .value_method("Recv",
                      [](Value v) {
                          go::Chan* c = chan_of_value(v, "Recv", ChanDirection::Recv);
                          Value out = zero_of(v.typ->elem);
                          // A Value either points at its data or, without kIndir, keeps a
                          // pointer-sized value in the ptr field itself. The receive must write to
                          // whichever place holds the data, so in the second case the address of
                          // the field is passed.
                          void* dst = out.flag & kIndir ? out.ptr : static_cast<void*>(&out.ptr);
                          bool ok = chan_recv_blocking(c, dst);
                          // On a closed channel the result is the element type's zero value with
                          // false, so out is made anew and does not depend on what the receive
                          // left in the buffer.
                          if (!ok) out = zero_of(v.typ->elem);
                          return std::make_tuple(out, ok);
                      })
        .value_method("TrySend",
                      [](Value v, Value x) {
                          go::Chan* c = chan_of_value(v, "TrySend", ChanDirection::Send);
                          must_be_exported(x, "reflect.Value.TrySend");
                          Value y = assign_to(x, v.typ->elem, "reflect.Value.TrySend");
                          // Never parks: the result says whether the value was handed over.
                          return go::chan_try_send(c, y.data());
                      })
        .value_method("TryRecv",
                      [](Value v) {
                          go::Chan* c = chan_of_value(v, "TryRecv", ChanDirection::Recv);
                          Value out = zero_of(v.typ->elem);
                          void* dst = out.flag & kIndir ? out.ptr : static_cast<void*>(&out.ptr);
                          bool ok = false;
                          // Two outcomes return false and differ in the Value. If nothing was
                          // ready it is invalid; if the channel is closed it is a valid zero of
                          // the element type, made below.
                          if (!go::chan_try_recv(c, dst, &ok))
                              return std::make_tuple(Value{}, false);
                          if (!ok) out = zero_of(v.typ->elem);
                          return std::make_tuple(out, ok);
                      })
        .value_method("Close", [](Value v) {
            go::Chan* c = chan_of_value(v, "Close", ChanDirection::Both);
            go::chan_close(c);
        });

    // fmt prints a Value as the value it holds (fmt finds String through
    // the method table): the table's String gives that text, while a
    // direct v.String() call keeps Go's "<T Value>".
    for (bind::MethodDesc& m : bind::mutable_registered(typeid(Value))->methods) {
        // This runs after the chain above, because String must already be registered to be found.
        // Only its table entry is replaced, and the other methods are left as they are.
        if (m.name != "String") continue;
        auto b = bind::bind_value_method<Value>([](Value v) {
            if (!v.valid()) return go::String::from("<invalid reflect.Value>");
            // A read-only Value falls back to the "<T Value>" text, so its content is not printed
            // along this path. A string needs no formatting and is returned directly.
            if (v.kind() == Kind::String || (v.flag & kRO)) return value_string(v);
            go::Interface i = interface_of(v, false);
            // The one-element slice points at the local i, which is enough because sprint is
            // finished before i goes out of scope.
            return fmt::sprint(go::Slice<go::Interface>{&i, 1, 1});
        });
        m.table_fn = p.make_function("reflect.(*Value).String", b.via_pointer);
    }

    p.type<SliceHeader>("SliceHeader")
        .field("Data", &SliceHeader::data)
        .field("Len", &SliceHeader::len)
        .field("Cap", &SliceHeader::cap);
    p.type<StringHeader>("StringHeader")
        .field("Data", &StringHeader::data)
        .field("Len", &StringHeader::len);

    iter.method("Next",
                [](MapIterH* it) {
                    // Catches an iterator that was never given a map, or was reset with an invalid
                    // Value, before its data is read.
                    if (!it->m.valid())
                        panic_text(
                            "MapIter.Next called on an iterator that does not have an associated "
                            "map Value");
                    // The call that finds the end returns false; one more call after that panics.
                    // Reset clears the state and allows a new run.
                    if (it->done) panic_text("MapIter.Next called on exhausted iterator");
                    if (!it->started) {
                        // The underlying iterator is set up only on the first call, from the map
                        // that the stored Value holds at that moment.
                        it->started = true;
                        go::map_iter_init(&it->it, *static_cast<const go::Map*>(it->m.data()));
                    }
                    if (!go::map_iter_next(&it->it)) {
                        it->done = true;
                        return false;
                    }
                    return true;
                })
        .method("Key",
                [](MapIterH* it) {
                    if (!it->started) panic_text("MapIter.Key called before Next");
                    if (it->done) panic_text("MapIter.Key called on exhausted iterator");
                    // The key is read from the current position, so calling Key again before Next
                    // gives the same entry. Keys and elements inherit the map's read-only mark.
                    return value_of_bytes(
                        it->m.typ->key, it->it.key,
                        it->m.flag & kRO ? std::uint64_t{kStickyRO} : std::uint64_t{0});
                })
        .method("Value",
                [](MapIterH* it) {
                    if (!it->started) panic_text("MapIter.Value called before Next");
                    if (it->done) panic_text("MapIter.Value called on exhausted iterator");
                    return value_of_bytes(
                        it->m.typ->elem, it->it.value,
                        it->m.flag & kRO ? std::uint64_t{kStickyRO} : std::uint64_t{0});
                })
        .method("Reset", [](MapIterH* it, Value v) {
            // The kind is checked before anything is cleared, so a wrong argument leaves the
            // iterator as it was. An invalid Value is allowed and detaches the iterator from its
            // map; the following Next then panics.
            if (v.valid()) must_be(v, Kind::Map, "reflect.MapIter.Reset");
            // Clears position and flags together, and has to come before m is set or it would wipe
            // the new map. The argument is a copy, so passing the iterator's own map is fine.
            std::memset(static_cast<void*>(it), 0, sizeof(MapIterH));
            it->m = v;
        });
}

}  // namespace goi::stdlib::reflect
