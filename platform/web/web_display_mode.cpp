#include "web/web_display_mode.h"

#include "process/module.h"

#include <windows.h>

#include <emscripten.h>

namespace layer {

namespace {

EM_JS(void, webStartDisplayModes, (), {
    var layer = Module.introLayer;
    layer.mode = null;
    layer.fullscreenEntered = false;
    layer.onFullscreenChange = function() {
        if (document.fullscreenElement == layer.root) {
            layer.fullscreenEntered = true;
            return;
        }
        if (!layer.fullscreenEntered)
            return;
        layer.fullscreenEntered = false;
        if (!layer.mode)
            return;
        // Left by the user: the mode is gone, and the presentation is asked to close.
        layer.mode = null;
        for (var id in layer.windows) {
            var record = layer.windows[id];
            if (record.kind == 0 && record.outer.style.display != "none")
                layer.post(1, id | 0, 0x0010 /* WM_CLOSE */, 0, 0);
        }
    };
    document.addEventListener("fullscreenchange", layer.onFullscreenChange);
});

EM_JS(int, webEnterFullscreen, (int width, int height), {
    var layer = Module.introLayer;
    if (!document.fullscreenEnabled || !layer.root.requestFullscreen) {
        console.error("ChangeDisplaySettingsA: this page may not go fullscreen");
        return 0;
    }
    layer.mode = {width : width, height : height};
    layer.root.classList.add("intro-display-mode");
    if (document.fullscreenElement != layer.root) {
        layer.root.requestFullscreen({navigationUI : "hide"}).catch(function(error) {
            console.error("ChangeDisplaySettingsA: the browser refused fullscreen: " +
                          error.message);
        });
    }
    return 1;
});

EM_JS(void, webLeaveFullscreen, (), {
    var layer = Module.introLayer;
    if (!layer)
        return;
    layer.mode = null;
    layer.root.classList.remove("intro-display-mode");
    if (document.fullscreenElement)
        document.exitFullscreen().catch(function(){});
});

// At the instance's end: nothing of the page's left pointing at the instance.
EM_JS(void, webStopDisplayModes, (), {
    var layer = Module.introLayer;
    document.removeEventListener("fullscreenchange", layer.onFullscreenChange);
});

EM_JS(int, webDisplayModeSize, (int* width, int* height), {
    var mode = Module.introLayer.mode;
    if (!mode)
        return 0;
    HEAP32[width >> 2] = mode.width;
    HEAP32[height >> 2] = mode.height;
    return 1;
});

void stopDisplayModes() {
    webLeaveFullscreen();
    webStopDisplayModes();
}

} // namespace

void startDisplayModes() {
    webStartDisplayModes();
    addExitHook(stopDisplayModes);
}

bool displayModeSize(int* width, int* height) {
    return webDisplayModeSize(width, height) != 0;
}

extern "C" LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    if (!mode) {
        webLeaveFullscreen();
        return DISP_CHANGE_SUCCESSFUL;
    }
    if (!(flags & CDS_FULLSCREEN))
        return DISP_CHANGE_FAILED; // only the temporary mode of a fullscreen program
    const bool sized = (mode->dmFields & DM_PELSWIDTH) && (mode->dmFields & DM_PELSHEIGHT);
    if (!sized || mode->dmPelsWidth == 0 || mode->dmPelsHeight == 0 || mode->dmPelsWidth > 16384 ||
        mode->dmPelsHeight > 16384 ||
        ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != 32 && mode->dmBitsPerPel != 24))
        return DISP_CHANGE_BADMODE;
    if (!webEnterFullscreen(static_cast<int>(mode->dmPelsWidth),
                            static_cast<int>(mode->dmPelsHeight)))
        return DISP_CHANGE_FAILED;
    return DISP_CHANGE_SUCCESSFUL;
}

} // namespace layer
