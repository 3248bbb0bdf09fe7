/*
 * Holds the single definition of the record the layer's display mode code shares.
 */
#include "display_mode/display_mode_state.h"

namespace layer {

DisplayModeState displayMode;

} // namespace layer
