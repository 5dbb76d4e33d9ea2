#include "shell/TezmorinMain.h"
#include "validation/SelfTests.h"

int main(int argc, char** argv)
{
    tz::TezmorinMain::Modes modes;
    modes.selfTestCatalogue = tz::SelfTests::run;
    modes.selfTestIntegration = tz::SelfTests::integration;
    return tz::TezmorinMain::main(argc, argv, modes);
}
