/*
 * Ranks framebuffer configs against a requested pixel format and picks the best. A config that
 * cannot serve at all scores -1; the others start from a large base and lose points for what they
 * lack, then smaller amounts for what they have in excess. The penalties differ by orders of
 * magnitude so that minor preferences mostly settle near ties.
 */
#include "gl/pixel_format_score.h"

#include <algorithm>

namespace {

// Having what was asked for outweighs everything; then getting close to it.
constexpr long missingAlpha = 1000000;
constexpr long perMissingDepthBit = 10000;
constexpr long perMissingColourBit = 10000;

// Surplus counts as 0 here; having more than was asked is penalised separately.
long shortfall(int wanted, int have) {
    return have < wanted ? wanted - have : 0;
}

} // namespace

long scorePixelFormat(const PixelFormatRequest& request, const FramebufferConfigRecord& config,
                      int screenDepth, unsigned long preferredVisualId) {
    // These are requirements, not preferences: no penalty or bonus can bring such a config back.
    if (config.visualId == 0 || !config.drawsToWindow || config.visualDepth != screenDepth)
        return -1;
    if (request.rgba != config.rgba || request.doubleBuffered != config.doubleBuffered)
        return -1;
    long score = 10000000;
    if (request.alphaBits > 0 && config.alphaBits == 0)
        score -= missingAlpha;
    // Asking for 24 depth bits and getting 16 costs 80000.
    score -= perMissingDepthBit * shortfall(request.depthBits, config.depthBits);
    const int colourBits = config.redBits + config.greenBits + config.blueBits;
    // A 32-bit request usually counts alpha, while the config's sum does not; without the cap,
    // 8-8-8 would appear 8 bits short.
    const int wantedColour = std::min(request.colorBits, 24);
    score -= perMissingColourBit * shortfall(wantedColour, colourBits);
    score -= 1000 * shortfall(request.stencilBits, config.stencilBits);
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
    if (request.stencilBits == 0 && config.stencilBits > 0)
        score -= 50;
    score -= 2 * std::max(0, config.depthBits - std::max(request.depthBits, 0));
    // Enough to outweigh four surplus depth bits, which cost 8, but no real shortfall.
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
