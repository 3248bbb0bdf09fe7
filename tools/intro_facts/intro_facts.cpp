// Prints what the program shows as shell assignments, taken from the program's
// own headers, so that scripts keep no copy of them:
//   slide_files='A.bmp B.bmp ...'     the picture files, in slide order
//   setup_dialog_caption='...'        presentation_caption='...'
//   control_<id>='X Y WIDTH HEIGHT'   each setup control, in dialog client pixels
// The ids are resources/resource_ids.h's. No value holds a single quote.
#include "resources/window_names.h"
#include "scene/slide_image_files.h"
#include "setup/setup_layout.h"

#include <stdio.h>

int main() {
    printf("slide_files='");
    for (int slide = 0; slide < slideCount; ++slide)
        printf(slide ? " %s" : "%s", slideImageFiles[slide]);
    printf("'\n");
    printf("setup_dialog_caption='%s'\n", SETUP_DIALOG_CAPTION);
    printf("presentation_caption='%s'\n", PRESENTATION_CAPTION);
    for (const ControlPlacement& control : setupControlPlacements)
        printf("control_%d='%d %d %d %d'\n", control.id, control.x, control.y, control.width,
               control.height);
    return 0;
}
