// The setup dialog's layout in pixels: its nominal client size, and where each
// control goes in it, replacing the template's dialog-unit rectangles. The
// tools and tests that drive the dialog find its controls here.
#pragma once

#include "resources/resource_ids.h"

#include <stdint.h>

struct ControlPlacement {
    int id;
    int x, y, width, height;
};

constexpr int32_t setupDialogWidth = 248;
constexpr int32_t setupDialogHeight = 160;

constexpr int setupControlCount = 5;

inline constexpr ControlPlacement setupControlPlacements[setupControlCount] = {
    {IDC_RUN, 8, 128, setupDialogWidth - 140, setupDialogHeight - 130},
    {IDC_EXIT, 133, 128, setupDialogWidth - 140, setupDialogHeight - 130},
    {IDC_VIDEO_MODE, 8, 10, setupDialogWidth - 15, setupDialogHeight - 50},
    {IDC_MODE_FULLSCREEN, 80, 40, setupDialogWidth - 140, setupDialogHeight - 130},
    {IDC_MODE_WINDOWED, 80, 70, setupDialogWidth - 140, setupDialogHeight - 130},
};

// The placement of the control with that id; all zero for an id without one.
constexpr ControlPlacement setupControlPlacement(int id) {
    for (const ControlPlacement& placement : setupControlPlacements)
        if (placement.id == id)
            return placement;
    return {0, 0, 0, 0, 0};
}
