// Registration of the block functions behind the Go-source hash packages:
// "crypto/internal/blocks/blocks" (MD5, SHA-1, SHA-256, SHA-512) and
// "hash/crc32/internal/slicing/slicing" (CRC-32). Both paths have an
// internal element, so only crypto/... and hash/crc32/... may import them.
#pragma once

#include "interp/bind/symbol_table.h"

namespace goi::stdlib {

void bind_hash_blocks(bind::SymbolTable& t);

}  // namespace goi::stdlib
