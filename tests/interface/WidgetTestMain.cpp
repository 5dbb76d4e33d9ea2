// The entry point of the widget tests: like the shared test entry, but a widget
// application, which views need. Folders go to scratch before anything asks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Points each environment variable at its own new subfolder of scratch, and returns false as soon
// as one folder cannot be made.
bool redirectFolders(const QTemporaryDir& scratch)
{
    const char* const folders[][2] = {{"HOME", "home"},
                                      {"XDG_DATA_HOME", "data"},
                                      {"XDG_CONFIG_HOME", "config"},
                                      {"XDG_CACHE_HOME", "cache"},
                                      {"XDG_RUNTIME_DIR", "run"},
                                      {"TMPDIR", "tmp"}};
    for (const auto& [variable, folder] : folders) {
        const QString path = scratch.filePath(QString::fromLatin1(folder));
        if (!QDir().mkpath(path))
            return false;
        // encodeName gives the path in the local file-name encoding that the environment expects.
        qputenv(variable, QFile::encodeName(path));
    }
    // The runtime folder is limited to its owner, as the XDG runtime directory must be.
    return QFile::setPermissions(scratch.filePath(QStringLiteral("run")),
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

int main(int argc, char** argv)
{
    // An explicit QT_QPA_PLATFORM is respected; otherwise the tests run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir scratch;
    // Folders are redirected before QApplication exists, so Qt sees only the scratch locations.
    if (!scratch.isValid() || !redirectFolders(scratch)) {
        std::fprintf(stderr, "The scratch folder could not be made.\n");
        return 1;
    }
    // QApplication is constructed before InitGoogleTest and is destroyed before scratch, which is
    // removed last.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
