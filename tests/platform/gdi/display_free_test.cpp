// The layer's display-free base alone, linked as intro-record links it: what
// the scene calls to load its pictures works with no X library in the process,
// and MessageBoxA is one line on stderr until a box is registered.
#include "message_box/message_box_presenter.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <link.h>

#include <string>
#include <vector>

namespace {

int collectLoadedObject(dl_phdr_info* info, size_t, void* names) {
    static_cast<std::vector<std::string>*>(names)->push_back(info->dlpi_name);
    return 0;
}

TEST(DisplayFree, NoWindowSystemLibraryIsLoaded) {
    std::vector<std::string> loaded;
    dl_iterate_phdr(collectLoadedObject, &loaded);
    for (const char* library :
         {"libX11.", "libGLX.", "libXrandr.", "libXft.", "libXss.", "libXext.", "libdbus-1."}) {
        for (const std::string& name : loaded)
            EXPECT_EQ(name.find(library), std::string::npos) << name;
    }
}

TEST(DisplayFree, PictureLoadsAndIsFreed) {
    const std::string path = std::string(INTRO_BMPSUITE_DIR) + "/g/rgb24.bmp";
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bitmap, nullptr) << path;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    EXPECT_NE(GetDIBits(nullptr, bitmap, 0, 0, nullptr, &info, DIB_RGB_COLORS), 0);
    // The suite's picture is 127 x 64.
    EXPECT_EQ(info.bmiHeader.biWidth, 127);
    EXPECT_EQ(info.bmiHeader.biHeight, 64);
    EXPECT_EQ(DeleteObject(bitmap), TRUE);
    EXPECT_EQ(DeleteObject(nullptr), FALSE);
    // Stock objects are never freed: still the same object after a delete.
    HGDIOBJ brush = GetStockObject(BLACK_BRUSH);
    EXPECT_EQ(DeleteObject(brush), TRUE);
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), brush);
}

TEST(DisplayFree, MissingPictureIsNull) {
    EXPECT_EQ(LoadImageA(GetModuleHandleA(nullptr), "/nonexistent/Lumbrith.bmp", IMAGE_BITMAP, 0, 0,
                         LR_LOADFROMFILE),
              nullptr);
}

struct LineCase {
    const char* caption;
    const char* text;
    const char* line;
};

TEST(DisplayFree, MessageBoxWithoutPresenterIsOneLineOnStderr) {
    const LineCase cases[] = {
        {"OpenGL init. error !", "Can't load texture image",
         "display_free_test: OpenGL init. error !: Can't load texture image\n"},
        {"Intro", "Two lines\nof text", "display_free_test: Intro: Two lines of text\n"},
        {"Intro", "Windows' ending\r\n", "display_free_test: Intro: Windows' ending  \n"},
        {nullptr, "No caption", "display_free_test: No caption\n"},
        {"", "Empty caption", "display_free_test: Empty caption\n"},
        {"Intro", nullptr, "display_free_test: Intro: \n"},
    };
    for (const LineCase& c : cases) {
        testing::internal::CaptureStderr();
        const int answer = MessageBoxA(nullptr, c.text, c.caption, MB_ICONEXCLAMATION);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line) << c.line;
        EXPECT_EQ(answer, IDOK) << c.line;
    }
}

struct PresenterCall {
    HWND owner = nullptr;
    std::string text, caption;
    UINT type = 0;
    int calls = 0;
} presenterCall;

int recordingPresenter(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    presenterCall = {owner, text, caption, type, presenterCall.calls + 1};
    return IDCANCEL;
}

TEST(DisplayFree, RegisteredPresenterShowsTheBoxInstead) {
    layer::setMessageBoxPresenter(recordingPresenter);
    testing::internal::CaptureStderr();
    HWND owner = reinterpret_cast<HWND>(0x1234);
    const int answer = MessageBoxA(owner, "Text", "Caption", MB_ICONEXCLAMATION);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(presenterCall.calls, 1);
    EXPECT_EQ(presenterCall.owner, owner);
    EXPECT_EQ(presenterCall.text, "Text");
    EXPECT_EQ(presenterCall.caption, "Caption");
    EXPECT_EQ(presenterCall.type, static_cast<UINT>(MB_ICONEXCLAMATION));

    // Taken back: the line again, the presenter not called.
    layer::setMessageBoxPresenter(nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Text", "Caption", MB_OK), IDOK);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "display_free_test: Caption: Text\n");
    EXPECT_EQ(presenterCall.calls, 1);
}

} // namespace
