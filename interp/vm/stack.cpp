// Growth of the goroutine's slot and frame arrays.
#include "interp/vm/stack.h"

#include <algorithm>
#include <cstring>

#include "interp/runtime/heap.h"

namespace goi::vm {

namespace {

// Creates a goroutine's stack, grows its slot and frame arrays, and formats its traceback. The
// arrays grow separately but share the byte budget m_limit, so each ensure function counts what
// the other array already takes. Growth replaces the array, so a pointer or Frame reference
// obtained earlier still refers to the old copy and must be fetched again.
const std::atomic<bool> kNeverCancelled{false};

constexpr std::uint32_t kInitialSlots = 64;
constexpr std::uint32_t kInitialFrames = 8;

}  // namespace

Stack* Stack::create() {
    auto* s = new (go::alloc(sizeof(Stack))) Stack();
    s->m_cancel = &kNeverCancelled;
    s->m_slots = static_cast<Word*>(go::alloc(kInitialSlots * sizeof(Word)));
    s->m_slot_cap = kInitialSlots;
    s->m_frames = static_cast<Frame*>(go::alloc(kInitialFrames * sizeof(Frame)));
    s->m_frame_cap = kInitialFrames;
    return s;
}

void Stack::set_cancel_flag(const std::atomic<bool>* f) { m_cancel = f ? f : &kNeverCancelled; }

std::string Stack::traceback() const {
    std::string out;
    // Counts down from the top frame, so the innermost call comes first; a depth of 0 gives an
    // empty string.
    for (std::uint32_t i = m_depth; i-- > 0;) {
        const Frame& f = m_frames[i];
        out += f.fn->name;
        out += "(...)\n\t";
        out += f.fn->file;
        std::uint32_t pc = 0;
        if (f.fn->kind == FunctionKind::Bytecode && f.pc && f.fn->code) {
            pc = static_cast<std::uint32_t>(f.pc - f.fn->code);
            // Outer frames hold their return point: the call is just before.
            if (i + 1 < m_depth && pc > 0) --pc;
        }
        out += ':';
        out += std::to_string(f.fn->line_of(pc));
        out += '\n';
    }
    return out;
}

bool Stack::ensure_slots(std::uint64_t n) {
    if (n <= m_slot_cap) return true;
    std::uint64_t frames = std::uint64_t{m_frame_cap} * sizeof(Frame);
    if (n * sizeof(Word) + frames > m_limit) return false;
    // Doubling keeps repeated growth cheap: a request for 65 slots with 64 present gives 128. The
    // clamp below cannot fall under n, nor its subtraction wrap, because the limit check has
    // already passed.
    std::uint64_t cap = std::max<std::uint64_t>(n, m_slot_cap * 2ull);
    cap = std::min<std::uint64_t>(cap, (m_limit - frames) / sizeof(Word));
    // Readers of the old array (a host function's argument pointer) still see
    // valid memory; the collector frees it once nothing points there.
    auto* p = static_cast<Word*>(go::alloc(cap * sizeof(Word)));
    // Copies the full old capacity, since slots above the top frame's base are not tracked
    // individually.
    std::memcpy(p, m_slots, m_slot_cap * sizeof(Word));
    m_slots = p;
    m_slot_cap = static_cast<std::uint32_t>(cap);
    return true;
}

bool Stack::ensure_frames(std::uint64_t n) {
    if (n <= m_frame_cap) return true;
    std::uint64_t slots = std::uint64_t{m_slot_cap} * sizeof(Word);
    if (n * sizeof(Frame) + slots > m_limit) return false;
    std::uint64_t cap = std::max<std::uint64_t>(n, m_frame_cap * 2ull);
    cap = std::min<std::uint64_t>(cap, (m_limit - slots) / sizeof(Frame));
    auto* p = static_cast<Frame*>(go::alloc(cap * sizeof(Frame)));
    // Only the m_depth frames in use are copied; records above them are dead.
    std::memcpy(p, m_frames, m_depth * sizeof(Frame));
    m_frames = p;
    m_frame_cap = static_cast<std::uint32_t>(cap);
    return true;
}

}  // namespace goi::vm
