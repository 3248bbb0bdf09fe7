// libFuzzer target: any list of display modes, as an X server may report them,
// against any request. Refresh rates are finite and not negative; the mode
// chosen has the size and a refresh that answers the request, is the current
// one where that answers, else the first of the closest; -1 only when none
// answers.
#include "display_mode/mode_matching.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <math.h>
#include <stdint.h>

#include <vector>

namespace {

// Mostly sizes from a short list, so that modes and requests meet.
unsigned int sizeFrom(FuzzedDataProvider& input) {
    const unsigned int common[] = {640, 480, 800, 600, 1024, 768, 0, 1};
    return input.ConsumeBool() ? input.PickValueInArray(common)
                               : input.ConsumeIntegral<unsigned int>();
}

ModeTiming modeFrom(FuzzedDataProvider& input) {
    ModeTiming mode;
    mode.id = input.ConsumeIntegralInRange<unsigned long>(0, 8);
    mode.width = sizeFrom(input);
    mode.height = sizeFrom(input);
    mode.dotClock = input.ConsumeBool() ? input.ConsumeIntegral<unsigned long>()
                                        : input.ConsumeIntegralInRange<unsigned long>(0, 200000000);
    mode.hTotal = input.ConsumeBool() ? input.ConsumeIntegral<unsigned int>()
                                      : input.ConsumeIntegralInRange(0u, 4000u);
    mode.vTotal = input.ConsumeBool() ? input.ConsumeIntegral<unsigned int>()
                                      : input.ConsumeIntegralInRange(0u, 4000u);
    mode.doubleScan = input.ConsumeBool();
    mode.interlaced = input.ConsumeBool();
    return mode;
}

bool answers(const ModeTiming& mode, const ModeRequest& request) {
    return mode.width == request.width && mode.height == request.height &&
           refreshMatches(refreshRate(mode), request.refresh);
}

double distanceOf(const ModeTiming& mode, const ModeRequest& request) {
    const double rate = refreshRate(mode);
    return request.refresh > 1 && rate > 0 ? fabs(rate - request.refresh) : 0;
}

void checkRate(const ModeTiming& mode) {
    const double rate = refreshRate(mode);
    fuzzCheck(isfinite(rate) && rate >= 0, "a refresh rate is finite and not negative");
    const bool known = mode.dotClock != 0 && mode.hTotal != 0 && mode.vTotal != 0;
    fuzzCheck((rate > 0) == known, "0 exactly when the timing is unknown");
}

void checkRefreshMatch(double actual, unsigned int requested) {
    const bool expected = requested <= 1 || actual <= 0 || fabs(actual - requested) <= 1.0;
    fuzzCheck(refreshMatches(actual, requested) == expected, "within 1 Hz, or any refresh");
}

void checkDepth(unsigned int requested, int screenDepth) {
    bool expected;
    if (screenDepth == 24 || screenDepth == 32)
        expected = requested == 24 || requested == 32;
    else
        expected = screenDepth > 0 && requested == static_cast<unsigned int>(screenDepth);
    fuzzCheck(bitsPerPixelFits(requested, screenDepth) == expected, "the screen's own depth only");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    ModeRequest request;
    request.width = sizeFrom(input);
    request.height = sizeFrom(input);
    request.refresh = input.ConsumeBool() ? input.ConsumeIntegralInRange(0u, 240u)
                                          : input.ConsumeIntegral<unsigned int>();
    const unsigned long current = input.ConsumeIntegralInRange<unsigned long>(0, 8);
    checkDepth(input.ConsumeIntegral<unsigned int>(), input.ConsumeIntegral<int>());
    checkRefreshMatch(input.ConsumeFloatingPoint<double>(), request.refresh);
    std::vector<ModeTiming> modes(input.ConsumeIntegralInRange<size_t>(0, 12));
    for (ModeTiming& mode : modes) {
        mode = modeFrom(input);
        checkRate(mode);
        checkRefreshMatch(refreshRate(mode), request.refresh);
    }

    int firstAnswering = -1, currentAnswering = -1, closest = -1;
    for (size_t i = 0; i < modes.size(); ++i) {
        if (!answers(modes[i], request))
            continue;
        const int index = static_cast<int>(i);
        if (firstAnswering < 0)
            firstAnswering = index;
        if (currentAnswering < 0 && modes[i].id == current)
            currentAnswering = index;
        if (closest < 0 || distanceOf(modes[i], request) < distanceOf(modes[closest], request))
            closest = index;
    }
    const int chosen = findMatchingMode(modes, request, current);
    if (firstAnswering < 0)
        fuzzCheck(chosen == -1, "-1 when no mode answers");
    else if (currentAnswering >= 0)
        fuzzCheck(chosen == currentAnswering, "the current mode when it answers");
    else
        fuzzCheck(chosen == closest, "else the first of the closest refresh");
    return 0;
}
