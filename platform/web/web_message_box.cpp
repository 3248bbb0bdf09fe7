#include "web/web_message_box.h"

#include "message_box/message_box_presenter.h"

#include <emscripten.h>

namespace layer {

namespace {

// Enter, Escape and Space answer it too, as they press a box's only button.
EM_ASYNC_JS(void, webShowMessageBox, (const char* captionPointer, const char* textPointer), {
    var layer = Module.introLayer;
    var caption = UTF8ToString(captionPointer);
    var text = UTF8ToString(textPointer);
    var cover = document.createElement("div");
    cover.className = "intro-modal";
    var box = document.createElement("div");
    box.className = "intro-window intro-message-box";
    box.setAttribute("role", "alertdialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-label", caption);
    var title = document.createElement("div");
    title.className = "intro-title";
    var captionElement = document.createElement("span");
    captionElement.className = "intro-caption";
    captionElement.textContent = caption;
    title.appendChild(captionElement);
    var body = document.createElement("p");
    body.className = "intro-message-text";
    body.textContent = text;
    var ok = document.createElement("button");
    ok.type = "button";
    ok.textContent = "OK";
    box.appendChild(title);
    box.appendChild(body);
    box.appendChild(ok);
    cover.appendChild(box);
    layer.root.appendChild(cover);
    var previousFocus = document.activeElement;
    ok.focus({preventScroll : true});
    await new Promise(function(resolve) {
        ok.addEventListener("click", resolve);
        box.addEventListener(
            "keydown", function(event) {
                if (event.key == "Enter" || event.key == "Escape") {
                    event.preventDefault();
                    resolve();
                }
            });
    });
    cover.remove();
    if (previousFocus && previousFocus.focus)
        previousFocus.focus({preventScroll : true});
});

int showWebMessageBox(HWND, LPCSTR text, LPCSTR caption, UINT) {
    webShowMessageBox(caption ? caption : "", text ? text : "");
    return IDOK;
}

} // namespace

void startMessageBoxes() {
    setMessageBoxPresenter(showWebMessageBox);
}

} // namespace layer
