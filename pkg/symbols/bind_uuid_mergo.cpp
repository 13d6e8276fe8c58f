// The UUID and struct-merging packages as scripts see them. Each binding
// line adapts a core function to Go's spellings: texts as go::String,
// failures as Go error values (errors.New with the core's text).
#include <tuple>
#include <vector>

#include "interp/bind/package.h"
#include "interp/stdlib/errors/errors.h"
#include "pkg/symbols/bind.h"
#include "pkg/symbols/mergo.h"
#include "pkg/symbols/uuid.h"

namespace corvane::symbols {

namespace bind = goi::bind;

namespace {

// An ok status becomes a default-constructed Error, which scripts see as nil. A failed one keeps
// nothing but its message text, so any other detail in the status is lost here.
bind::Error to_error(const goi::Status& st) {
    if (st.ok()) return {};
    return goi::stdlib::errors::make(st.error().message());
}

}  // namespace

void bind_uuid(bind::SymbolTable& t) {
    using uuid::UUID;
    using Bytes = uuid::Bytes;
    bind::Package p(t, kUuidKey);
    const bind::TypeDesc* byte = bind::basic(go::Kind::Uint8);
    p.handle<uuid::UuidVersion>("Version", byte).method("String", [](uuid::UuidVersion* v) {
        return v->String();
    });
    p.handle<uuid::UuidVariant>("Variant", byte).method("String", [](uuid::UuidVariant* v) {
        return v->String();
    });
    // The descriptor states the layout as sixteen Uint8 elements, so it has to change together
    // with the core's UUID type.
    p.handle<UUID>("UUID", bind::array_of(byte, 16))
        .method("String", [](UUID* u) { return u->String(); })
        .method("URN", [](UUID* u) { return u->URN(); })
        .method("Version", [](UUID* u) { return u->Version(); })
        .method("Variant", [](UUID* u) { return u->Variant(); })
        .method("MarshalText",
                [](UUID* u) {
                    // The core's pair of value and status becomes Go's two results. The bytes are
                    // handed on even when the status failed, so a script has to look at the error
                    // first.
                    auto [b, st] = u->MarshalText();
                    return std::make_tuple(b, to_error(st));
                })
        .method("UnmarshalText", [](UUID* u, Bytes b) { return to_error(u->UnmarshalText(b)); })
        .method("MarshalBinary",
                [](UUID* u) {
                    auto [b, st] = u->MarshalBinary();
                    return std::make_tuple(b, to_error(st));
                })
        .method("UnmarshalBinary",
                [](UUID* u, Bytes b) { return to_error(u->UnmarshalBinary(b)); });
    p.func("New", [] { return uuid::New(); });
    p.func("NewString", [] { return uuid::NewString(); });
}

void bind_mergo(bind::SymbolTable& t) {
    using mergo::Config;
    bind::Package p(t, kMergoKey);
    // Scripts can write their own merge options as functions that take a Config pointer and set
    // these fields.
    p.handle<Config>("Config")
        .field("Transformers", &Config::Transformers)
        .field("Overwrite", &Config::Overwrite)
        .field("ShouldNotDereference", &Config::ShouldNotDereference)
        .field("AppendSlice", &Config::AppendSlice)
        .field("TypeCheck", &Config::TypeCheck);
    // This has the same shape as the elements of Merge's opts, a void function of Config*, so a
    // script can pass it to Merge by name.
    p.func("WithOverride", [](Config* c) { mergo::WithOverride(c); });
    p.func("WithoutDereference", [](Config* c) { mergo::WithoutDereference(c); });
    p.variadic("Merge",
               [](go::Interface dst, go::Interface src, go::Slice<bind::Func<void(Config*)>> opts) {
                   // Script options are func values; each runs on the calling goroutine.
                   std::vector<mergo::Option> refs;
                   // Reserving the full count up front means the loop below never reallocates;
                   // with no options the vector stays empty.
                   refs.reserve(static_cast<std::size_t>(opts.len));
                   for (go::Int i = 0; i < opts.len; ++i) refs.emplace_back(opts.ptr[i]);
                   // The span only borrows refs, which is destroyed when this lambda returns, so
                   // Merge must not hold on to it after the call.
                   return to_error(mergo::Merge(
                       dst, src, std::span<const mergo::Option>(refs.data(), refs.size())));
               });
}

}  // namespace corvane::symbols
