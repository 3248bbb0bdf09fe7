/* Resource and control ids, shared by the resource script and the code. */
#ifndef INTRO_RESOURCE_IDS_H
#define INTRO_RESOURCE_IDS_H

#define IDI_APP 1
#define IDD_SETUP 1000
#define IDC_RUN 1001
#define IDC_EXIT 1002
#define IDC_VIDEO_MODE 1003
#define IDC_MODE_FULLSCREEN 1004
#define IDC_MODE_WINDOWED 1005

#endif
