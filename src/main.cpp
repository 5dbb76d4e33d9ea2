/*
 * Starts the program through TezmorinMain, handing it the validation and self-test entry points
 * that its modes can run instead of the normal application.
 */
#include "shell/TezmorinMain.h"
#include "validation/NativeRenderer.h"
#include "validation/SelfTests.h"
#include "validation/WindowValidation.h"

int main(int argc, char** argv)
{
    tz::TezmorinMain::Modes modes;
    modes.validateWindows = tz::WindowValidation::run;
    modes.renderValidation = [] { tz::NativeRenderer::run(); };
    modes.selfTestCatalogue = tz::SelfTests::run;
    modes.selfTestIntegration = tz::SelfTests::integration;
    return tz::TezmorinMain::main(argc, argv, modes);
}
