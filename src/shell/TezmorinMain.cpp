#include "TezmorinMain.h"

#include "AppDelegate.h"
#include "platform/Application.h"
#include "platform/ImageInfo.h"
#include "platform/PlatformX11.h"

#include <QApplication>
#include <QImageReader>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>

namespace tz::TezmorinMain {
namespace {

bool hasSwitch(int argc, const char* const* argv, const char* name)
{
    for (int i = 0; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0)
            return true;
    return false;
}

// Runs `mode` once the event loop turns, then ends the application.
void scheduleMode(const std::function<void()>& mode)
{
    QTimer::singleShot(0, qApp, [mode] {
        if (mode)
            mode();
        QCoreApplication::quit();
    });
}

}  // namespace

RunMode runMode(int argc, const char* const* argv)
{
    if (hasSwitch(argc, argv, "--validate-windows"))
        return RunMode::ValidateWindows;
    if (hasSwitch(argc, argv, "--render-validation"))
        return RunMode::RenderValidation;
    if (hasSwitch(argc, argv, "--self-test"))
        return RunMode::SelfTest;
    return RunMode::Interface;
}

int main(int argc, char** argv, const Modes& modes)
{
    const RunMode mode = runMode(argc, argv);
    // The validation modes never show a window: without a chosen platform they
    // run offscreen, so they also work without a display.
    if (mode != RunMode::Interface && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tezmorin"));
    QApplication::setQuitOnLastWindowClosed(false);
    QImageReader::setAllocationLimit(imageAllocationLimitMiB);
    PlatformX11::installWhenOnX11();

    std::unique_ptr<AppDelegate> delegate;
    switch (mode) {
    case RunMode::ValidateWindows:
        Application::setActivationPolicy(ActivationPolicy::Prohibited);
        std::setbuf(stdout, nullptr);
        scheduleMode(modes.validateWindows);
        break;
    case RunMode::RenderValidation:
        Application::setActivationPolicy(ActivationPolicy::Prohibited);
        scheduleMode(modes.renderValidation);
        break;
    case RunMode::SelfTest:
        Application::setActivationPolicy(ActivationPolicy::Prohibited);
        std::setbuf(stdout, nullptr);
        if (modes.selfTestCatalogue)
            modes.selfTestCatalogue();
        scheduleMode(modes.selfTestIntegration);
        break;
    case RunMode::Interface:
        delegate = std::make_unique<AppDelegate>();
        QTimer::singleShot(0, delegate.get(), &AppDelegate::applicationDidFinishLaunching);
        break;
    }
    const int status = QApplication::exec();
    std::fflush(stdout);
    return status;
}

}  // namespace tz::TezmorinMain
