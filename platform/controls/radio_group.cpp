/*
 * Finds a control's group by scanning its parent's child list both ways for WS_GROUP, and unchecks
 * the group's other automatic radio buttons by message.
 */
#include "controls/radio_group.h"

#include "controls/button_control.h"
#include "controls/button_state.h"

#include <algorithm>

std::vector<HWND> controlGroupOf(HWND control) {
    if (!control->parent)
        return {control};
    const std::vector<HWND>& siblings = control->parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end())
        return {control};
    auto first = at;
    while (first != siblings.begin() && !((*first)->style & WS_GROUP))
        --first;
    // Starts past the control, whose own WS_GROUP opens the group.
    auto last = at + 1;
    while (last != siblings.end() && !((*last)->style & WS_GROUP))
        ++last;
    return std::vector<HWND>(first, last);
}

void uncheckOtherAutoRadios(HWND control) {
    // The group is a copy, so message handlers may change the child list during the loop.
    for (HWND sibling : controlGroupOf(control))
        if (sibling != control && isButton(sibling) && buttonType(sibling) == BS_AUTORADIOBUTTON)
            SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
}
