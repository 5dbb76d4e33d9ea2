#include "TezmorinMain.h"

#include "AppDelegate.h"
#include "InstanceLock.h"
#include "QuitSignals.h"
#include "core/ExportTempItem.h"
#include "interface/BrandMark.h"
#include "interface/IconTheme.h"
#include "platform/Application.h"
#include "platform/PictureBudget.h"
#include "platform/PlatformX11.h"
#include "platform/Paths.h"
#include "platform/PrivateFolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QThreadPool>
#include <QTimer>

#include <csignal>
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

Q_LOGGING_CATEGORY(iconsCategory, "tezmorin.icons", QtWarningMsg)

void printLine(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

// The interface on the user's own history: only in folders that are the user's,
// and only as the one instance on its data folder.
int runInterface()
{
    const QString dataFolder = QFileInfo(Paths::historyFile()).path();
    for (const QString& folder : {dataFolder, Paths::settingsFolder()}) {
        if (const QString refusal = PrivateFolder::prepare(folder); !refusal.isEmpty()) {
            printLine(refusal);
            return 1;
        }
    }
    // Declared first, so that it is released after the store's last save.
    InstanceLock lock(dataFolder, qEnvironmentVariable("DISPLAY"));
    switch (lock.outcome()) {
    case InstanceLock::Outcome::Shown: return 0;
    case InstanceLock::Outcome::Refused: printLine(lock.message()); return 1;
    case InstanceLock::Outcome::Acquired: break;
    }
    // What exports killed midway left in their destinations; a large package may take a while.
    QThreadPool::globalInstance()->start([] { ExportTempItem::removeAbandoned(); });
    AppDelegate delegate;
    QObject::connect(&lock, &InstanceLock::showRequested, &delegate, [&delegate] {
        if (delegate.mainWindow())  // a request before the launch finished is already met by it
            delegate.show();
    });
    QuitSignals quitSignals;
    QObject::connect(&quitSignals, &QuitSignals::received, &delegate, &AppDelegate::quit);
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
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
    // Past a file-size limit a write then fails with EFBIG, reported as a failed
    // save, instead of the signal ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    // The validation modes never show a window: without a chosen platform they
    // run offscreen, so they also work without a display.
    if (mode != RunMode::Interface && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tezmorin"));
    QApplication::setApplicationVersion(QStringLiteral(TEZMORIN_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);
    // The taskbar shows the windows under the installed desktop entry's name and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("tezmorin"));
    QImageReader::setAllocationLimit(imageAllocationLimitMiB);
    PlatformX11::installWhenOnX11();
    // Said on the "tezmorin.icons" logging category: the program stays quiet unless asked.
    if (const QString theme = IconTheme::useInstalledWhenNoneConfigured(); !theme.isEmpty())
        qCInfo(iconsCategory, "No icon theme is configured; file icons come from the %s theme.", qPrintable(theme));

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
        QApplication::setWindowIcon(BrandMark::appIconSet());
        return runInterface();
    }
    const int status = QApplication::exec();
    std::fflush(stdout);
    return status;
}

}  // namespace tz::TezmorinMain
