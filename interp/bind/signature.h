// Signature tokens: the descriptors that method tables and interface
// method sets use for a method's signature. The runtime matches a type's
// methods to an interface's by name and by pointer equality of these, so
// host types must use the very tokens the compiler uses for script types:
// they come from the compiler's process-wide token table
// (compile::TypeDescriptors::token), fed with the signature realised in a
// private type context of this layer. Defined types appear in a token's key
// by their descriptor, and host types have one descriptor per process, so
// the keys agree with those of any interpreter's context.
//
// Thread safety: all functions may be called from any thread.
#pragma once

#include "interp/bind/type_desc.h"
#include "interp/runtime/type.h"

namespace goi::bind {

// The token of a func description.
const go::Type* signature_token(const TypeDesc* sig);

// Whether a method (of a method table) has the signature sig.
bool has_signature(const go::Method* m, const TypeDesc* sig);

}  // namespace goi::bind
