/*
 * On Linux, State objects get memory aligned to and sized in 2 MiB blocks, with the kernel advised
 * to back it with huge pages; elsewhere the default allocator serves them.
 */
#include "state.h"

#include <cstdlib>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

#ifdef __linux__
constexpr std::size_t HugePage = std::size_t(2) << 20;

std::size_t roundedToHugePages(std::size_t size)
{
    // aligned_alloc takes a size that is a multiple of the alignment: 3 MiB rounds up to 4 MiB.
    return (size + HugePage - 1) / HugePage * HugePage;
}
#endif

} // namespace

void* State::operator new(std::size_t size)
{
#ifdef __linux__
    const std::size_t whole = roundedToHugePages(size);
    if (void* p = std::aligned_alloc(HugePage, whole)) {
        // Advice only: without huge pages this is ordinary memory.
        madvise(p, whole, MADV_HUGEPAGE);
        return p;
    }
    throw std::bad_alloc();
#else
    return ::operator new(size);
#endif
}

void State::operator delete(void* p, std::size_t size)
{
#ifdef __linux__
    (void)size;
    // Memory from aligned_alloc goes back through free.
    std::free(p);
#else
    ::operator delete(p, size);
#endif
}
