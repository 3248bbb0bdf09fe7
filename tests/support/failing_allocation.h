// Running out of memory on demand: a test binary that links this gets an
// operator new that throws std::bad_alloc once told to, as it does when the
// heap is exhausted. Only C++ allocations fail; malloc (and so the C
// libraries under the layer) is left alone.
#pragma once

namespace testing_support {

// From the `first`th allocation from now on (0: the next one), every
// allocation fails, until allowAllocations.
void failAllocationsFrom(long first);
// Ends the failures; true when at least one allocation failed since
// failAllocationsFrom.
bool allowAllocations();

} // namespace testing_support
