/*
 * Replaces the program's global operator new and delete with versions built on malloc and free, so
 * that memory given back through delete can be searched for a text. Each delete form ends in one
 * release function, which scans the block before freeing it. The watch object publishes a pointer
 * to its own string and resets the counter, both shared by all threads. Memory released by calling
 * free() directly is not seen.
 */
#include "freed_text_watch.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zuvo::screens::testing {
namespace {

std::atomic<const std::string*> _watched{nullptr};
std::atomic<size_t> _hits{0};

void _look(void* block) noexcept {
    // The acquire load pairs with the constructor's release store, so a thread that sees the
    // pointer also sees the finished string.
    const std::string* text = _watched.load(std::memory_order_acquire);
    if (!block || !text) return;
    // The usable size may exceed the size asked for, so leftover bytes past the requested end are
    // searched too.
    const size_t size = malloc_usable_size(block);
    // A block counts once however many copies it holds.
    if (memmem(block, size, text->data(), text->size()) != nullptr) _hits.fetch_add(1, std::memory_order_relaxed);
}

void* _allocate(std::size_t size) {
    // malloc(0) may return null, which would look like exhaustion here.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    return block;
}

void* _allocateAligned(std::size_t size, std::align_val_t alignment) {
    const auto align = static_cast<std::size_t>(alignment);
    // Rounds up to a multiple of the alignment: 40 bytes at 32 become 71 / 32 * 32 = 64.
    void* block = std::aligned_alloc(align, ((size == 0 ? 1 : size) + align - 1) / align * align);
    if (!block) throw std::bad_alloc();
    return block;
}

void _release(void* block) noexcept {
    // Must precede free(), after which the contents may not be read.
    _look(block);
    std::free(block);
}

} // namespace

FreedTextWatch::FreedTextWatch(std::string text) : _text(std::move(text)) {
    _hits = 0;
    _watched.store(&_text, std::memory_order_release);
}

// Unpublishes before _text is destroyed, so the watch's own buffer is not counted.
FreedTextWatch::~FreedTextWatch() { _watched.store(nullptr, std::memory_order_release); }

size_t FreedTextWatch::hits() const { return _hits.load(); }

} // namespace zuvo::screens::testing

using zuvo::screens::testing::_allocate;
using zuvo::screens::testing::_allocateAligned;
using zuvo::screens::testing::_release;

void* operator new(std::size_t size) { return _allocate(size); }
void* operator new[](std::size_t size) { return _allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return _allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return _allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new(std::size_t size, std::align_val_t alignment) { return _allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return _allocateAligned(size, alignment); }
void operator delete(void* block) noexcept { _release(block); }
void operator delete[](void* block) noexcept { _release(block); }
void operator delete(void* block, std::size_t) noexcept { _release(block); }
void operator delete[](void* block, std::size_t) noexcept { _release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { _release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { _release(block); }
void operator delete(void* block, std::align_val_t) noexcept { _release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { _release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { _release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { _release(block); }
