#pragma once
// Memory the runtime keeps for reuse (freed objects, components, frames) is marked unusable under
// AddressSanitizer, so a pointer kept to a freed one still fails as it would after delete.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define AISLE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define AISLE_ASAN 1
#endif
#if defined(AISLE_ASAN) && __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#define AISLE_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define AISLE_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define AISLE_POISON(p, n) ((void)(p), (void)(n))
#define AISLE_UNPOISON(p, n) ((void)(p), (void)(n))
#endif
