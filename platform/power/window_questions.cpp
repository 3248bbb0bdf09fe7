/*
 * Sends a window the question as a synchronous message. A screen saver question counts as refused
 * unless the default handling ran during the send and marked the innermost record; a suspend
 * question is answered by the return value.
 */
#include "power/window_questions.h"

#include "power/x_screen_saver.h"

namespace {

struct Question {
    bool onlyLearning;
    bool reachedDefaultHandling;
};

// The innermost question being asked; a procedure may show windows (and so
// be asked again) while it answers.
Question* current = nullptr;

bool refusedScreenSave(HWND window, bool onlyLearning) {
    Question question = {onlyLearning, false};
    Question* outer = current;
    current = &question;
    SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    // The record lives on this stack frame, so the pointer must go back to the outer question
    // before returning.
    current = outer;
    return !question.reachedDefaultHandling;
}

} // namespace

bool screenSaveRefusedAtShow(HWND window) {
    return refusedScreenSave(window, true);
}

bool screenSaveRefusedAtTimeout(HWND window) {
    return refusedScreenSave(window, false);
}

bool suspendRefused(HWND window) {
    return SendMessageA(window, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0) == BROADCAST_QUERY_DENY;
}

void screenSaverRequestedByDefaultHandling() {
    if (current) {
        current->reachedDefaultHandling = true;
        if (current->onlyLearning)
            return;
    }
    activateScreenSaverNow();
}
