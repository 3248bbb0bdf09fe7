// What the program and its display-mode guard say to each other. The guard is
// started as: <exe> --display-mode-guard <display name> <socket fd> <layout>.
// The socket is a stream pair: the guard sends `guardReady` once it holds its own X
// connection; the program sends `guardStandDown` after it restored the mode itself.
// End of stream means the program is gone: the guard restores.
#pragma once

constexpr const char* guardArgument = "--display-mode-guard";
constexpr char guardReady = 'R';
constexpr char guardStandDown = 'S';
