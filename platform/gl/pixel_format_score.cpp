#include "gl/pixel_format_score.h"

#include <algorithm>

namespace {

// Having what was asked for outweighs everything; then getting close to it.
constexpr long missingAlpha = 1000000;
constexpr long perMissingDepthBit = 10000;
constexpr long perMissingColourBit = 10000;

// A pixel format describes each buffer's bits in a byte.
constexpr int maxBits = 255;

long shortfall(int wanted, int have) {
    return have < wanted ? static_cast<long>(wanted) - have : 0;
}

// The server's attributes are any int; outside a byte they describe no real
// buffer, and the sums and differences below stay far from overflowing.
bool countsDescribable(const FramebufferConfigRecord& config) {
    for (int bits : {config.redBits, config.greenBits, config.blueBits, config.alphaBits,
                     config.depthBits, config.stencilBits, config.accumBits})
        if (bits < 0 || bits > maxBits)
            return false;
    return true;
}

// The program asks in a descriptor's bytes; anything beyond is asked for as a byte's worth.
int requested(int bits) {
    return std::clamp(bits, 0, maxBits);
}

} // namespace

long scorePixelFormat(const PixelFormatRequest& request, const FramebufferConfigRecord& config,
                      int screenDepth, unsigned long preferredVisualId) {
    if (config.visualId == 0 || !config.drawsToWindow || config.visualDepth != screenDepth)
        return -1;
    if (request.rgba != config.rgba || request.doubleBuffered != config.doubleBuffered ||
        !countsDescribable(config))
        return -1;
    const int depthBits = requested(request.depthBits);
    const int stencilBits = requested(request.stencilBits);
    long score = 10000000;
    if (request.alphaBits > 0 && config.alphaBits == 0)
        score -= missingAlpha;
    score -= perMissingDepthBit * shortfall(depthBits, config.depthBits);
    const int colourBits = config.redBits + config.greenBits + config.blueBits;
    const int wantedColour = std::min(requested(request.colorBits), 24);
    score -= perMissingColourBit * shortfall(wantedColour, colourBits);
    score -= 1000 * shortfall(stencilBits, config.stencilBits);
    // A config the implementation itself marks slow is a last resort.
    if (config.slow)
        score -= 500000;
    // Beyond the request, less is better: no multisampling, accumulation or stereo.
    if (config.samples > 0)
        score -= 3000;
    if (config.stereo)
        score -= 3000;
    if (config.accumBits > 0)
        score -= 500;
    if (stencilBits == 0 && config.stencilBits > 0)
        score -= 50;
    score -= 2 * std::max(0, config.depthBits - depthBits);
    if (config.visualId == preferredVisualId)
        score += 10;
    return score;
}

int choosePixelFormatIndex(const PixelFormatRequest& request,
                           const std::vector<FramebufferConfigRecord>& configs, int screenDepth,
                           unsigned long preferredVisualId) {
    int best = -1;
    long bestScore = -1;
    for (size_t i = 0; i < configs.size(); ++i) {
        const long score = scorePixelFormat(request, configs[i], screenDepth, preferredVisualId);
        // Strictly greater, so rejected configs at -1 are not picked and the earlier config wins a
        // tie. An empty list gives -1.
        if (score > bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}
