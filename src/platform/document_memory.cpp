#include "platform/document_memory.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace tessaro::platform {

#if defined(__linux__)
void* HugePageChunks::TakeChunk(std::size_t bytes) {
    // Twice the size, so that an aligned chunk lies inside; the rest goes back at once.
    void* mapped =
        ::mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + bytes - 1) & ~(std::uintptr_t{bytes} - 1);
    if (aligned > start) ::munmap(mapped, aligned - start);
    const std::uintptr_t tail = start + 2 * bytes - (aligned + bytes);
    if (tail > 0) ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    void* chunk = reinterpret_cast<void*>(aligned);
    // Only a request: where the system gives no huge pages the chunk stays ordinary memory.
    ::madvise(chunk, bytes, MADV_HUGEPAGE);
#if defined(__SANITIZE_ADDRESS__)
    // The records in the chunk hold the heap's pointers; the leak checker scans only the heap
    // unless told.
    __lsan_register_root_region(chunk, bytes);
#endif
    return chunk;
}

void HugePageChunks::GiveBackChunk(void* chunk, std::size_t bytes) noexcept {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_unregister_root_region(chunk, bytes);
#endif
    ::munmap(chunk, bytes);
}
#else
void* HugePageChunks::TakeChunk(std::size_t bytes) {
    return ::operator new (bytes, std::align_val_t{bytes}, std::nothrow);
}

void HugePageChunks::GiveBackChunk(void* chunk, std::size_t bytes) noexcept {
    ::operator delete (chunk, std::align_val_t{bytes});
}
#endif

void UseHugePagesForDocuments() {
    static HugePageChunks chunks;
    SetArenaChunkSource(&chunks);
}

}  // namespace tessaro::platform
