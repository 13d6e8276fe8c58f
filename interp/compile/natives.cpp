// The CallNative helpers: thin adapters from slot layouts to the runtime's
// slices, maps and strings (natives.h gives each layout).
#include "interp/compile/natives.h"

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "interp/runtime/errors.h"
#include "interp/runtime/heap.h"
#include "interp/runtime/map.h"
#include "interp/runtime/slice.h"
#include "interp/runtime/strings.h"
#include "interp/vm/slot_value.h"

namespace goi::compile {

namespace {

// Guards the map only. current_streams returns the pointer after unlocking, so a registered
// Streams must outlive any write still using it.
std::mutex g_streams_mu;
std::unordered_map<const go::Scheduler*, Streams*>& streams_map() {
    // Allocated once and not deleted, so the map stays usable while other static objects are being
    // destroyed.
    static auto* m = new std::unordered_map<const go::Scheduler*, Streams*>();
    return *m;
}

void write_fd(int fd, std::string_view s) {
    while (!s.empty()) {
        ssize_t n = ::write(fd, s.data(), s.size());
        // write may accept only part of the text, so the loop goes on with what is left. A result
        // of 0 or less drops the rest silently.
        if (n <= 0) return;
        s.remove_prefix(static_cast<std::size_t>(n));
    }
}

go::AnySlice slice_at(const Word* a) {
    go::AnySlice s;
    s.ptr = reinterpret_cast<void*>(a[0]);
    s.len = static_cast<std::int64_t>(a[1]);
    s.cap = static_cast<std::int64_t>(a[2]);
    return s;
}
// Results start at a[0], over the arguments, so a native must have read its inputs before calling
// this.
void put_slice(Word* a, go::AnySlice s) {
    a[0] = reinterpret_cast<Word>(s.ptr);
    a[1] = static_cast<Word>(s.len);
    a[2] = static_cast<Word>(s.cap);
}
go::String str_at(const Word* a) {
    return {reinterpret_cast<const std::uint8_t*>(a[0]), static_cast<std::int64_t>(a[1])};
}
void put_str(Word* a, go::String s) {
    a[0] = reinterpret_cast<Word>(s.ptr);
    a[1] = static_cast<Word>(s.len);
}
const go::Type* type_at(Word w) { return reinterpret_cast<const go::Type*>(w); }
std::uint32_t words_of(const go::Type* t) { return vm::slot_words(t); }

}  // namespace

void register_streams(const go::Scheduler* s, Streams* streams) {
    std::lock_guard<std::mutex> lock(g_streams_mu);
    // A null streams removes the scheduler's entry, after which its output goes to the process's
    // own descriptors.
    if (streams) streams_map()[s] = streams;
    else streams_map().erase(s);
}

Streams* current_streams() {
    go::Goroutine* g = go::current_goroutine();
    // Outside a goroutine, or on one with no scheduler, there is nothing to look up; null makes
    // the writers fall back to descriptors 1 and 2.
    if (!g || !g->sched) return nullptr;
    std::lock_guard<std::mutex> lock(g_streams_mu);
    auto it = streams_map().find(g->sched);
    return it == streams_map().end() ? nullptr : it->second;
}

void write_stdout(std::string_view s) {
    if (Streams* st = current_streams()) st->write_out(s);
    else write_fd(1, s);
}
void write_stderr(std::string_view s) {
    if (Streams* st = current_streams()) st->write_err(s);
    else write_fd(2, s);
}

namespace native {

void to_slots(const go::Type* t, const void* src, Word* dst) { vm::load_value(t, src, dst); }

void make_slice(vm::Stack&, Word* a) {
    auto s = go::make_slice(type_at(a[0]), static_cast<std::int64_t>(a[1]), static_cast<std::int64_t>(a[2]));
    put_slice(a, s);
}

// The length of s after appending n elements must fit an int (slices of
// zero-size elements get that far without running out of memory).
static void check_append_len(const go::AnySlice& s, std::int64_t n) {
    // Subtracting avoids the overflow that s.len + n could cause. With s.len = INT64_MAX - 1, n =
    // 1 passes and n = 2 raises.
    if (n > 0 && s.len > INT64_MAX - n) go::raise(go::ErrorCode::GrowSliceLen);
}

// Takes the element type in a[0], the slice in a[1..3], the count in a[4] and the values from
// a[5]. go::append_slice reads packed elements, so values whose slots are not already packed go
// through a buffer first.
void append_values(vm::Stack&, Word* a) {
    const go::Type* et = type_at(a[0]);
    go::AnySlice s = slice_at(a + 1);
    auto n = static_cast<std::int64_t>(a[4]);
    check_append_len(s, n);
    std::uint32_t ew = words_of(et);
    const Word* src = a + 5;
    if (vm::in_memory(et)) {
        // Each element slot holds the address of its value.
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(n) * et->size);
        for (std::int64_t i = 0; i < n; ++i)
            std::memcpy(buf.data() + i * et->size, reinterpret_cast<const void*>(src[i]), et->size);
        s = go::append_slice(et, s, buf.data(), n);
    } else if (et->size == ew * 8u || n <= 1) {
        // The slots already form a packed image when the element fills whole words, such as 24
        // bytes in 3 slots. A single element needs no packing either, as its bytes start at its
        // first slot.
        s = go::append_slice(et, s, src, n);
    } else {
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(n) * et->size);
        // Drops the padding between narrow elements: three int32 values take 24 bytes of slots but
        // 12 in buf. Copying the first et->size bytes of a slot gets the value because the low
        // bytes come first on a little-endian machine.
        for (std::int64_t i = 0; i < n; ++i) std::memcpy(buf.data() + i * et->size, src + i * ew, et->size);
        s = go::append_slice(et, s, buf.data(), n);
    }
    put_slice(a, s);
}

void append_slice(vm::Stack&, Word* a) {
    go::AnySlice src = slice_at(a + 4);
    go::AnySlice dst = slice_at(a + 1);
    check_append_len(dst, src.len);
    put_slice(a, go::append_slice(type_at(a[0]), dst, src.ptr, src.len));
}

void append_string(vm::Stack&, Word* a) {
    go::String src = str_at(a + 4);
    go::AnySlice dst = slice_at(a + 1);
    check_append_len(dst, static_cast<std::int64_t>(src.len));
    put_slice(a, go::append_slice(type_at(a[0]), dst, src.ptr, src.len));
}

void copy_slice(vm::Stack&, Word* a) {
    go::AnySlice src = slice_at(a + 4);
    // The type in a[0] is read before the copied count replaces it.
    a[0] = static_cast<Word>(go::copy_slice(type_at(a[0]), slice_at(a + 1), src.ptr, src.len));
}

void copy_string(vm::Stack&, Word* a) {
    go::String src = str_at(a + 4);
    a[0] = static_cast<Word>(go::copy_slice(type_at(a[0]), slice_at(a + 1), src.ptr, src.len));
}

void box_from_memory(vm::Stack&, Word* a) {
    const go::Type* t = type_at(a[0]);
    const void* src = reinterpret_cast<const void*>(a[1]);
    if (!src) go::raise(go::ErrorCode::NilDereference);
    // A zero-size value still asks for one byte, though the memcpy then copies none. The box is a
    // separate copy, so later writes to the source do not show in it.
    void* p = go::alloc(t->size ? t->size : 1);
    std::memcpy(p, src, t->size);
    a[0] = reinterpret_cast<Word>(p);
}

void slice_to_array_ptr(vm::Stack&, Word* a) {
    auto want = static_cast<std::int64_t>(a[0]);
    go::AnySlice s = slice_at(a + 1);
    // The length decides, not the capacity: want = 4 raises for a slice of length 3 even if its
    // capacity is 8.
    if (s.len < want) go::raise(go::ErrorCode::ConvertSliceToArrayPointer, {s.len, want});
    a[0] = reinterpret_cast<Word>(s.ptr);
}

void slice_to_array(vm::Stack&, Word* a) {
    auto want = static_cast<std::int64_t>(a[0]);
    go::AnySlice s = slice_at(a + 1);
    if (s.len < want) go::raise(go::ErrorCode::ConvertSliceToArray, {s.len, want});
    // This is the address of the slice's own storage, not a copy; until the elements are copied
    // out, writes through the slice show in them.
    a[0] = reinterpret_cast<Word>(s.ptr);
}

void make_map(vm::Stack&, Word* a) {
    a[0] = reinterpret_cast<Word>(go::make_map(type_at(a[0]), static_cast<std::int64_t>(a[1])));
}

void map_index(vm::Stack&, Word* a) {
    const go::Type* mt = type_at(a[0]);
    auto m = reinterpret_cast<go::Map>(a[1]);
    // The lookup must finish before anything is stored, since the value and the flag are written
    // from a[0] and can cover the key at a + 2.
    const void* v = go::map_lookup(m, vm::value_addr(mt->key, a + 2));
    std::uint32_t vw = words_of(mt->elem);
    if (v) {
        vm::load_value(mt->elem, v, a);
        // The presence flag follows the value directly, so its slot depends on the element type:
        // a[2] for a two-slot value, a[0] for one that takes no slots.
        a[vw] = 1;
    } else {
        vm::zero_value(mt->elem, a);
        a[vw] = 0;
    }
}

void map_assign(vm::Stack&, Word* a) {
    auto m = reinterpret_cast<go::Map>(a[1]);
    // Only the address from go::map_assign is returned; the value itself is not stored here.
    a[0] = reinterpret_cast<Word>(go::map_assign(m, vm::value_addr(type_at(a[0])->key, a + 2)));
}

void map_delete(vm::Stack&, Word* a) {
    go::map_delete(reinterpret_cast<go::Map>(a[1]), vm::value_addr(type_at(a[0])->key, a + 2));
}

void map_len(vm::Stack&, Word* a) { a[0] = static_cast<Word>(go::map_len(reinterpret_cast<go::Map>(a[0]))); }

void map_clear(vm::Stack&, Word* a) { go::map_clear(reinterpret_cast<go::Map>(a[0])); }

// The iterator lives as raw words in a[0..5] between calls. A different size would run into the
// flag at a[6] or leave a gap before it.
static_assert(sizeof(go::MapIter) == 6 * sizeof(Word));

void map_iter_init(vm::Stack&, Word* a) {
    go::MapIter it;
    go::map_iter_init(&it, reinterpret_cast<go::Map>(a[0]));
    std::memcpy(a, &it, sizeof it);
}

void map_iter_next(vm::Stack&, Word* a) {
    go::MapIter it;
    std::memcpy(static_cast<void*>(&it), a, sizeof it);
    bool ok = go::map_iter_next(&it);
    // The advanced state is saved before the end test, so the frame also holds the final state. At
    // the end the key and value slots are left untouched.
    std::memcpy(a, &it, sizeof it);
    a[6] = ok;
    if (!ok) return;
    const go::Type* mt = go::map_type(it.map);
    to_slots(mt->key, it.key, a + 7);
    // The value starts right after the key: with a two-slot key it goes to a + 9.
    to_slots(mt->elem, it.value, a + 7 + words_of(mt->key));
}

void str_from_rune(vm::Stack&, Word* a) { put_str(a, go::rune_to_string(static_cast<std::int64_t>(a[0]))); }

void str_from_bytes(vm::Stack&, Word* a) {
    put_str(a, go::bytes_to_string(reinterpret_cast<const std::uint8_t*>(a[0]), static_cast<std::int64_t>(a[1])));
}

void bytes_from_str(vm::Stack&, Word* a) {
    auto s = go::string_to_bytes(str_at(a));
    a[0] = reinterpret_cast<Word>(s.ptr);
    a[1] = static_cast<Word>(s.len);
    a[2] = static_cast<Word>(s.cap);
}

void runes_from_str(vm::Stack&, Word* a) {
    auto s = go::string_to_runes(str_at(a));
    a[0] = reinterpret_cast<Word>(s.ptr);
    a[1] = static_cast<Word>(s.len);
    a[2] = static_cast<Word>(s.cap);
}

void str_from_runes(vm::Stack&, Word* a) {
    put_str(a, go::runes_to_string(reinterpret_cast<const std::int32_t*>(a[0]), static_cast<std::int64_t>(a[1])));
}

void str_decode(vm::Stack&, Word* a) {
    go::String s = str_at(a);
    auto i = static_cast<std::int64_t>(a[2]);
    // The caller must pass an index inside the string, as the byte is read without a bounds check.
    // a[0..2] stay unchanged, so a loop can feed a[4] back as the next index.
    std::uint8_t c = s.ptr[i];
    if (c < 0x80) {
        a[3] = c;
        a[4] = static_cast<Word>(i + 1);
        return;
    }
    go::DecodedRune r = go::decode_rune(s.ptr + i, s.len - i);
    a[3] = static_cast<Word>(static_cast<std::int64_t>(r.rune));
    // Advancing by at least one byte keeps a loop over the string moving even if the decoder
    // reports size 0.
    a[4] = static_cast<Word>(i + (r.size > 0 ? r.size : 1));
}

namespace {
double f64(Word w) { return std::bit_cast<double>(w); }
float f32(Word w) { return std::bit_cast<float>(static_cast<std::uint32_t>(w)); }
template <typename F>
F go_min(F x, F y) {
    // NaN has to be tested first: comparisons with it are false, so the last line would return x
    // when only y is NaN.
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<F>::quiet_NaN();
    // The two zeros compare equal, so the sign bit decides: the minimum of +0 and -0 is -0.
    if (x == 0 && y == 0) return std::signbit(x) ? x : y;
    return y < x ? y : x;
}
template <typename F>
F go_max(F x, F y) {
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<F>::quiet_NaN();
    // The reverse of go_min: between +0 and -0 the maximum is +0.
    if (x == 0 && y == 0) return std::signbit(x) ? y : x;
    return y > x ? y : x;
}
}  // namespace

void min_f64(vm::Stack&, Word* a) { a[0] = std::bit_cast<Word>(go_min(f64(a[0]), f64(a[1]))); }
void max_f64(vm::Stack&, Word* a) { a[0] = std::bit_cast<Word>(go_max(f64(a[0]), f64(a[1]))); }
// Going through uint32_t leaves the upper half of the slot zero.
void min_f32(vm::Stack&, Word* a) { a[0] = std::bit_cast<std::uint32_t>(go_min(f32(a[0]), f32(a[1]))); }
void max_f32(vm::Stack&, Word* a) { a[0] = std::bit_cast<std::uint32_t>(go_max(f32(a[0]), f32(a[1]))); }

void clear_slice(vm::Stack&, Word* a) {
    const go::Type* et = type_at(a[0]);
    go::AnySlice s = slice_at(a + 1);
    // Clears up to the length, not the capacity. The test also keeps a null pointer of an empty
    // slice away from memset.
    if (s.len > 0) std::memset(s.ptr, 0, static_cast<std::size_t>(s.len) * et->size);
}

}  // namespace native

// Finite values give 14 characters: sign, digit, point, six digits, e, exponent sign and three
// exponent digits. 1.5 becomes +1.500000e+000.
std::string print_float_text(double v) {
    if (v != v) return "NaN";
    // Doubling leaves only infinities and zeros unchanged, hence the separate test for zero.
    if (v + v == v && v != 0) return v < 0 ? "-Inf" : "+Inf";
    constexpr int n = 7;
    char buf[n + 7];
    buf[0] = '+';
    int e = 0;
    if (v == 0) {
        if (std::signbit(v)) buf[0] = '-';
    } else {
        if (v < 0) {
            v = -v;
            buf[0] = '-';
        }
        // These two loops bring v into [1, 10) and count the decimal exponent: 1234 becomes 1.234
        // with e = 3.
        while (v >= 10) {
            ++e;
            v /= 10;
        }
        while (v < 1) {
            --e;
            v *= 10;
        }
        // h ends as 5e-7, half a unit of the last printed digit, so the truncation below rounds.
        // 9.9999999 grows past 10 and has to be scaled again, to about 1.0 with e one higher.
        double h = 5.0;
        for (int i = 0; i < n; ++i) h /= 10;
        v += h;
        if (v >= 10) {
            ++e;
            v /= 10;
        }
    }
    for (int i = 0; i < n; ++i) {
        int s = static_cast<int>(v);
        // Digits go in from buf[2], one place too far right, so that the first can then move to
        // buf[1] and leave its place to the point.
        buf[i + 2] = static_cast<char>(s + '0');
        v -= s;
        v *= 10;
    }
    buf[1] = buf[2];
    buf[2] = '.';
    buf[n + 2] = 'e';
    buf[n + 3] = '+';
    if (e < 0) {
        e = -e;
        buf[n + 3] = '-';
    }
    // Three digits are enough, since a double's decimal exponent stays between -324 and 308.
    buf[n + 4] = static_cast<char>(e / 100 + '0');
    buf[n + 5] = static_cast<char>((e / 10) % 10 + '0');
    buf[n + 6] = static_cast<char>(e % 10 + '0');
    return std::string(buf, sizeof buf);
}

namespace native {

namespace {
std::string hex(std::uint64_t v) {
    char b[32];
    std::snprintf(b, sizeof b, "0x%llx", static_cast<unsigned long long>(v));
    return b;
}
}  // namespace

void print_int(vm::Stack&, Word* a) { write_stderr(std::to_string(static_cast<std::int64_t>(a[0]))); }
void print_uint(vm::Stack&, Word* a) { write_stderr(std::to_string(static_cast<std::uint64_t>(a[0]))); }
void print_float(vm::Stack&, Word* a) { write_stderr(print_float_text(f64(a[0]))); }
void print_float32(vm::Stack&, Word* a) { write_stderr(print_float_text(f32(a[0]))); }
void print_complex(vm::Stack&, Word* a) {
    // Finite parts carry their own sign, so no plus is needed between them:
    // (+1.000000e+000+2.000000e+000i).
    write_stderr("(" + print_float_text(f64(a[0])) + print_float_text(f64(a[1])) + "i)");
}
void print_complex64(vm::Stack&, Word* a) {
    // Both halves share one slot, the real part in the low 32 bits and the imaginary part in the
    // high 32.
    write_stderr("(" + print_float_text(f32(a[0])) + print_float_text(f32(a[0] >> 32)) + "i)");
}
void print_bool(vm::Stack&, Word* a) { write_stderr(a[0] ? "true" : "false"); }
void print_string(vm::Stack&, Word* a) { write_stderr(str_at(a).view()); }
void print_pointer(vm::Stack&, Word* a) { write_stderr(hex(a[0])); }
void print_iface(vm::Stack&, Word* a) { write_stderr("(" + hex(a[0]) + "," + hex(a[1]) + ")"); }
void print_slice(vm::Stack&, Word* a) {
    // Prints length/capacity, then the data pointer: a slice of length 3 and capacity 4 starts
    // with [3/4]0x.
    write_stderr("[" + std::to_string(static_cast<std::int64_t>(a[1])) + "/" +
                 std::to_string(static_cast<std::int64_t>(a[2])) + "]" + hex(a[0]));
}
void print_space(vm::Stack&, Word*) { write_stderr(" "); }
void print_nl(vm::Stack&, Word*) { write_stderr("\n"); }

}  // namespace native

}  // namespace goi::compile
