// Draws the application's icon into a hicolor icon tree, for the install:
//   tz_app_icon <folder> <size>...   writes <folder>/<size>x<size>/apps/tezmorin.png
#include "interface/BrandMark.h"

#include <QDir>
#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Runs during the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: tz_app_icon <folder> <size>...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int pixels = QString::fromLatin1(argv[i]).toInt();
        const QString apps = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(pixels);
        if (pixels <= 0 || !QDir().mkpath(apps)
            || !tz::BrandMark::appIcon(pixels).save(apps + QStringLiteral("/tezmorin.png"))) {
            std::fprintf(stderr, "tz_app_icon: could not write the %s-pixel icon into %s\n", argv[i], argv[1]);
            return 1;
        }
    }
    return 0;
}
