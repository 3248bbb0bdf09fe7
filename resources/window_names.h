/* What the program's windows are called on screen: the setup dialog's caption,
   which its template carries, and the presentation window's class and caption.
   Tools and tests find the windows by these. */
#ifndef INTRO_WINDOW_NAMES_H
#define INTRO_WINDOW_NAMES_H

#define SETUP_DIALOG_CAPTION "Intro Setup"
#define PRESENTATION_CLASS_NAME "OGL"
#define PRESENTATION_CAPTION "Velloria"

#endif
