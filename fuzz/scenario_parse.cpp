// Any bytes as a scenario file: parsed, or refused with a ScenarioError; never a crash.
#include <cstddef>
#include <cstdint>

#include "app/run.h"
#include "app/scenario.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace aisle::app;
    static const StepRegistry* steps = [] {
        auto* r = new StepRegistry;  // lives for the fuzzer's process
        registerSteps(*r);
        return r;
    }();
    const auto lines = aisle::fuzz::lines(data, size);
    for (const auto& line : lines) {
        try {
            (void)splitWords(line);
        } catch (const ScenarioError&) {
        }
    }
    try {
        ScenarioPlayer player(*steps, "fuzz", lines);
        (void)player.currentStep();
    } catch (const ScenarioError&) {
    }
    return 0;
}
