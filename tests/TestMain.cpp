// The entry point of every test program: a GUI application (a widget application
// when built with TZ_TEST_WIDGETS) on Qt's offscreen platform, with every folder
// the program reads or writes inside one scratch folder. Built with TZ_TEST_X11,
// it runs on the X server of DISPLAY when there is one, with the X11 backends.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#ifdef TZ_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <QTemporaryDir>
#ifdef TZ_TEST_X11
#include "platform/PlatformX11.h"
#endif

#include <cstdio>

namespace {

// Set before QGuiApplication exists and before any code asks for a path, so
// nothing ever reaches the real user's files.
bool redirectFolders(const QTemporaryDir& scratch)
{
    const struct {
        const char* variable;
        const char* folder;
    } folders[] = {{"HOME", "home"},         {"XDG_DATA_HOME", "data"},   {"XDG_CONFIG_HOME", "config"},
                   {"XDG_CACHE_HOME", "cache"}, {"XDG_RUNTIME_DIR", "run"}, {"TMPDIR", "tmp"}};
    for (const auto& [variable, folder] : folders) {
        const QString path = scratch.filePath(QString::fromLatin1(folder));
        if (!QDir().mkpath(path))
            return false;
        qputenv(variable, QFile::encodeName(path));
    }
    // Qt warns about a runtime folder that others can read.
    return QFile::setPermissions(scratch.filePath(QStringLiteral("run")),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

int main(int argc, char** argv)
{
#ifdef TZ_TEST_X11
    // Qt on xcb aborts without a display; offscreen lets every test skip instead.
    const bool offscreen = qEnvironmentVariableIsEmpty("DISPLAY");
#else
    const bool offscreen = qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
    if (offscreen)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    if (!scratch.isValid() || !redirectFolders(scratch)) {
        std::fprintf(stderr, "The scratch folder could not be made.\n");
        return 1;
    }
    TestApplication application(argc, argv);
#ifdef TZ_TEST_X11
    tz::PlatformX11::installWhenOnX11();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
