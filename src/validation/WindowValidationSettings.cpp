/*
 * Builds the settings window twice, light then dark, from the production factory, moves it far
 * offscreen and lays it out without showing it. It then checks the window's level, fixed size,
 * content and window buttons, prints a GEOMETRY line and saves a snapshot. The appearance
 * preference is written into the shared store before each window is made, so the dark pass leaves
 * it set to dark.
 */
#include "WindowValidationSettings.h"

#include "ValidationClock.h"
#include "ValidationLayout.h"
#include "ValidationLine.h"
#include "core/Store.h"
#include "interface/WindowButton.h"
#include "platform/Application.h"
#include "platform/ScreenRect.h"
#include "settings/SettingsView.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowFactory.h"
#include "shell/ClipWindow.h"

#include <QDir>

namespace tz::WindowValidationSettings {
namespace {

// Far outside every screen, in y-up coordinates.
constexpr double offscreen = -10000;

// Formats x, y, width and height as comma-separated numbers, for example "0, 24, 1440, 852".
QString rectText(double x, double y, double width, double height)
{
    return QStringLiteral("%1, %2, %3, %4").arg(x).arg(y).arg(width).arg(height);
}

QString rectText(const ScreenRect& rect) { return rectText(rect.x, rect.y, rect.width, rect.height); }

QString rectText(const QRect& rect) { return rectText(rect.x(), rect.y(), rect.width(), rect.height()); }

// A window flagged to stay on top counts as floating; every other window counts as normal.
int levelOf(const QWidget& window)
{
    return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? ClipWindow::floatingLevel : ClipWindow::normalLevel;
}

void window(const Fixtures& f, const QString& name)
{
    const bool dark = name == QLatin1String("dark");
    Preferences prefs = f.store.prefs();
    prefs.appearance = dark ? Appearance::Dark : Appearance::Light;
    f.store.setPrefs(prefs);
    const std::unique_ptr<SettingsWindow> settings = SettingsWindowFactory::make(&f.store, &f.shortcut, &f.login);
    settings->setAppearance(prefs.appearance);
    // The offscreen frame is built in y-up coordinates and converted to Qt's y-down coordinates
    // against the primary screen before the move.
    const QRectF qtFrame = ScreenRect{offscreen, offscreen, qreal(settings->width()), qreal(settings->height())}.toQt(
        ScreenRect::primaryGeometry());
    settings->move(qtFrame.topLeft().toPoint());
    QWidget& content = *settings->contentView();
    // Layout, a 100 ms wait that drains the store, then layout again, so that results delivered
    // during the wait are laid out too.
    ValidationLayout::layOut(settings.get());
    ValidationClock::settle(100, {&f.store});
    ValidationLayout::layOut(settings.get());

    // The settings window must sit at the main window's level and the viewer panel at normal
    // level, and the window's stay-on-top flag must agree with its reported level.
    ValidationLine::check(settings->level() == f.mainDouble.level() && levelOf(f.viewerPanel) == ClipWindow::normalLevel
                              && levelOf(*settings) == settings->level(),
                          name + QStringLiteral(" Settings/viewer use normal native levels"));
    // The window draws no frame of its own around the content, so nothing is inset.
    ValidationLine::info(QStringLiteral("GEOMETRY: %1 frame=%2 content=%3 safeArea=0, 0, 0, 0")
                             .arg(name,
                                  rectText(ScreenRect::fromQt(QRectF(settings->geometry()), ScreenRect::primaryGeometry())),
                                  rectText(content.rect())));
    // The window, its minimum and maximum sizes, the content, and the view inside it must all
    // equal fullSize at the content's origin 0, 0.
    const QRect full(QPoint(), SettingsWindow::fullSize);
    const SettingsView* view = settings->view();
    ValidationLine::check(settings->size() == full.size() && settings->minimumSize() == full.size()
                              && settings->maximumSize() == full.size() && content.geometry() == full && view
                              && content.isAncestorOf(view) && QRect(view->mapTo(&content, QPoint()), view->size()) == full,
                          name + QStringLiteral(" Settings surface fills the entire fixed-size native frame"));
    // A missing button is fatal rather than a failed check, since the loop cannot test the
    // placement of a button that is not there.
    for (const QString& label : {QStringLiteral("close"), QStringLiteral("minimize"), QStringLiteral("zoom")}) {
        const WindowButton* button = settings->windowButton(label);
        if (!button)
            ValidationLine::fatal(QStringLiteral("Missing native traffic control"));
        ValidationLine::check(content.isAncestorOf(button) && !button->isHidden()
                                  && content.rect().contains(QRect(button->mapTo(&content, QPoint()), button->size())),
                              name + QStringLiteral(" native ") + label
                                  + QStringLiteral(" traffic light is inside content surface"));
    }
    // A failed snapshot is ignored: the checks do not depend on the files.
    settings->grab().save(QDir(f.snapshotFolder).filePath(QStringLiteral("settings-%1-native-frame.png").arg(name)),
                          "PNG");
    ValidationLine::check(!settings->isVisible() && !Application::isActive(),
                          QStringLiteral("Settings geometry/render tests never order the window"));
}

}  // namespace

void run(const Fixtures& fixtures)
{
    for (const QString& name : {QStringLiteral("light"), QStringLiteral("dark")})
        window(fixtures, name);
}

}  // namespace tz::WindowValidationSettings
