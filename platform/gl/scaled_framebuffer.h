// The picture of a window whose size the window manager chooses: GL draws
// into a framebuffer object of the client area's size, the one the program
// asked for, and each swap stretches it over the window as it is now. The
// program's viewports, projections and copies from the framebuffer all keep
// addressing the size it asked for.
#pragma once

#include <GL/glx.h>

namespace layer {

struct ScaledFramebuffer {
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    int width = 0, height = 0;
};

// In the current context: makes and binds one of width x height, with 8-bit
// RGBA and a 24-bit depth buffer. False (nothing left made) where the driver
// has no framebuffer objects or will not complete one.
bool makeScaledFramebuffer(ScaledFramebuffer* made, int width, int height);

// Deletes it (in the context that made it, current) and leaves it empty.
void deleteScaledFramebuffer(ScaledFramebuffer* scaled);

// Draws into it (bound) or into the window's own framebuffer (0).
void bindScaledFramebuffer(const ScaledFramebuffer& scaled, bool bound);

// Stretches it over the drawable's shownWidth x shownHeight, swaps the
// drawable's buffers and binds it again for the next frame.
void presentScaledFramebuffer(const ScaledFramebuffer& scaled, Display* display,
                              GLXDrawable drawable, int shownWidth, int shownHeight);

} // namespace layer
