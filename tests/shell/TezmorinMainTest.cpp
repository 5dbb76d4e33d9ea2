/*
 * Checks how TezmorinMain::runMode picks the run mode from the command line. The table fixes a
 * priority: window validation wins over render validation, which wins over self-test, wherever
 * each switch appears. A switch counts only as a whole argument spelled exactly, in lower case,
 * with two dashes. Anything else, including no arguments at all, gives the interface.
 */
#include "shell/TezmorinMain.h"

#include <gtest/gtest.h>

#include <vector>

namespace tz {
namespace {

using TezmorinMain::RunMode;

TEST(TezmorinMainTest, FirstSwitchInFixedOrderChoosesTheMode)
{
    const struct {
        const char* name;
        std::vector<const char*> arguments;
        RunMode mode;
    } cases[] = {
        {"no switch", {"tezmorin"}, RunMode::Interface},
        {"self-test", {"tezmorin", "--self-test"}, RunMode::SelfTest},
        {"window validation beats self-test", {"tezmorin", "--self-test", "--validate-windows"}, RunMode::ValidateWindows},
        {"window validation beats render", {"tezmorin", "--render-validation", "--validate-windows"},
         RunMode::ValidateWindows},
        {"render beats self-test", {"tezmorin", "--self-test", "--render-validation"}, RunMode::RenderValidation},
        {"render after other arguments", {"tezmorin", "-v", "file.txt", "--render-validation"}, RunMode::RenderValidation},
        {"switch with a value", {"tezmorin", "--self-test=1"}, RunMode::Interface},
        {"switch in capitals", {"tezmorin", "--SELF-TEST"}, RunMode::Interface},
        {"switch as a prefix", {"tezmorin", "--validate-windows-now"}, RunMode::Interface},
        {"single dash", {"tezmorin", "-self-test"}, RunMode::Interface},
        {"switch inside an argument", {"tezmorin", "x --self-test"}, RunMode::Interface},
        {"empty argument list", {}, RunMode::Interface},
    };
    // In the empty case the count is 0 and the pointer is whatever data() gives for an empty
    // vector, which may be null.
    for (const auto& c : cases)
        EXPECT_EQ(TezmorinMain::runMode(int(c.arguments.size()), c.arguments.data()), c.mode) << c.name;
}

}  // namespace
}  // namespace tz
