// Creation of a dialog from a template already read into records.
#pragma once

#include "resources/dialog_template.h"

#include <windows.h>

// What CreateDialogParamA does once it has the template.
HWND createDialogFromTemplate(HINSTANCE module, const DialogTemplate& dialogTemplate, HWND parent,
                              DLGPROC proc, LPARAM param);
