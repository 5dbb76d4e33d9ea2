#pragma once

#include <functional>

namespace tz {

// The process entry: picks the run mode from the arguments and runs the event loop.
namespace TezmorinMain {

// The validation modes, handed in by the executable so that the shell does not
// depend on the validation library.
struct Modes {
    std::function<void()> validateWindows;
    std::function<void()> renderValidation;
    std::function<void()> selfTestCatalogue;
    std::function<void()> selfTestIntegration;
};

enum class RunMode { ValidateWindows, RenderValidation, SelfTest, Interface };

// The first switch present, in the order "--validate-windows", "--render-validation",
// "--self-test"; the interface when none is.
RunMode runMode(int argc, const char* const* argv);

int main(int argc, char** argv, const Modes& modes);

}  // namespace TezmorinMain
}  // namespace tz
