// The life of the process, from the setup dialog to the exit.
#pragma once

[[noreturn]] void programEntry();
