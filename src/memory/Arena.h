// Storage for many small objects that live and die together (the events of one song, or of one
// write): a pointer bumped through large blocks, everything freed at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "memory/BigMemory.h"
#include "platform/Sanitizer.h"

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
        if (own) {
            // Chained through the blocks themselves: a list of its own would be copied into
            // fresh memory each time it grew.
            void* at = Allocate(sizeof(Owner), alignof(Owner));
            owners_ = new (at) Owner{object, [](void* o) { static_cast<T*>(o)->~T(); }, owners_};
        }
        return object;
    }

    // Frees everything.
    void Reset();
    // Many objects are coming (a large song): blocks start large, where they can be backed by
    // huge pages, rather than growing from small ones page fault by page fault. Until Reset.
    void ExpectMany();

    // A point to come back to: what is allocated after it can be let go while what came
    // before stays. The blocks are kept, so the next objects reuse memory already touched.
    struct Mark {
        size_t block = 0;
        char* next = nullptr;
        size_t used = 0;
        const void* owners = nullptr;
    };
    Mark Top() const { return {current_, next_, used_, owners_}; }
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
        // A block's room is hidden from the address sanitizer until it is handed out.
        Sanitizer::Unpoison(reinterpret_cast<void*>(p), size);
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
        Owner* previous;
    };
    // Destroys the owners made after until (the latest first).
    void DestroyOwners(const void* until);

    std::vector<Block> blocks_;
    Owner* owners_ = nullptr;  // the latest
    size_t current_ = 0;       // the block next_ points into
    char* next_ = nullptr;
    char* end_ = nullptr;
    size_t used_ = 0;
    bool many_ = false;
};
