/*
 * Replaces the global operator new and delete with versions built on malloc and free, and makes
 * allocations fail on request. failAllocationsFrom arms the shared record, allocate consults it on
 * each call, and allowAllocations disarms it and reports. The nothrow forms turn the exception
 * into a null pointer.
 */
#include "failing_allocation.h"

#include <cstdlib>
#include <new>

namespace {

// One thread arms it, the one under test; GL's own threads allocate with malloc.
struct Failing {
    bool armed = false;
    long untilFirst = 0;
    bool failed = false;
};

Failing failing;

void* allocate(std::size_t size) {
    // The count moves only while armed. With 2, two allocations succeed as it falls to 0, the
    // third fails, and it stays below zero for the rest.
    if (failing.armed && failing.untilFirst-- <= 0) {
        failing.failed = true;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would pass for exhaustion; operator new must return a real
    // pointer even for size 0.
    void* memory = std::malloc(size ? size : 1);
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

} // namespace

namespace testing_support {

void failAllocationsFrom(long first) {
    failing.untilFirst = first;
    failing.failed = false;
    failing.armed = true;
}

bool allowAllocations() {
    // Read before the reset below wipes it. Without a preceding failAllocationsFrom the answer is
    // false.
    const bool failedAny = failing.armed && failing.failed;
    failing = Failing();
    return failedAny;
}

} // namespace testing_support

// The whole family, so that every allocation and release pairs malloc with free
// (a sanitizer checks that pairing).
void* operator new(std::size_t size) {
    return allocate(size);
}

void* operator new[](std::size_t size) {
    return allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete[](void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}

void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
