// The picture files of the slides, in slide order. Plain names, so they are
// looked for in the current directory. The build draws and packages these
// files, and the tools and tests write them, by this list.
#pragma once

constexpr int slideCount = 5;

inline constexpr const char* slideImageFiles[slideCount] = {
    "Quenvale.bmp", "Ostrapel.bmp", "Lumbrith.bmp", "Caskadin.bmp", "Tirrowen.bmp",
};
