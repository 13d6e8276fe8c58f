// Wrapper records: their layout and the host methods that forward to the
// W fields.
#include "interp/bind/wrapper.h"

#include <cstring>

#include "interp/bind/rtype.h"
#include "interp/vm/call.h"

namespace goi::bind {

namespace {

// What one forwarding method needs: where its func field lies and how many
// argument and result words the call moves.
struct Forward {
    std::size_t offset;
    std::uint32_t nargs;
    std::uint32_t nresults;
};

// Counts VM words with each value rounded up on its own, as slots are laid out: a string and a
// bool take 2 + 1 = 3.
std::uint32_t words(const std::vector<const TypeDesc*>& ts) {
    std::uint32_t n = 0;
    for (const TypeDesc* t : ts) n += static_cast<std::uint32_t>((t->size() + 7) / 8);
    return n;
}

// Shared body of the wrapper methods. The host_data of the called function tells which field to
// load, so one C++ function serves each method and signature.
void forward(vm::HostCall& call) {
    const auto* f = static_cast<const Forward*>(call.fn->host_data);
    Word* a = call.args();
    auto* self = reinterpret_cast<const unsigned char*>(a[0]);
    if (!self) go::raise(go::ErrorCode::NilDereference);
    const vm::Closure* target;
    std::memcpy(&target, self + f->offset, sizeof target);
    // An unfilled W field panics like Go's call of a nil func.
    if (!target) go::raise(go::ErrorCode::NilDereference);
    // Copies on the C++ stack (scanned by the collector): the nested call
    // may move the VM stack under the slots.
    constexpr std::uint32_t kInline = 32;
    Word inline_args[kInline], inline_res[kInline];
    // Up to 32 words stay in the local buffers; a longer list gets a heap block of 8 bytes a word.
    Word* args = f->nargs <= kInline ? inline_args : static_cast<Word*>(go::alloc(8 * f->nargs));
    Word* res = f->nresults <= kInline ? inline_res : static_cast<Word*>(go::alloc(8 * f->nresults));
    // Word 0 is the record pointer, which the field's func does not take.
    if (f->nargs) std::memcpy(args, a + 1, 8 * f->nargs);
    CallingStack scope(call.stack);
    // On a panic or other exit there are no results to copy, so the result slots stay untouched.
    if (vm::call_function(*call.stack, target, args, f->nargs, res, f->nresults) != vm::Exit::Returned) return;
    // results() is asked for after the nested call, because a pointer taken earlier, like a, may
    // refer to the old stack.
    if (f->nresults) std::memcpy(call.results(), res, 8 * f->nresults);
}

}  // namespace

std::string wrapper_name(std::string_view path, std::string_view name) {
    std::string s = "_";
    for (char c : path) s += (c == '/' || c == '.' || c == '-') ? '_' : c;
    return s + "_" + std::string(name);
}

const TypeDesc* add_wrapper(Package& p, const TypeDesc* iface) {
    const TypeDesc* u = iface->kind == TypeDesc::Kind::Named ? iface->underlying : iface;
    TypeDesc* d = declare_named(p.path(), p.name(), wrapper_name(p.path(), iface->name));
    std::vector<FieldDesc> fields;
    FieldDesc ivalue;
    ivalue.name = "IValue";
    ivalue.type = any_desc();
    fields.push_back(ivalue);
    // IValue fills bytes 0 to 15, so the first func field lies at 16, the next at 24.
    std::size_t at = 16;
    for (const MethodDesc& m : u->methods) {
        // A skipped method gets neither a field nor a method, and at does not advance, so no gap
        // is left.
        if (m.name.empty() || !(m.name[0] >= 'A' && m.name[0] <= 'Z')) continue;
        FieldDesc f;
        f.name = "W" + m.name;
        f.type = m.signature;
        f.offset = at;
        fields.push_back(f);
        auto* fw = static_cast<Forward*>(go::alloc(sizeof(Forward)));
        *fw = Forward{at, words(m.signature->params), words(m.signature->results)};
        MethodDesc wm;
        wm.name = m.name;
        wm.signature = m.signature;
        wm.pointer_receiver = true;
        // One argument word more than the signature has, for the receiver that forward strips off.
        vm::Function* fn = vm::new_host_function((p.name() + ".(*" + d->name + ")." + m.name).c_str(), &forward,
                                                 1 + fw->nargs, fw->nresults, fw);
        keep_alive(fn);
        wm.fn = fn;
        d->methods.push_back(wm);
        at += 8;
    }
    d->underlying = struct_of(std::move(fields));
    // Registered under the short name, while the description itself carries the long one with the
    // path.
    p.type_symbol("_" + iface->name, d);
    return d;
}

}  // namespace goi::bind
