// The process concern in the test process: rand and srand as the Windows C
// runtime has them, the one module handle, and the exit hooks' order.
#include "process/module.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

// The layer's internals under test.
using namespace layer;

namespace {

TEST(CRuntimeRandom, GivesTheWindowsRuntimesSequence) {
    // The first values of that runtime's generator, unseeded and seeded with
    // 1; glibc's own rand gives other, larger ones.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    srand(1);
    for (int value : expected)
        EXPECT_EQ(rand(), value);
}

TEST(CRuntimeRandom, StaysWithinFifteenBitsAndRepeatsForASeed) {
    srand(20260);
    std::vector<int> first;
    int largest = 0;
    for (int i = 0; i < 100000; ++i) {
        const int value = rand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 32767);
        largest = value > largest ? value : largest;
        if (i < 16)
            first.push_back(value);
    }
    EXPECT_GT(largest, 32700) << "the whole range is reached";
    srand(20260);
    for (int value : first)
        EXPECT_EQ(rand(), value);
}

TEST(Module, OneHandleForTheExecutableAndNoneForOthers) {
    const HMODULE module = GetModuleHandleA(nullptr);
    EXPECT_NE(module, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), module);
    EXPECT_EQ(GetModuleHandleA("user32.dll"), nullptr);
}

std::vector<int> hookOrder;

TEST(ExitHooks, RunNewestFirstAndEachOnce) {
    hookOrder.clear();
    addExitHook([] { hookOrder.push_back(1); });
    addExitHook([] { hookOrder.push_back(2); });
    // A hook that adds another: the new one still runs before the older ones.
    addExitHook([] {
        hookOrder.push_back(3);
        addExitHook([] { hookOrder.push_back(4); });
    });
    runExitHooks();
    EXPECT_EQ(hookOrder, (std::vector<int>{3, 4, 2, 1}));
    runExitHooks();
    EXPECT_EQ(hookOrder.size(), 4u) << "hooks that ran are gone";
}

} // namespace
