/*
 * Combines the primary monitor's area and the emulated-mode flag into one PrimaryScreen, keeping
 * no copy here.
 */
#include "window/primary_screen.h"

#include "display_mode/primary_monitor.h"
#include "x11/x11_connection.h"

namespace layer {

PrimaryScreen primaryScreen() {
    const MonitorArea primary = primaryMonitor(x11Display());
    return {primary.x, primary.y, primary.width, primary.height, primaryModeIsEmulated()};
}

} // namespace layer
