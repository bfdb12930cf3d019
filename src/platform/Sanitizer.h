// What the sanitizers need to be told: memory that a pool hands out again, or takes back, is
// made visible or invisible to the address sanitizer as it would be by the ordinary allocator.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define KADENZO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KADENZO_ASAN 1
#endif
#endif

#ifdef KADENZO_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace Sanitizer {

constexpr bool kAddress =
#ifdef KADENZO_ASAN
    true;
#else
    false;
#endif

// Memory no one may touch until it is handed out again.
inline void Poison(const void* p, size_t bytes) {
#ifdef KADENZO_ASAN
    ASAN_POISON_MEMORY_REGION(p, bytes);
#else
    (void)p;
    (void)bytes;
#endif
}

inline void Unpoison(const void* p, size_t bytes) {
#ifdef KADENZO_ASAN
    ASAN_UNPOISON_MEMORY_REGION(p, bytes);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace Sanitizer
