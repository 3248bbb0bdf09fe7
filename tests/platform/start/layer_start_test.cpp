// The layer's start-up: the predefined classes are there from it on, as on
// Windows, and a second start changes nothing. No X server is needed.
#include <gtest/gtest.h>

#include "start/layer_start.h"
#include "window/window_record.h"

// The layer's internals under test.
using namespace layer;

namespace {

TEST(LayerStart, RegistersThePredefinedClassesOnce) {
    for (const char* name : {"BUTTON", "Dialog", "MessageBox"})
        EXPECT_EQ(findWindowClass(name), nullptr) << name << " before the start";
    startLayer();
    const WindowClassRecord* button = findWindowClass("button"); // names ignore case
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->proc, nullptr);
    EXPECT_NE(findWindowClass("Dialog"), nullptr);
    EXPECT_NE(findWindowClass("MessageBox"), nullptr);
    startLayer();
    EXPECT_EQ(findWindowClass("BUTTON"), button) << "a second start registers nothing anew";
}

} // namespace
