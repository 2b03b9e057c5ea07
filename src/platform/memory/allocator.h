#pragma once

#include <cstddef>

namespace zuvo::platform::memory {

/// Buffers up to this size come from the C allocator's heap rather than a mapping of their own.
inline constexpr std::size_t kHeapBufferLimit = 4u << 20;
/// Freed memory the heap keeps at its top before it returns any to the system.
inline constexpr std::size_t kKeptFreeMemory = 8u << 20;

/// Lets the C allocator reuse large buffers: a node's reply with a runtime's metadata (about
/// 900 KB of JSON text, then its UTF-16 and byte forms) would otherwise get fresh pages from the
/// system for every buffer and give them back on every free, and faulting them in again costs
/// more than the rest of a transfer. The wallet calls it once its first frame is shown, so
/// that start-up's short-lived buffers (the splash picture) still go back to the system.
void keepLargeBuffersInHeap();

} // namespace zuvo::platform::memory
