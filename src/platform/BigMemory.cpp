// Large allocations straight from the system, asking for huge pages where the system offers
// them: filling a long song's lists with small pages costs a page fault every 4 KB.
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/BigMemory.h"
#include "platform/Sanitizer.h"

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

// The address sanitizer sees only what the ordinary allocator gives: large lists come from it
// too, so that a use after they are freed is found.
constexpr bool kSanitized = Sanitizer::kAddress;

bool IsLarge(size_t bytes) {
    return bytes >= kHugePage;
}

size_t PageRounded(size_t bytes) {
    const size_t page = 4096;
    return (bytes + page - 1) & ~(page - 1);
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

void Free(void* p, size_t bytes) {
    if (!p) return;
    if (bytes == 0) bytes = 1;
    if (!IsLarge(bytes) || kSanitized)
        std::free(p);
    else
        ::munmap(p, PageRounded(bytes));
}

}  // namespace BigMemory
