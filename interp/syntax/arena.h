// Arena: the bump allocator that owns a parsed syntax tree.
//
// Every node, list and copied string of a File lives in the Arena passed to
// the parser and dies with it; nodes are never freed one by one, so all AST
// types are trivially destructible. The arena holds no garbage-collected
// pointers. Not thread-safe: one arena per parsing thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace goi::syntax {

class Arena {
public:
    Arena() = default;
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Raw storage of n bytes aligned to align (at most alignof(max_align_t)).
    void* allocate(size_t n, size_t align) {
        uintptr_t p = (reinterpret_cast<uintptr_t>(m_next) + align - 1) & ~(uintptr_t)(align - 1);
        if (p + n > reinterpret_cast<uintptr_t>(m_end)) return allocate_slow(n, align);
        m_next = reinterpret_cast<char*>(p + n);
        return reinterpret_cast<void*>(p);
    }

    // A new T constructed from args; T must be trivially destructible.
    template <typename T, typename... Args>
    T* make(Args&&... args) {
        static_assert(std::is_trivially_destructible_v<T>);
        return new (allocate(sizeof(T), alignof(T))) T(std::forward<Args>(args)...);
    }

    // A copy of s that lives as long as the arena.
    std::string_view copy(std::string_view s) {
        if (s.empty()) return {};
        char* p = static_cast<char*>(allocate(s.size(), 1));
        std::memcpy(p, s.data(), s.size());
        return {p, s.size()};
    }

    // Bytes handed out so far (for measurements).
    size_t bytes_used() const { return m_used + (m_next - m_chunk_start); }

private:
    void* allocate_slow(size_t n, size_t align) {
        m_used += m_next - m_chunk_start;
        size_t size = n + align > kChunk ? n + align : kChunk;
        m_chunks.emplace_back(new char[size]);
        m_chunk_start = m_next = m_chunks.back().get();
        m_end = m_next + size;
        return allocate(n, align);
    }

    static constexpr size_t kChunk = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_chunk_start = nullptr;  // start of the current chunk
    char* m_next = nullptr;         // first free byte of the current chunk
    char* m_end = nullptr;          // end of the current chunk
    size_t m_used = 0;              // bytes used in earlier chunks
};

// An immutable array in an arena: what AST nodes use for their lists.
template <typename T>
struct List {
    T* items = nullptr;
    uint32_t count = 0;

    uint32_t size() const { return count; }
    bool empty() const { return count == 0; }
    T& operator[](size_t i) const { return items[i]; }
    T* begin() const { return items; }
    T* end() const { return items + count; }
    T& back() const { return items[count - 1]; }

    // Copies v into arena a.
    static List copy(Arena& a, const std::vector<T>& v) {
        List l;
        if (v.empty()) return l;
        l.items = static_cast<T*>(a.allocate(sizeof(T) * v.size(), alignof(T)));
        std::memcpy(static_cast<void*>(l.items), v.data(), sizeof(T) * v.size());
        l.count = static_cast<uint32_t>(v.size());
        return l;
    }
};

}  // namespace goi::syntax
