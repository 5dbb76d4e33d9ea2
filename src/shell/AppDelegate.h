#pragma once

#include "ClipWindow.h"
#include "StatusItem.h"
#include "WindowPlacement.h"
#include "core/Clip.h"
#include "interface/Sheet.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace tz {

class Defaults;
class DisplayIdentity;
class ExportPanels;
class HotKeyService;
class LoginItem;
class LoginSetting;
class MainView;
class PreviewView;
class QuickLookController;
class ScreenWatcher;
class SettingsWindow;
class ShelfAnimator;
class ShortcutManager;
class StackView;
class Store;

// The application delegate of the interface mode. It owns, for the life of the
// process, the store, the global shortcut, the login setting, the window placement,
// the tray icon, the three borderless windows and the export dialogs, and from
// their first use the settings window and the viewer; at launch it builds the
// interface, connects the store's events and the views' and windows' requests
// (signals) to itself, starts capture and shows the main window.
// It also keeps the activation policy: regular while a window is up, accessory
// otherwise.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // What the delegate runs on; tests hand in scratch ones.
    struct Services {
        std::unique_ptr<Store> store;
        std::shared_ptr<Defaults> defaults;
        std::shared_ptr<LoginItem> loginItem;
        std::shared_ptr<DisplayIdentity> displays;
        // The desktop's hot keys when none.
        std::shared_ptr<HotKeyService> hotKeys = {};
    };

    // The store on the clipboard and the history file, the standard defaults, the
    // XDG autostart entry and the system's displays.
    AppDelegate();
    explicit AppDelegate(Services services);
    ~AppDelegate() override;

    Store& store() { return *m_store; }
    LoginSetting& login() { return *m_login; }
    ShortcutManager& shortcut() { return *m_shortcut; }
    WindowPlacement& placement() { return m_placement; }
    // Absent before launch.
    ClipWindow* mainWindow() const { return m_main.get(); }
    ClipWindow* stackShelf() const { return m_stack.get(); }
    ClipWindow* previewShelf() const { return m_preview.get(); }
    StatusItem* statusItem() const { return m_status; }
    // Made by the first showSettings() and kept from then on.
    SettingsWindow* settingsWindow() const { return m_settingsWindow.get(); }

    // At the latest this long after the launch, the rest of a large history is read.
    static constexpr int historyReadDeadlineMs = 1000;

    // Builds and shows the interface, then reads the rest of a large history; run
    // once the event loop turns.
    void applicationDidFinishLaunching();

    void show();
    // Hides the main window and both shelves.
    void hide();
    void showSettings();
    void applyAppearance();
    // Places the main window for the current displays; unless forced, only when
    // it was not yet placed for them.
    void restorePosition(bool force);
    // Remembers the main window's position after the user dragged it.
    void saveMainPosition();
    // The settings window is closing: a shortcut recording ends with it.
    void settingsClosing();
    void updateShelves(bool animated);
    void windowDidMove(ClipWindow* window);

    // What the tray menu and the window commands do (AppDelegateStatus.cpp).
    void pause();
    void toggleLogin();
    void quit();
    void help();
    void confirmPurgeAll();
    // The purge-all confirmation while it is up on the main window.
    Sheet* purgeSheet() const { return m_purgeSheet; }

    // The viewer (AppDelegateQuickLook.cpp), made on first use.
    QuickLookController& quickLook();
    // The viewer request of the preview shelf's picture (at actual size) and of Space.
    void showQuickLook(const Clip& clip, const std::optional<Payload>& payload, bool actualSize);

protected:
    // The hosted views; each returns a new widget for its window to own.
    QWidget* makeMainContent();
    QWidget* makeStackContent();
    QWidget* makePreviewContent();

private:
    void buildMenu();
    void installPopupStyle();
    void readHistoryOnceShown();
    void createWindows();
    void connectCallbacks();
    void observeScreens();
    void connectLateCallbacks();
    void createStatusItem();
    void activate();
    void makeSettingsWindow();
    bool settingsVisible() const;
    std::vector<DisplayConfiguration> currentScreens() const;
    bool hasAttachedSheet() const;

    // What the Escape and key rules read, and the viewer's dismissal.
    bool shortcutRecording() const;
    bool viewerVisible() const;
    void dismissViewer();
    void installQuickLookInput();

    std::unique_ptr<Store> m_store;
    std::shared_ptr<Defaults> m_defaults;
    std::unique_ptr<ShortcutManager> m_shortcut;
    std::unique_ptr<LoginSetting> m_login;
    std::shared_ptr<DisplayIdentity> m_displays;
    QPointer<StatusItem> m_status;
    std::unique_ptr<ClipWindow> m_main;
    std::unique_ptr<ClipWindow> m_stack;
    std::unique_ptr<ClipWindow> m_preview;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    WindowPlacement m_placement;
    std::optional<QString> m_installedConfiguration;
    QPointer<ScreenWatcher> m_screenWatcher;
    QPointer<ShelfAnimator> m_shelves;
    QPointer<Sheet> m_purgeSheet;
    QPointer<MainView> m_mainView;
    QPointer<StackView> m_stackView;
    QPointer<PreviewView> m_previewView;
    ExportPanels* m_exports;
    // The main window's keyboard commands (Linux has no application menu bar).
    std::vector<QAction*> m_menuActions;
    bool m_moving = false;
    std::unique_ptr<QuickLookController> m_quickLook;
};

}  // namespace tz
