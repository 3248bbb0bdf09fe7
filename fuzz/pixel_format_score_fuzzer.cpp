// libFuzzer target: any framebuffer configs, as a GLX server may describe
// them, scored against any request. Negative exactly for what cannot serve;
// the choice is the first of the best; and, for a config that serves, getting
// closer to the request never costs score, nor does having less beyond it.
#include "fuzz_check.h"
#include "gl/pixel_format_score.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <stdint.h>

#include <algorithm>
#include <vector>

namespace {

// Mostly counts a buffer may have, else any int.
int bitCount(FuzzedDataProvider& input) {
    return input.ConsumeBool() ? input.ConsumeIntegralInRange(0, 64) : input.ConsumeIntegral<int>();
}

int depthOf(FuzzedDataProvider& input) {
    const int common[] = {24, 32, 16, 8};
    return input.ConsumeBool() ? input.PickValueInArray(common) : input.ConsumeIntegral<int>();
}

PixelFormatRequest requestFrom(FuzzedDataProvider& input) {
    PixelFormatRequest request;
    request.doubleBuffered = input.ConsumeBool();
    request.rgba = input.ConsumeBool();
    request.colorBits = bitCount(input);
    request.alphaBits = bitCount(input);
    request.depthBits = bitCount(input);
    request.stencilBits = bitCount(input);
    return request;
}

FramebufferConfigRecord configFrom(FuzzedDataProvider& input) {
    FramebufferConfigRecord config;
    config.visualId = input.ConsumeIntegralInRange<unsigned long>(0, 4);
    config.visualDepth = depthOf(input);
    config.drawsToWindow = input.ConsumeBool();
    config.rgba = input.ConsumeBool();
    config.doubleBuffered = input.ConsumeBool();
    config.stereo = input.ConsumeBool();
    config.redBits = bitCount(input);
    config.greenBits = bitCount(input);
    config.blueBits = bitCount(input);
    config.alphaBits = bitCount(input);
    config.depthBits = bitCount(input);
    config.stencilBits = bitCount(input);
    config.accumBits = bitCount(input);
    config.samples = input.ConsumeBool() ? input.ConsumeIntegral<int>() : 0;
    config.slow = input.ConsumeBool();
    return config;
}

bool inByte(int bits) {
    return bits >= 0 && bits <= 255;
}

bool canServe(const PixelFormatRequest& request, const FramebufferConfigRecord& config,
              int screenDepth) {
    return config.visualId != 0 && config.drawsToWindow && config.visualDepth == screenDepth &&
           config.rgba == request.rgba && config.doubleBuffered == request.doubleBuffered &&
           inByte(config.redBits) && inByte(config.greenBits) && inByte(config.blueBits) &&
           inByte(config.alphaBits) && inByte(config.depthBits) && inByte(config.stencilBits) &&
           inByte(config.accumBits);
}

int requested(int bits) {
    return std::clamp(bits, 0, 255);
}

struct Scorer {
    const PixelFormatRequest& request;
    int screenDepth;
    unsigned long preferred;
    long operator()(const FramebufferConfigRecord& config) const {
        return scorePixelFormat(request, config, screenDepth, preferred);
    }
};

// Each change brings a serving config closer to the request, or has it hold less
// beyond it; `strictly` where the score must then be higher.
void checkCloser(const Scorer& score, const FramebufferConfigRecord& config) {
    const long before = score(config);
    const PixelFormatRequest& request = score.request;
    auto expectNoWorse = [&](FramebufferConfigRecord changed, bool strictly, const char* promise) {
        const long after = score(changed);
        fuzzCheck(strictly ? after > before : after >= before, promise);
    };
    FramebufferConfigRecord c = config;
    if (request.alphaBits > 0 && config.alphaBits == 0) {
        c.alphaBits = 8;
        expectNoWorse(c, true, "alpha when asked for it scores higher");
    }
    c = config;
    if (config.depthBits < requested(request.depthBits)) {
        ++c.depthBits;
        expectNoWorse(c, true, "a depth bit nearer the request scores higher");
    } else if (config.depthBits > requested(request.depthBits)) {
        --c.depthBits;
        expectNoWorse(c, false, "fewer depth bits beyond the request cost nothing");
    }
    c = config;
    const int colour = config.redBits + config.greenBits + config.blueBits;
    if (colour < std::min(requested(request.colorBits), 24) && config.redBits < 255) {
        ++c.redBits;
        expectNoWorse(c, true, "a colour bit nearer the request scores higher");
    }
    c = config;
    if (config.stencilBits < requested(request.stencilBits)) {
        ++c.stencilBits;
        expectNoWorse(c, true, "a stencil bit nearer the request scores higher");
    }
    c = config;
    if (c.slow) {
        c.slow = false;
        expectNoWorse(c, true, "a config not marked slow scores higher");
    }
    c = config;
    c.samples = 0;
    c.stereo = false;
    c.accumBits = 0;
    expectNoWorse(c, false, "no multisampling, stereo or accumulation beyond the request");
    c = config;
    if (score.preferred != 0) {
        c.visualId = score.preferred;
        expectNoWorse(c, false, "the window's own visual scores no lower");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const PixelFormatRequest request = requestFrom(input);
    const int screenDepth = depthOf(input);
    const unsigned long preferred = input.ConsumeIntegralInRange<unsigned long>(0, 4);
    std::vector<FramebufferConfigRecord> configs(input.ConsumeIntegralInRange<size_t>(0, 6));
    for (FramebufferConfigRecord& config : configs)
        config = configFrom(input);

    const Scorer score{request, screenDepth, preferred};
    std::vector<long> scores;
    for (const FramebufferConfigRecord& config : configs) {
        scores.push_back(score(config));
        fuzzCheck((scores.back() >= 0) == canServe(request, config, screenDepth),
                  "negative exactly for configs that cannot serve");
        if (scores.back() >= 0)
            checkCloser(score, config);
    }

    const int chosen = choosePixelFormatIndex(request, configs, screenDepth, preferred);
    const auto best = std::max_element(scores.begin(), scores.end());
    if (best == scores.end() || *best < 0) {
        fuzzCheck(chosen == -1, "-1 when none can serve");
        return 0;
    }
    fuzzCheck(chosen == static_cast<int>(best - scores.begin()), "the first of the best");
    return 0;
}
