// Dialogs from the program's compiled templates (read by the layer's own
// template reader, resources/dialog_template) and the button control, over
// HTML elements: push buttons as <button>, radio buttons and check boxes as
// an <input> in a <label>, group boxes as a <fieldset> with its <legend>.
#pragma once

namespace layer {

// The dialog and button classes; before the first dialog.
void registerDialogClasses();

} // namespace layer
