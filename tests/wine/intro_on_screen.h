// Where the program's windows are on screen under Wine: the setup dialog's
// controls (the program's own layout, placed in the dialog's X window) and the
// presentation's client area.
#pragma once

#include "child_process.h"
#include "setup/setup_layout.h"
#include "x11_probe.h"

#include <chrono>
#include <optional>
#include <string>

namespace windows_testing {

// The nominal client size the program sizes the dialog from.
constexpr int dialogClientWidth = setupDialogWidth;
constexpr int dialogClientHeight = setupDialogHeight;

// A control's client rectangle, where the program places it.
inline testing_support::ScreenRect controlRect(int id) {
    const ControlPlacement placement = setupControlPlacement(id);
    return {placement.x, placement.y, placement.width, placement.height};
}

inline const testing_support::ScreenRect runButton = controlRect(IDC_RUN);
inline const testing_support::ScreenRect exitButton = controlRect(IDC_EXIT);
inline const testing_support::ScreenRect fullscreenRadio = controlRect(IDC_MODE_FULLSCREEN);
inline const testing_support::ScreenRect windowedRadio = controlRect(IDC_MODE_WINDOWED);

// The dialog's window on screen, with the frame and caption sizes the
// program's sizing implies (outer size = client + 2 frames + one caption).
struct DialogOnScreen {
    Window window = 0;
    testing_support::ScreenRect rect;
    int frame = 0, caption = 0;
};

inline DialogOnScreen dialogOnScreen(Display* x, Window w) {
    DialogOnScreen dialog;
    dialog.window = w;
    dialog.rect = testing_support::windowRectOnScreen(x, w);
    dialog.frame = (dialog.rect.width - dialogClientWidth) / 2;
    dialog.caption = dialog.rect.height - dialogClientHeight - 2 * dialog.frame;
    return dialog;
}

// A client rectangle in screen coordinates. The caption height is the sizing's:
// the tool window's real caption is a few pixels lower, well within a control.
inline testing_support::ScreenRect onScreen(const DialogOnScreen& dialog,
                                            testing_support::ScreenRect client) {
    return {dialog.rect.x + dialog.frame + client.x,
            dialog.rect.y + dialog.frame + dialog.caption + client.y, client.width, client.height};
}

inline void clickControl(const std::string& display, const DialogOnScreen& dialog,
                         testing_support::ScreenRect control) {
    const testing_support::ScreenRect r = onScreen(dialog, control);
    testing_support::clickAt(display, r.x + r.width / 2, r.y + r.height / 2);
}

// Pixels darker than the dialog's light face: text, the radio button's dot.
inline int darkPixels(const testing_support::Image& image) {
    int dark = 0;
    for (const testing_support::Rgb& p : image.pixels)
        dark += p.r + p.g + p.b < 200 ? 1 : 0;
    return dark;
}

// Mapped comes before painted: each control has its label on the light face
// once the dialog is painted.
inline bool dialogPainted(Display* x, const DialogOnScreen& dialog) {
    for (const testing_support::ScreenRect& control :
         {runButton, exitButton, fullscreenRadio, windowedRadio}) {
        const testing_support::Image image =
            testing_support::grabScreen(x, onScreen(dialog, control));
        const int dark = darkPixels(image);
        if (dark == 0 || dark >= image.width * image.height / 2)
            return false;
    }
    return true;
}

// The 800 x 600 child Wine draws GL into, inside the presentation window; it
// is made with the pixel format, after the window is mapped.
inline std::optional<testing_support::ScreenRect>
presentationClient(Display* x, Window presentation, std::chrono::milliseconds timeout) {
    std::optional<testing_support::ScreenRect> client;
    testing_support::waitUntil(
        [&] {
            Window root, parent, *children = nullptr;
            unsigned int count = 0;
            if (XQueryTree(x, presentation, &root, &parent, &children, &count)) {
                for (unsigned int i = 0; i < count && !client; ++i) {
                    const testing_support::ScreenRect rect =
                        testing_support::windowRectOnScreen(x, children[i]);
                    if (rect.width == 800 && rect.height == 600)
                        client = rect;
                }
                if (children)
                    XFree(children);
            }
            return client.has_value();
        },
        timeout);
    return client;
}

} // namespace windows_testing
