// Storage for many small objects that live and die together (the events of one song, or of one
// write): a pointer bumped through large blocks, everything freed at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// Large allocations that may be backed by huge pages: a song's lists and event blocks are touched
// once from end to end, and with small pages most of that time goes into page faults.
namespace BigMemory {
// populate: the memory will be used from end to end, so it is mapped in at once rather than page
// by page as it is first touched.
void* Allocate(size_t bytes, bool populate = false);
void Free(void* p, size_t bytes);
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

class Arena {
public:
    // A destroyer for objects that own memory of their own; the others are simply dropped.
    using Destroy = void (*)(void*);

    Arena() = default;
    ~Arena() { Reset(); }
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    // Constructs a T; own: the object holds memory that its destructor must free.
    template <class T, class... Args>
    T* New(bool own, Args&&... args) {
        void* p = Allocate(sizeof(T), alignof(T));
        T* object = new (p) T(std::forward<Args>(args)...);
        if (own) owners_.push_back({object, [](void* o) { static_cast<T*>(o)->~T(); }});
        return object;
    }

    // Frees everything.
    void Reset();

    // A point to come back to: what is allocated after it can be let go while what came
    // before stays. The blocks are kept, so the next objects reuse memory already touched.
    struct Mark {
        size_t block = 0;
        char* next = nullptr;
        size_t used = 0;
        size_t owners = 0;
    };
    Mark Top() const { return {current_, next_, used_, owners_.size()}; }
    void RewindTo(const Mark& mark);
    size_t BytesInUse() const { return used_; }

private:
    void* Allocate(size_t size, size_t align) {
        uintptr_t p = (reinterpret_cast<uintptr_t>(next_) + align - 1) & ~(uintptr_t(align) - 1);
        if (next_ == nullptr || p + size > reinterpret_cast<uintptr_t>(end_)) {
            NewBlock(size + align);
            p = (reinterpret_cast<uintptr_t>(next_) + align - 1) & ~(uintptr_t(align) - 1);
        }
        next_ = reinterpret_cast<char*>(p + size);
        used_ += size;
        return reinterpret_cast<void*>(p);
    }
    void NewBlock(size_t atLeast);

    struct Block {
        char* data;
        size_t size;
    };
    struct Owner {
        void* object;
        Destroy destroy;
    };
    std::vector<Block> blocks_;
    std::vector<Owner> owners_;
    size_t current_ = 0;  // the block next_ points into
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t used_ = 0;
};
