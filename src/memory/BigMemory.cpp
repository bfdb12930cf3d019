// Large allocations straight from the system, asking for huge pages where the system offers
// them: filling a long song's lists with small pages costs a page fault every 4 KB.
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "memory/BigMemory.h"
#include "platform/Sanitizer.h"

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// The address sanitizer sees only what the ordinary allocator gives: large lists come from it
// too, so that a use after they are freed is found.
constexpr bool kSanitized = Sanitizer::kAddress;

bool IsLarge(size_t bytes) {
    return bytes >= kHugePage;
}

// Whole huge pages: a list's last part would otherwise be left to small pages.
size_t PageRounded(size_t bytes) {
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

}  // namespace

namespace BigMemory {

void* Allocate(size_t bytes, bool populate) {
    if (bytes == 0) bytes = 1;
    if (!IsLarge(bytes) || kSanitized) {
        void* p = std::malloc(bytes);
        if (!p) throw std::bad_alloc();
        return p;
    }
    // Mapped on a huge-page boundary, so that the whole range can be backed by huge pages.
    const size_t size = PageRounded(bytes);
    const size_t mapped = size + kHugePage;
    void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    char* start = static_cast<char*>(raw);
    char* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) &
                                            ~(uintptr_t(kHugePage) - 1));
    if (aligned > start) ::munmap(start, static_cast<size_t>(aligned - start));
    const size_t tail = mapped - static_cast<size_t>(aligned - start) - size;
    if (tail > 0) ::munmap(aligned + size, tail);
#ifdef MADV_HUGEPAGE
    ::madvise(aligned, size, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    if (populate) ::madvise(aligned, size, MADV_POPULATE_WRITE);
#endif
    return aligned;
}

void Reserve(std::string& text, size_t bytes, size_t mapped) {
    if (text.capacity() >= bytes) return;
    text.reserve(bytes);
    if (kSanitized) return;
    // The whole pages inside the buffer (the allocator's own bookkeeping at its edges stays as
    // it is), the whole huge pages among them backed by huge pages.
    const auto begin = reinterpret_cast<uintptr_t>(text.data());
    const auto inside = [begin](size_t size, uintptr_t unit, uintptr_t& from, uintptr_t& to) {
        from = (begin + unit - 1) & ~(unit - 1);
        to = (begin + size) & ~(unit - 1);
        return from < to;
    };
    uintptr_t from = 0, to = 0;
#ifdef MADV_HUGEPAGE
    if (inside(text.capacity(), kHugePage, from, to))
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    if (inside(std::min(mapped, text.capacity()), 4096, from, to))
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
#endif
}

void Free(void* p, size_t bytes) {
    if (!p) return;
    if (bytes == 0) bytes = 1;
    if (!IsLarge(bytes) || kSanitized)
        std::free(p);
    else
        ::munmap(p, PageRounded(bytes));
}

}  // namespace BigMemory
