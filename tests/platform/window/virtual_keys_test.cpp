// gtest before the X headers, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "window/virtual_keys.h"

#include <windows.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

// The layer's internals under test.
using namespace layer;

// A letter gives its capital's code whichever case the keysym has, so XK_a (0x61) gives 'A'
// (0x41). The left Alt and the right Shift give the codes that name no side, and a dead key gives
// 0, the answer for no key.
TEST(VirtualKeys, MapsTheKeysProgramsLookFor) {
    const struct {
        KeySym keysym;
        unsigned int expected;
    } cases[] = {
        {XK_Escape, VK_ESCAPE},
        {XK_Return, VK_RETURN},
        {XK_space, VK_SPACE},
        {XK_a, 'A'},
        {XK_Z, 'Z'},
        {XK_0, '0'},
        {XK_9, '9'},
        {XK_F1, VK_F1},
        {XK_F4, VK_F4},
        {XK_F10, VK_F10},
        {XK_F12, VK_F12},
        {XK_Left, VK_LEFT},
        {XK_Up, VK_UP},
        {XK_Right, VK_RIGHT},
        {XK_Down, VK_DOWN},
        {XK_Tab, VK_TAB},
        {XK_Alt_L, VK_MENU},
        {XK_Shift_R, VK_SHIFT},
        {XK_KP_5, VK_NUMPAD0 + 5},
        {XK_comma, VK_OEM_COMMA},
        {XK_dead_grave, 0},
    };
    // The keysym's name in the message tells which row failed, as the loop goes on after a
    // mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(virtualKeyFromKeysym(c.keysym), c.expected) << XKeysymToString(c.keysym);
}
