/*
 * The part of the Windows API that the intro uses, for the Linux build.
 *
 * It declares the types, constants and functions that shell/, scene/ and
 * setup/ call (and the resource script names), with the sizes and values of
 * Windows: LONG, DWORD and BOOL are 32 bits, handles and WPARAM/LPARAM are
 * pointer-sized (64-bit on Linux, 32-bit on the web's wasm32). The functions
 * are implemented by the platform layer over X11, GLX and XRandR, or over the
 * browser's DOM and WebGL (web/). Nothing beyond what the program needs is here.
 *
 * Constants stay visible to the resource compiler (RC_INVOKED); declarations
 * are hidden from it, as resource scripts expect.
 *
 * Where each section is implemented, under platform/:
 *   window messages, styles, ShowWindow, GetSystemMetrics,
 *     window classes and windows          window/ (styles: window_style,
 *                                         messages from X: x_event_translation)
 *   virtual-key codes                     window/virtual_keys
 *   WM_SYSCOMMAND, WM_POWERBROADCAST      window/def_window_proc, power/
 *   message queue                         messages/
 *   dialog template styles, dialogs       dialog/
 *   button styles and controls            controls/
 *   MessageBoxA                           message_box/
 *   stock objects, DeleteObject           gdi/
 *   CreateFontA                           font/
 *   bitmaps, LoadImageA, GetDIBits        bitmap/ (DIB headers: dib/)
 *   resource types, icons, cursors        resources/, window/window_icon, window/cursor
 *   pixel formats, SwapBuffers, WGL       gl/
 *   display modes                         display_mode/
 *   process, module                       process/
 *   clock                                 clock/
 *   entry point                           start/
 */
#ifndef INTRO_PLATFORM_WINDOWS_H
#define INTRO_PLATFORM_WINDOWS_H

/* ---- Calling conventions and simple macros ---- */
#define WINAPI
#define CALLBACK
#ifndef APIENTRY
#define APIENTRY
#endif
#define TRUE 1
#define FALSE 0

/* Packs an integer id into a string pointer, so one LPCSTR parameter can take either a name or an
   id. The WORD cast keeps only 16 bits: 32512 becomes the pointer value 0x7F00. Such a pointer has
   no text behind it and must not be read as a string. */
#define MAKEINTRESOURCEA(i) ((LPSTR)(ULONG_PTR)(WORD)(i))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
/* True when all bits above the low 16 are clear, as in what MAKEINTRESOURCEA makes. Ask this
   before treating a name as text. A null pointer passes as well, with id 0. */
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
/* The result is unsigned: the low word of -1 is 65535. A coordinate that may be negative has to go
   through SHORT to get its sign back. */
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
/* Takes bits 16 to 31 and drops everything above, so it works on 64-bit WPARAM and LPARAM too. For
   0x00030001 it gives 3 and LOWORD gives 1. */
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
/* Puts a in the low word and b in the high word. Masking both keeps a negative a from spilling
   into b's half, and widening b to DWORD before the shift keeps it out of a signed int's sign bit.
   MAKELONG(640, 480) is 0x01E00280. */
#define MAKELONG(a, b)                                                                             \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff)))     \
                                                      << 16))
/* The step through DWORD prevents sign extension. MAKELONG(0, 0x8000) is a negative LONG; widened
   directly it would fill the upper 32 bits with ones, but this way the result is 0x80000000. */
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))

/* ---- Window messages ---- */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
/* Ends a message loop: GetMessageA returns 0 for it, with the exit code in wParam. */
#define WM_QUIT 0x0012
/* A nonzero answer says that the background is dealt with and needs no further erasing. */
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETFONT 0x0030
#define WM_GETFONT 0x0031
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
/* In Windows, keys pressed while Alt is held come as the WM_SYS variants, so code that watches
   only WM_KEYDOWN misses them. */
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_POWERBROADCAST 0x0218
/* Messages from here up to 0x7FFF are private to a window class; the same number can mean
   different things to two classes. */
#define WM_USER 0x0400

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

/* Compare these with LOWORD(wParam) of WM_ACTIVATE, not with the whole of wParam: in Windows the
   high word tells whether the window is minimized. */
#define WA_INACTIVE 0
#define WA_ACTIVE 1
#define WA_CLICKACTIVE 2

#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

/* WM_SYSCOMMAND commands; the low four bits are the system's own. */
#define SC_MINIMIZE 0xF020
/* Mask wParam with 0xFFF0 before comparing it with these: 0xF063 & 0xFFF0 is 0xF060, SC_CLOSE. */
#define SC_CLOSE 0xF060
#define SC_KEYMENU 0xF100
#define SC_RESTORE 0xF120
#define SC_SCREENSAVE 0xF140
#define SC_MONITORPOWER 0xF170

/* WM_POWERBROADCAST */
#define PBT_APMQUERYSUSPEND 0x0000
#define PBT_APMSUSPEND 0x0004
#define PBT_APMRESUMESUSPEND 0x0007
/* This is what a window procedure returns to refuse PBT_APMQUERYSUSPEND, whereas the PBT_ values
   above arrive in wParam. */
#define BROADCAST_QUERY_DENY 0x424D5144

/* ---- Virtual-key codes ('0'..'9' and 'A'..'Z' are their ASCII codes) ---- */
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
#define VK_APPS 0x5D
/* The keypad digits are consecutive, so 7 is 0x60 + 7 = 0x67, and 9 ends at 0x69, just before
   VK_MULTIPLY. */
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
/* The function keys are consecutive as well: Fn is 0x70 + n - 1, which gives 0x73 for F4 and 0x87
   for F24. */
#define VK_F1 0x70
#define VK_F4 0x73
#define VK_F10 0x79
#define VK_F12 0x7B
#define VK_F24 0x87
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
/* Windows' key messages carry the sideless VK_SHIFT, VK_CONTROL and VK_MENU in wParam; the sided
   codes are for code that has to tell left from right. */
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
/* These stand for keys, not characters. What such a key types depends on the keyboard layout, so
   text belongs to WM_CHAR. */
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

/* ---- Window styles ---- */
#define WS_OVERLAPPED 0x00000000
/* WS_OVERLAPPED is 0 and cannot be tested with &; a window is overlapped when it has neither this
   bit nor WS_CHILD. */
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
/* This is WS_BORDER and WS_DLGFRAME together, 0x00800000 | 0x00400000. Test for it with (style &
   WS_CAPTION) == WS_CAPTION, as a plain & is also nonzero for a window with just a border. */
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
/* This bit and the next double as WS_MINIMIZEBOX and WS_MAXIMIZEBOX below. On a control they mean
   group and tab stop, on a framed window the title bar's boxes, so look at the kind of window
   before testing them. */
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000

/* Extended styles go in CreateWindowExA's first argument and are a separate set of bits:
   WS_EX_CONTROLPARENT has the same value as WS_TABSTOP, so the two sets must not be mixed in one
   word. */
#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_TOPMOST 0x00000008
#define WS_EX_TOOLWINDOW 0x00000080
#define WS_EX_WINDOWEDGE 0x00000100
#define WS_EX_CLIENTEDGE 0x00000200
#define WS_EX_CONTROLPARENT 0x00010000
#define WS_EX_APPWINDOW 0x00040000

/* Class styles go in WNDCLASSEXA::style and hold for every window of the class. */
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

/* Dialog template styles */
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
/* Changes how a template is read: with it, font data follows the title in the template's header. A
   reader that ignored the bit would take the font for the first control. */
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_CENTER 0x0800

/* Button styles, states and notifications */
#define BS_PUSHBUTTON 0x00000000
#define BS_DEFPUSHBUTTON 0x00000001
#define BS_CHECKBOX 0x00000002
#define BS_AUTOCHECKBOX 0x00000003
#define BS_RADIOBUTTON 0x00000004
#define BS_GROUPBOX 0x00000007
#define BS_AUTORADIOBUTTON 0x00000009
/* The button types are numbers in the low four bits, not flags: BS_AUTOCHECKBOX, 3, contains the
   bits of both 1 and 2. Mask with this, then compare for equality. */
#define BS_TYPEMASK 0x0000000F
#define BST_UNCHECKED 0x0000
#define BST_CHECKED 0x0001
/* BM_GETSTATE can combine this and BST_FOCUS with the check state: 0x0005 is a button both checked
   and pushed. */
#define BST_PUSHED 0x0004
#define BST_FOCUS 0x0008
#define BM_GETCHECK 0x00F0
#define BM_SETCHECK 0x00F1
#define BM_GETSTATE 0x00F2
#define BM_SETSTATE 0x00F3
#define BM_CLICK 0x00F5
/* A notification code travels in the high word of WM_COMMAND's wParam and the control's id in the
   low word. As this code is 0, a click on the IDOK button gives a wParam of just 1. */
#define BN_CLICKED 0

#define IDOK 1
#define IDCANCEL 2

/* ShowWindow */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* GetSystemMetrics */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CYCAPTION 4
#define SM_CXBORDER 5
#define SM_CYBORDER 6
#define SM_CXDLGFRAME 7
#define SM_CYDLGFRAME 8
/* A second name for the same index, so a switch cannot have a case for both. */
#define SM_CXFIXEDFRAME SM_CXDLGFRAME
#define SM_CYFIXEDFRAME SM_CYDLGFRAME

/* MessageBoxA */
#define MB_OK 0x00000000
#define MB_ICONHAND 0x00000010
#define MB_ICONERROR MB_ICONHAND
/* The icon choice is a number in bits 4 to 7, not a set of flags. 0x30 includes MB_ICONHAND's bit,
   so mask with 0xF0 and compare, as signFor does in message_box.cpp. */
#define MB_ICONEXCLAMATION 0x00000030
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040
#define MB_ICONINFORMATION MB_ICONASTERISK

/* Stock objects */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

/* CreateFontA */
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
/* The family fills the high four bits and the pitch the low two, so one of each is or-ed into
   pitchAndFamily: FF_SWISS | VARIABLE_PITCH is 0x22. */
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

/* Pixel formats */
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_STEREO 0x00000002
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_DRAW_TO_BITMAP 0x00000008
#define PFD_SUPPORT_GDI 0x00000010
#define PFD_SUPPORT_OPENGL 0x00000020
/* Being 0, this is what a zeroed descriptor asks for. It is a value for iPixelType, not a bit for
   dwFlags. */
#define PFD_TYPE_RGBA 0
#define PFD_TYPE_COLORINDEX 1
#define PFD_MAIN_PLANE 0

/* Display modes */
#define DM_BITSPERPEL 0x00040000
/* The DM_ bits go in dmFields and say which members of DEVMODEA count. A change of size alone sets
   0x00080000 | 0x00100000 = 0x00180000. */
#define DM_PELSWIDTH 0x00080000
#define DM_PELSHEIGHT 0x00100000
#define DM_DISPLAYFREQUENCY 0x00400000
#define CDS_FULLSCREEN 0x00000004
#define DISP_CHANGE_SUCCESSFUL 0
/* Success is 0 and failures are negative, so compare with DISP_CHANGE_SUCCESSFUL instead of
   testing the result for truth. */
#define DISP_CHANGE_RESTART 1
#define DISP_CHANGE_FAILED (-1)
#define DISP_CHANGE_BADMODE (-2)

/* Bitmaps */
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x00000000
/* Makes LoadImageA take its name as a file path instead of a resource in the module. */
#define LR_LOADFROMFILE 0x00000010
#define LR_CREATEDIBSECTION 0x00002000
#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
/* With this, three DWORD masks for red, green and blue follow a BITMAPINFOHEADER, and the pixels
   start after them. */
#define BI_BITFIELDS 3
#define DIB_RGB_COLORS 0

/* Resource types and predefined cursors */
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_DIALOG MAKEINTRESOURCE(5)
/* A group lists the sizes and depths of one icon with the ids of the RT_ICON resources that hold
   the images, so a lookup by icon name starts here. */
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define IDC_ARROW MAKEINTRESOURCE(32512)
/* Same id as IDC_ARROW; only the function called, LoadIconA or LoadCursorA, tells them apart. */
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

#ifndef RC_INVOKED

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Basic types ---- */
typedef int32_t BOOL;
typedef int32_t INT;
typedef uint32_t UINT;
/* Not C's long, which is 64 bits on 64-bit Linux and would change the layout of every structure
   below that holds a LONG. */
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef uint16_t WORD;
typedef uint8_t BYTE;
typedef int16_t SHORT;
typedef char CHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
/* As wide as WPARAM but signed, so a negative int keeps its value here and turns into a huge
   number in WPARAM. Both can carry a pointer. */
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef void* HANDLE;

/* Both members share the same eight bytes. With the low half first, as little-endian machines
   store it, a QuadPart of 0x100000002 reads as HighPart 1 and LowPart 2. */
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

/* Handles are distinct pointer types, as in Windows' strict mode. */
typedef struct HWND__* HWND;
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HDC__* HDC;
/* The program only passes this pointer around; the structure is defined in gl/wgl_context.cpp. */
typedef struct HGLRC__* HGLRC;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HMENU__* HMENU;
/* Being void*, it accepts any handle without a cast, so the compiler cannot catch a wrong one
   passed to DeleteObject. */
typedef void* HGDIOBJ;
typedef struct HBITMAP__* HBITMAP;
typedef struct HBRUSH__* HBRUSH;
typedef struct HFONT__* HFONT;

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
/* In Windows a dialog procedure answers whether it handled the message, not with the message's
   result as a WNDPROC does. */
typedef INT_PTR(CALLBACK* DLGPROC)(HWND, UINT, WPARAM, LPARAM);
/* Only a carrier: cast it to the function's real signature before calling it. */
typedef INT_PTR(WINAPI* PROC)(void);

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, POINTL;

/* The right and bottom edges lie just outside the rectangle, so the width is right - left with no
   1 added. */
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG;

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;

typedef struct tagPIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    /* The position of the lowest red bit in a pixel: 8 bits with a shift of 16 are the mask
       0x00FF0000. */
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR;

/* Only the display fields are used; the printer fields are kept as padding
 * so that the layout and size match Windows'. */
typedef struct _devicemodeA {
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    POINTL dmPosition;
    DWORD dmDisplayOrientation;
    DWORD dmDisplayFixedOutput;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    BYTE dmFormName[32];
    /* Brings the offset to 104, so the DWORDs after it need no padding; those 13 make up the
       remaining 52 of the 156 bytes. */
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmICMMethod;
    DWORD dmICMIntent;
    DWORD dmMediaType;
    DWORD dmDitherType;
    DWORD dmReserved1;
    DWORD dmReserved2;
    DWORD dmPanningWidth;
    DWORD dmPanningHeight;
} DEVMODEA;

typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    /* Positive means that the bottom row is stored first, negative that the top row is. Take the
       absolute value before sizing a buffer. */
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    /* May be 0 for BI_RGB, and then the size is computed. Rows are padded to four bytes: three
       24-bit pixels are 9 bytes and occupy 12. */
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    /* For 8 bits per pixel or fewer, 0 means a full colour table: 256 entries at 8 bits. */
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

/* Blue comes first in memory, so on a little-endian machine the four bytes read as the number
   0x00RRGGBB. */
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    /* Declared with one entry but followed by as many as the format needs. A 256-colour bitmap
       takes 40 + 256 * 4 = 1064 bytes, which the caller has to allocate. */
    RGBQUAD bmiColors[1];
} BITMAPINFO;

#ifdef __cplusplus
/* Windows' own sizes for the pointer size at hand: 64-bit, or 32-bit. */
static_assert(sizeof(void*) == 8 || sizeof(void*) == 4, "pointer size");
static_assert(sizeof(LARGE_INTEGER) == 8, "LARGE_INTEGER");
static_assert(sizeof(POINT) == 8 && sizeof(RECT) == 16, "POINT, RECT");
static_assert(sizeof(MSG) == (sizeof(void*) == 8 ? 48 : 28), "MSG");
static_assert(sizeof(WNDCLASSEXA) == (sizeof(void*) == 8 ? 80 : 48), "WNDCLASSEXA");
static_assert(sizeof(PIXELFORMATDESCRIPTOR) == 40, "PIXELFORMATDESCRIPTOR");
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA");
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER");
static_assert(sizeof(RGBQUAD) == 4, "RGBQUAD");
#endif

/* ---- Process, module and clock (KERNEL32) ---- */
HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName);
/* The compiler may drop whatever follows a call, so an implementation must never return. */
__attribute__((noreturn)) void WINAPI ExitProcess(UINT exitCode);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count);
/* Wraps to 0 after about 49.7 days. Subtract two readings as DWORDs and the difference survives
   the wrap: 5 - 0xFFFFFFFB is 10. */
DWORD WINAPI GetTickCount(void);
void WINAPI Sleep(DWORD milliseconds);

/* ---- Entry point: the program defines it, the platform calls it ---- */
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

/* ---- Message queue (USER32) ---- */
BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
/* Has three kinds of result: positive for a message, 0 for WM_QUIT, negative for an error. A loop
   that tests only for nonzero would go on after an error. */
BOOL WINAPI GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax);
/* Turns key presses into WM_CHAR messages, so it comes before DispatchMessageA in a loop. */
BOOL WINAPI TranslateMessage(const MSG* msg);
LRESULT WINAPI DispatchMessageA(const MSG* msg);
/* Returns before the message is handled, so what lParam points to must outlive the call;
   SendMessageA returns only after the window procedure has. */
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void WINAPI PostQuitMessage(int exitCode);
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

/* ---- Window classes and windows (USER32) ---- */
WORD WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass);
/* Width and height include the frame. For a WS_CHILD window, x and y count from the parent's
   client area and menu carries the control's id. */
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
BOOL WINAPI DestroyWindow(HWND window);
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
BOOL WINAPI ShowWindow(HWND window, int command);
BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL WINAPI SetForegroundWindow(HWND window);
HWND WINAPI SetFocus(HWND window);
HWND WINAPI GetFocus(void);
HWND WINAPI GetDesktopWindow(void);
BOOL WINAPI IsWindow(HWND window);
BOOL WINAPI IsWindowVisible(HWND window);
BOOL WINAPI GetWindowRect(HWND window, RECT* rect);
BOOL WINAPI GetClientRect(HWND window, RECT* rect);
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase);
/* A WM_PAINT handler has to call this when it is done, or the area stays invalid and WM_PAINT
   keeps coming. */
BOOL WINAPI ValidateRect(HWND window, const RECT* rect);
HDC WINAPI GetDC(HWND window);
int WINAPI ReleaseDC(HWND window, HDC deviceContext);
int WINAPI GetSystemMetrics(int index);
HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);
/* In Windows this moves a counter up or down and the cursor shows while it is 0 or more, so calls
   to hide and show have to balance. */
int WINAPI ShowCursor(BOOL show);
LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);

/* ---- Dialogs and controls (USER32) ---- */
HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                               DLGPROC dialogProc, LPARAM initParam);
BOOL WINAPI EndDialog(HWND dialog, INT_PTR result);
HWND WINAPI GetDlgItem(HWND dialog, int id);
BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check);
UINT WINAPI IsDlgButtonChecked(HWND dialog, int id);
/* Returns when the box is gone, running its own message loop meanwhile, so the program's window
   procedures are called during it. The result is 0 if the box could not be made or ended without
   an answer. */
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

/* ---- GDI32 ---- */
HGDIOBJ WINAPI GetStockObject(int object);
BOOL WINAPI DeleteObject(HGDIOBJ object);
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCSTR faceName);
HANDLE WINAPI LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int width, int height,
                         UINT flags);
int WINAPI GetDIBits(HDC deviceContext, HBITMAP bitmap, UINT startScan, UINT scanLines, LPVOID bits,
                     BITMAPINFO* info, UINT usage);
int WINAPI ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request);
/* Comes before wglCreateContext, which returns null for a device context without a config. */
BOOL WINAPI SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* request);
int WINAPI DescribePixelFormat(HDC deviceContext, int format, UINT size,
                               PIXELFORMATDESCRIPTOR* description);
BOOL WINAPI SwapBuffers(HDC deviceContext);

/* ---- WGL ---- */
HGLRC WINAPI wglCreateContext(HDC deviceContext);
/* A null context releases the current one and succeeds, whatever the device context is. */
BOOL WINAPI wglMakeCurrent(HDC deviceContext, HGLRC context);
BOOL WINAPI wglDeleteContext(HGLRC context);
HGLRC WINAPI wglGetCurrentContext(void);
HDC WINAPI wglGetCurrentDC(void);
/* Returns null while no context is current. GLX may return an address even for a function the
   driver lacks, so look for the extension first. */
PROC WINAPI wglGetProcAddress(LPCSTR name);

#ifdef __cplusplus
}
#endif

#endif /* RC_INVOKED */
#endif /* INTRO_PLATFORM_WINDOWS_H */
