// Large allocations that may be backed by huge pages: a song's lists and event blocks are touched
// once from end to end, and with small pages most of that time goes into page faults. Under the
// address sanitizer they come from the ordinary allocator, which it watches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace BigMemory {
// populate: the memory will be used from end to end, so it is mapped in at once rather than page
// by page as it is first touched.
void* Allocate(size_t bytes, bool populate = false);
void Free(void* p, size_t bytes);
// Makes room for bytes in text, backed by huge pages where the system offers them, and maps in
// at once the first mapped of them (the bytes it will most likely hold): a buffer that a thread
// fills track after track, which would otherwise fault every 4 KB the first time, and again at
// each regrowth.
void Reserve(std::string& text, size_t bytes, size_t mapped = SIZE_MAX);
}  // namespace BigMemory

// A standard allocator over BigMemory for the long lists of a song.
template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) {}
    T* allocate(size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(BigMemory::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) { BigMemory::Free(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BigAllocator<U>&) const {
        return true;
    }
};
