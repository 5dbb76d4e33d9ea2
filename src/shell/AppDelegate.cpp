#include "AppDelegate.h"

#include "ExportPanels.h"
#include "QuickLookController.h"
#include "ShelfAnimator.h"
#include "StatusItem.h"
#include "core/Store.h"
#include "interface/MainView.h"
#include "interface/PopupStyle.h"
#include "interface/PreviewView.h"
#include "interface/Sheet.h"
#include "interface/StackView.h"
#include "interface/Surface.h"
#include "interface/SystemAppearance.h"
#include "platform/Application.h"
#include "platform/Defaults.h"
#include "platform/DisplayIdentity.h"
#include "platform/LoginSetting.h"
#include "platform/Pasteboard.h"
#include "platform/ReduceMotion.h"
#include "platform/ScreenWatcher.h"
#include "platform/ShortcutManager.h"
#include "platform/WindowSystem.h"
#include "settings/SettingsWindow.h"
#include "settings/SettingsWindowFactory.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>

namespace tz {
namespace {

AppDelegate::Services systemServices()
{
    auto defaults = Defaults::standard();
    return {std::make_unique<Store>(Store::Mode::Persistent, Pasteboard::general(), defaults, std::nullopt,
                                    Store::LaunchRead::NewestFirst),
            defaults, LoginItem::system(), DisplayIdentity::system()};
}

// Calls `done` once the widget's first paint has returned, then goes.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* widget, std::function<void()> done) : QObject(widget), m_done(std::move(done))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // Queued: the paint and the flush of the window come first.
            QMetaObject::invokeMethod(this, [this] {
                m_done();
                deleteLater();
            }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> m_done;
};

}  // namespace

AppDelegate::AppDelegate() : AppDelegate(systemServices()) {}

AppDelegate::AppDelegate(Services services)
    : m_store(std::move(services.store)), m_defaults(std::move(services.defaults)),
      m_shortcut(std::make_unique<ShortcutManager>(m_defaults, true, std::move(services.hotKeys))),
      m_login(std::make_unique<LoginSetting>(std::move(services.loginItem))),
      m_displays(std::move(services.displays)), m_placement(m_defaults), m_exports(new ExportPanels(m_defaults, this))
{
}

// The windows go before the store their views show.
AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching()
{
    Application::setActivationPolicy(ActivationPolicy::Accessory);
    installPopupStyle();
    buildMenu();
    createWindows();
    connectCallbacks();
    installQuickLookInput();
    observeScreens();
    createStatusItem();
    connectLateCallbacks();
    applyAppearance();
    m_store->start();
    show();
    readHistoryOnceShown();
    // The settings file and the shortcut were tried when the delegate was made; a refusal shows now.
    QStringList refusals{m_defaults->refusal(), m_shortcut->feedback()};
    refusals.removeAll(QString());
    if (!refusals.isEmpty())
        m_store->setMessage(refusals.join(QLatin1Char('\n')));
}

void AppDelegate::readHistoryOnceShown()
{
    // The rest of a large history is read once the main window is painted: a read on
    // every core would hold up its first show. A window that does not paint soon
    // (off screen, hidden at once) does not hold up the history.
    const auto read = [store = QPointer<Store>(m_store.get())] {
        if (store)
            store->readRestOfHistory();
    };
    new FirstPaintWatch(m_mainView, read);
    QTimer::singleShot(historyReadDeadlineMs, this, read);
}

void AppDelegate::installPopupStyle()
{
    // Popups that open from no window (the tray menu) follow the preferences too.
    PopupStyle::install([store = QPointer<Store>(m_store.get())] {
        Palette palette;
        if (store)
            palette.theme = store->prefs().theme;
        palette.dark = Surface::requestedDark(store ? store->prefs().appearance : Appearance::Light)
                           .value_or(SystemAppearance::instance().isDark());
        return palette;
    });
}

void AppDelegate::observeScreens()
{
    // Handled after the current event: the watcher merges a burst of changes and defers it.
    m_screenWatcher = new ScreenWatcher(this);
    connect(m_screenWatcher, &ScreenWatcher::changed, this, [this] {
        restorePosition(true);
        quickLook().recoverFrame();
        updateShelves(false);
    });
}

void AppDelegate::connectLateCallbacks()
{
    connect(m_shortcut.get(), &ShortcutManager::openRequested, this, &AppDelegate::show);
    connect(m_shortcut.get(), &ShortcutManager::changed, this, [this] {
        if (m_status)
            m_status->refresh();
    });
    // Connected after the views, so that they show the new preferences first.
    connect(m_store.get(), &Store::prefsChanged, this, [this] {
        if (m_status)
            m_status->refresh();
        applyAppearance();
        updateShelves(true);
    });
    connect(m_store.get(), &Store::stackOrFocusChanged, this, [this] { updateShelves(true); });
    connect(m_mainView, &MainView::shelvesUpdateRequested, this, [this] { updateShelves(true); });
    // The login item may have changed in the desktop's settings meanwhile.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            m_login->refresh();
    }, Qt::QueuedConnection);
}

QWidget* AppDelegate::makeMainContent()
{
    m_mainView = new MainView(m_store.get());
    connect(m_mainView, &MainView::settingsRequested, this, &AppDelegate::showSettings);
    connect(m_mainView, &MainView::closeRequested, this, &AppDelegate::hide);
    connect(m_mainView, &MainView::minimizeRequested, this, &AppDelegate::hide);
    return m_mainView;
}

QWidget* AppDelegate::makeStackContent()
{
    m_stackView = new StackView(m_store.get());
    connect(m_stackView, &StackView::shelvesUpdateRequested, this, [this] { updateShelves(true); });
    return m_stackView;
}

QWidget* AppDelegate::makePreviewContent()
{
    m_previewView = new PreviewView(m_store.get());
    connect(m_previewView, &PreviewView::shelvesUpdateRequested, this, [this] { updateShelves(true); });
    return m_previewView;
}

void AppDelegate::createWindows()
{
    m_main = ClipWindow::make(ClipWindow::Kind::Main);
    m_stack = ClipWindow::make(ClipWindow::Kind::Shelf);
    m_preview = ClipWindow::make(ClipWindow::Kind::Shelf);
    m_main->setWindowTitle(QStringLiteral("Tezmorin"));
    m_main->setContent(makeMainContent());
    m_stack->setContent(makeStackContent());
    m_preview->setContent(makePreviewContent());
    for (QAction* action : m_menuActions)
        m_main->addAction(action);
    // The main window is never closed, only hidden.
    m_main->setClosable(false);
    connect(m_main.get(), &ClipWindow::closeRequested, this, &AppDelegate::hide);
    connect(m_main.get(), &ClipWindow::moved, this, [this] { windowDidMove(m_main.get()); });
    m_shelves = new ShelfAnimator(*m_main, *m_stack, *m_preview, this);
    connect(m_main.get(), &ClipWindow::activationChanged, m_shelves, &ShelfAnimator::restack);
}

void AppDelegate::connectCallbacks()
{
    connect(m_main.get(), &ClipWindow::escape, this, [this] {
        if (!m_shortcut->isRecording() && !hasAttachedSheet() && !viewerVisible())
            hide();
    });
    // Nothing may be written for a removed clip.
    connect(m_store.get(), &Store::clipsRemoved, m_exports, &ExportPanels::cancel);
    connect(m_store.get(), &Store::clipsRemoved, this, [this](const QSet<QUuid>& ids) {
        if (m_quickLook && m_quickLook->clipID() && ids.contains(*m_quickLook->clipID()))
            m_quickLook->dismiss(false);
    });
    connect(m_mainView, &MainView::exportRequested, this,
            [this](const Clip& clip) { m_exports->present(clip, m_main.get(), *m_store); });
    connect(m_mainView, &MainView::purgeAllRequested, this, &AppDelegate::confirmPurgeAll);
    connect(m_main.get(), &ClipWindow::userDidDrag, this, [this] {
        saveMainPosition();
        updateShelves(false);
    });
    quickLook().setOwner(m_main.get());
    // The preview shelf's picture opens the viewer at actual size.
    connect(m_previewView, &PreviewView::quickLookRequested, this, &AppDelegate::showQuickLook);
}

void AppDelegate::activate()
{
    // The window system activates the window itself when it is made key.
    Application::setActivationPolicy(ActivationPolicy::Regular);
}

void AppDelegate::show()
{
    // A shortcut another program held may be free by now.
    m_shortcut->retry();
    restorePosition(false);
    activate();
    m_main->showActivated();
    updateShelves(false);
}

void AppDelegate::hide()
{
    dismissViewer();
    m_main->hide();
    m_stack->hide();
    m_preview->hide();
    if (!settingsVisible())
        Application::setActivationPolicy(ActivationPolicy::Accessory);
}

void AppDelegate::makeSettingsWindow()
{
    m_settingsWindow = SettingsWindowFactory::make(m_store.get(), m_shortcut.get(), m_login.get());
    connect(m_settingsWindow.get(), &SettingsWindow::closeRequested, this, &AppDelegate::settingsClosing);
    // The application's commands answer in every window of ours, as a menu bar would.
    for (QAction* action : m_menuActions)
        m_settingsWindow->addAction(action);
    // Centred on the screen the user works on: the main window's, else the pointer's.
    const QScreen* screen = m_main && m_main->isVisible() ? m_main->screen() : QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        m_settingsWindow->setHeight(SettingsWindow::fittedHeight(screen->availableGeometry().height()));
        QRect frame(QPoint(), m_settingsWindow->size());
        frame.moveCenter(screen->availableGeometry().center());
        m_settingsWindow->move(frame.topLeft());
    }
}

void AppDelegate::showSettings()
{
    m_shortcut->retry();
    if (!m_settingsWindow)
        makeSettingsWindow();
    dismissViewer();
    applyAppearance();
    activate();
    SettingsWindow& window = *m_settingsWindow;
    if (window.isMinimized())
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    // As high as its screen lets it be, and wholly on it.
    const QScreen* screen = QGuiApplication::screenAt(window.geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window.fitInto(screen->availableGeometry());
    // On the desktop the user is on, not the one where it was last.
    window.winId();
    WindowSystem::moveToCurrentDesktop(window.windowHandle());
    // A frameless window can be mapped at the origin by the window manager;
    // moving it again after mapping puts it where it belongs.
    const QPoint position = window.pos();
    const bool wasVisible = window.isVisible();
    window.show();
    if (wasVisible)
        window.raise();
    if (window.pos() != position)
        window.move(position);
    window.activateWindow();
}

bool AppDelegate::settingsVisible() const { return m_settingsWindow && m_settingsWindow->isVisible(); }

void AppDelegate::applyAppearance()
{
    const Appearance appearance = m_store->prefs().appearance;
    const std::initializer_list<FramelessWindow*> windows{m_main.get(), m_stack.get(), m_preview.get(),
                                                          m_settingsWindow.get()};
    for (FramelessWindow* window : windows)
        if (window)
            window->setAppearance(appearance);
}

std::vector<DisplayConfiguration> AppDelegate::currentScreens() const
{
    return DisplayConfiguration::current(*m_displays);
}

void AppDelegate::restorePosition(bool force)
{
    const std::vector<DisplayConfiguration> screens = currentScreens();
    const QString key = DisplayConfiguration::key(screens);
    if (!force && m_installedConfiguration == key)
        return;
    const bool firstUse = !m_installedConfiguration && !m_placement.hasPosition(screens);
    const QPointF pointer = ScreenRect::pointFromQt(QCursor::pos(), ScreenRect::primaryGeometry());
    std::optional<QString> preferred;
    for (const DisplayConfiguration& screen : screens)
        if (!preferred && screen.frame.contains(pointer))
            preferred = screen.id;
    const std::optional<ScreenRect> previous =
        m_installedConfiguration ? std::optional(m_main->frame()) : std::nullopt;
    QSizeF size(ClipWindow::mainSize);
    auto frame = m_placement.resolve(size, screens, preferred, previous);
    if (!frame)
        return;
    // A screen shorter than the window: the window takes the visible height (its
    // list gives up the rest) and is placed again at that size by the same rules.
    const std::optional<DisplayConfiguration> screen = WindowPlacement::bestScreen(*frame, screens);
    const int height = m_main->fittedHeight(screen ? screen->visibleFrame.height : size.height());
    if (height != int(size.height())) {
        size.setHeight(height);
        frame = m_placement.resolve(size, screens, preferred, previous);
        if (!frame)
            return;
    }
    m_main->setHeight(height);
    m_moving = true;
    m_main->setFrame(*frame);
    m_installedConfiguration = key;
    m_moving = false;
    if (firstUse)
        m_placement.save(*frame, screens);
}

void AppDelegate::saveMainPosition()
{
    const std::vector<DisplayConfiguration> screens = currentScreens();
    // A drag made before the window was placed for these displays is not saved.
    if (m_installedConfiguration && *m_installedConfiguration == DisplayConfiguration::key(screens))
        m_placement.save(m_main->frame(), screens);
}

void AppDelegate::settingsClosing()
{
    // A recording left open would keep taking the keyboard.
    m_shortcut->setRecording(false);
    m_shortcut->setFeedback(QString());
    if (!m_main || !m_main->isVisible())
        Application::setActivationPolicy(ActivationPolicy::Accessory);
}

void AppDelegate::updateShelves(bool animated)
{
    if (!m_main || !m_main->isVisible() || !m_shelves)
        return;
    const Preferences& prefs = m_store->prefs();
    ShelfAnimator::Wanted wanted;
    wanted.stack = !m_store->selection().ids.empty();
    wanted.preview = prefs.previews && m_store->focused();
    wanted.previewRight = prefs.previewRight;
    m_shelves->update(wanted, animated && !ReduceMotion::isOn());
}

void AppDelegate::windowDidMove(ClipWindow* window)
{
    // While the delegate places the window itself, its callers lay the shelves out.
    if (window == m_main.get() && !m_moving)
        updateShelves(false);
}

bool AppDelegate::hasAttachedSheet() const { return Sheet::attached(m_main.get()) != nullptr; }

bool AppDelegate::shortcutRecording() const
{
    return m_shortcut && m_shortcut->isRecording();
}

}  // namespace tz
