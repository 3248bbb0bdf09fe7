#include "start/standard_streams.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

namespace layer {

void openClosedStandardStreams() {
    for (int stream = 0; stream <= 2; ++stream) {
        if (fcntl(stream, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lower numbers are open by now, so this takes the closed one;
        // without /dev/null there is nothing to put there.
        if (open("/dev/null", O_RDWR) < 0)
            return;
    }
}

} // namespace layer
