// Launchers and service managers may start a program with its standard
// streams closed. The next descriptor opened then takes the free number, and
// whatever writes to stderr (Mesa's warnings, the layer's own lines) writes
// into that file or socket instead: into the X connection, for one.
#pragma once

namespace layer {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed; open ones
// are left as they are. Runs before anything else opens a descriptor.
void openClosedStandardStreams();

} // namespace layer
