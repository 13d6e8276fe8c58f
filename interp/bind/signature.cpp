// Signature tokens through the compiler's table.
#include "interp/bind/signature.h"

#include <mutex>
#include <unordered_map>

#include "interp/bind/importer.h"
#include "interp/bind/rtype.h"
#include "interp/compile/rtype.h"

namespace goi::bind {

namespace {

// Method tables are not wanted here: only tokens.
class NoMethods : public compile::MethodSource {
public:
    const vm::Function* method_entry(const types::Type*, const types::Selection&) override { return nullptr; }
};

struct Scratch {
    types::TypeContext ctx;
    HostImporter importer{nullptr};
    NoMethods methods;
    compile::TypeDescriptors descriptors{ctx, methods};
};

}  // namespace

const go::Type* signature_token(const TypeDesc* sig) {
    // The descriptors' lock: realising a host type makes its descriptor,
    // whose method table asks for tokens again.
    std::lock_guard lock(descriptor_mutex());
    static auto* cache = new std::unordered_map<const TypeDesc*, const go::Type*>();
    if (auto it = cache->find(sig); it != cache->end()) return it->second;
    static Scratch* scratch = nullptr;
    if (!scratch) {
        // Attaching the predeclared descriptors asks for tokens itself
        // (error's Error method), so the context is published first.
        scratch = new Scratch();
        attach_predeclared(scratch->ctx);
        if (auto it = cache->find(sig); it != cache->end()) return it->second;
    }
    const go::Type* token = scratch->descriptors.token(scratch->importer.realise(scratch->ctx, sig));
    cache->emplace(sig, token);
    return token;
}

bool has_signature(const go::Method* m, const TypeDesc* sig) { return m && m->func == signature_token(sig); }

}  // namespace goi::bind
