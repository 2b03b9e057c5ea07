#include "platform/memory/allocator.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zuvo::platform::memory {

void keepLargeBuffersInHeap() {
#if defined(__GLIBC__)
    // Setting either fixes both: glibc no longer raises them itself after a large free.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapBufferLimit));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kKeptFreeMemory));
#endif
}

} // namespace zuvo::platform::memory
