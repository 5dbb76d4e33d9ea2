/*
 * Checks that NativeRenderName builds image file names from theme, appearance, layout, state and
 * family, and that NativeRenderer::run writes one PNG per combination for whichever view factories
 * are set in its Views argument. Each rendering test sets only one factory, so only that family is
 * drawn, and the count that run returns must match the files left in a temporary folder. The tests
 * then reopen the images by the names that NativeRenderName gives, check their size against the
 * window size, and sample fixed pixels for transparency, lightness or the theme's accent colour.
 */
#include "QtPrinters.h"
#include "core/Store.h"
#include "interface/MainView.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "settings/SettingsView.h"
#include "validation/NativeRenderName.h"
#include "validation/NativeRenderer.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace tz {
namespace {

TEST(NativeRenderNameTest, NamesFollowThemeAppearanceLayoutAndState)
{
    // A true layout flag gives "stack-preview" and false gives "preview-stack", so ("native",
    // "light", true, 0, "main") becomes native-light-stack-preview-0-main.png.
    EXPECT_EQ(
        NativeRenderName::state(QStringLiteral("native"), QStringLiteral("light"), true, 0, QStringLiteral("main")),
        QStringLiteral("native-light-stack-preview-0-main.png"));
    EXPECT_EQ(NativeRenderName::state(QStringLiteral("ink"), QStringLiteral("dark"), false, 3, QStringLiteral("stack")),
              QStringLiteral("ink-dark-preview-stack-3-stack.png"));
    // combination joins theme, appearance and suffix with hyphens and adds ".png", with no layout
    // or state part.
    EXPECT_EQ(
        NativeRenderName::combination(QStringLiteral("ink"), QStringLiteral("dark"), QStringLiteral("settings-About")),
        QStringLiteral("ink-dark-settings-About.png"));
}

// The main-window family of the matrix: every theme, appearance, layout and state.
TEST(NativeRendererTest, MainImagesAreWrittenForTheWholeMatrixAtTheWindowSize)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    NativeRenderer::Views views;
    // Only the main factory is set, so run draws the main family alone and the settings count
    // stays out of the total.
    views.main = [](Store& store) { return new MainView(&store); };
    // 64 equals themes × appearances × 2 layouts × 4 states, the same product that the loops below
    // walk.
    EXPECT_EQ(NativeRenderer::run(views, folder.path()), 64);

    const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files);
    EXPECT_EQ(files.size(), 64);
    for (const QString& theme : NativeRenderer::themes)
        for (const QString& appearance : NativeRenderer::appearances)
            for (const bool right : {true, false})
                for (int n = 0; n < 4; ++n) {
                    const QString name = NativeRenderName::state(theme, appearance, right, n, QStringLiteral("main"));
                    // QImageReader reads the size from the file header, and a missing file gives
                    // an invalid size, so the streamed name shows which combination failed.
                    EXPECT_EQ(QImageReader(folder.filePath(name)).size(), QSize(476, 560)) << name.toStdString();
                }

    // The card's corners stay transparent; the dark panel is dark, the light one light.
    const QImage light(folder.filePath(QStringLiteral("orchid-light-stack-preview-0-main.png")));
    const QImage dark(folder.filePath(QStringLiteral("orchid-dark-stack-preview-0-main.png")));
    // (0,0) and (475,559) are the opposite corners of the 476×560 image, where the rounded card
    // leaves the pixels transparent.
    EXPECT_EQ(qAlpha(light.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(dark.pixel(475, 559)), 0);
    // x 238 is the horizontal middle of the 476-wide image, and y 20 lies near the top of the
    // panel.
    EXPECT_GT(light.pixelColor(238, 20).lightness(), 230);
    EXPECT_LT(dark.pixelColor(238, 20).lightness(), 60);
}


// The settings family: every tab in every theme and appearance at the window
// size, each image starting on its own tab, drawn in the theme's accent.
TEST(NativeRendererTest, SettingsImagesShowEachTabInEveryThemeAndAppearance)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    NativeRenderer::Views views;
    // Only the settings factory is set, and each call receives the tab that the image must open
    // on.
    views.settings = [](Store& store, ShortcutManager& shortcut, LoginSetting& login, const QString& tab) {
        return new SettingsView(&store, &shortcut, &login, tab);
    };
    // 32 is themes × appearances × tabs, which holds with four tabs, the count that the modulo 4
    // below also assumes.
    EXPECT_EQ(NativeRenderer::run(views, folder.path()), 32);
    EXPECT_EQ(QDir(folder.path()).entryList({QStringLiteral("*.png")}, QDir::Files).size(), 32);

    const std::map<QString, QString> accents = {
        {QStringLiteral("native"), QStringLiteral("#3478ed")}, {QStringLiteral("orchid"), QStringLiteral("#8260d8")},
        {QStringLiteral("glass"), QStringLiteral("#8260d8")}, {QStringLiteral("ink"), QStringLiteral("#b78959")}};
    // Inside each sidebar entry's fill, left of its symbol: 103 of header, then one entry every 36.
    const auto entry = [](int i) { return QPoint(16, 123 + 36 * i); };
    for (const QString& theme : NativeRenderer::themes)
        for (const QString& appearance : NativeRenderer::appearances)
            for (int i = 0; i < NativeRenderer::settingsTabs.size(); ++i) {
                const QString name = NativeRenderName::combination(
                    theme, appearance, QStringLiteral("settings-") + NativeRenderer::settingsTabs[i]);
                const QImage image(folder.filePath(name));
                // ASSERT stops the test here, because the pixel samples below would be meaningless
                // on a missing or wrongly sized image.
                ASSERT_EQ(image.size(), QSize(710, 570)) << name.toStdString();
                EXPECT_EQ(image.pixelColor(entry(i)).name(), accents.at(theme)) << name.toStdString();
                // The next tab, wrapping from the last to the first, must not carry the accent, so
                // only the image's own tab is highlighted.
                EXPECT_NE(image.pixelColor(entry((i + 1) % 4)).name(), accents.at(theme)) << name.toStdString();
                // (600,540) lies in the page area near the lower right, and a lightness below 100
                // must appear exactly in dark appearance.
                const int pageLightness = image.pixelColor(600, 540).lightness();
                EXPECT_EQ(pageLightness < 100, appearance == QLatin1String("dark")) << name.toStdString();
            }
}

}  // namespace
}  // namespace tz
