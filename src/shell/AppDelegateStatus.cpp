// The tray icon's requests, the main window's commands and the alerts.
#include "AppDelegate.h"

#include "PurgeAllConfirmation.h"
#include "StatusItem.h"
#include "core/Store.h"
#include "platform/LoginSetting.h"
#include "settings/SettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>

namespace tz {
namespace {

const QString helpText = QStringLiteral(
    "Copy or cut to capture a clip. Click a row to preview it, then Copy again to recall it.\n\n"
    "Check clips in the order you want them. Shift-check adds a range in the direction you travel. "
    "Choose what goes between items and Copy stack.\n\n"
    "Settings controls previews, layout, themes and the opening shortcut. "
    "Closing the window keeps capture running.");

}  // namespace

void AppDelegate::buildMenu()
{
    // Linux shows no application menu bar: the commands of the application and
    // Help menus become the main window's own keys. Cut, copy, paste and select
    // all come with the text fields; hiding other applications has no meaning here.
    const auto add = [this](const QString& title, const QKeySequence& keys, void (AppDelegate::*slot)()) {
        auto* action = new QAction(title, this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        m_menuActions.push_back(action);
    };
    add(QStringLiteral("Settings…"), QKeySequence(Qt::CTRL | Qt::Key_Comma), &AppDelegate::showSettings);
    add(QStringLiteral("Hide Tezmorin"), QKeySequence(Qt::CTRL | Qt::Key_H), &AppDelegate::hide);
    add(QStringLiteral("Quit Tezmorin"), QKeySequence(Qt::CTRL | Qt::Key_Q), &AppDelegate::quit);
    add(QStringLiteral("How to use"), QKeySequence(Qt::Key_F1), &AppDelegate::help);
}

void AppDelegate::createStatusItem()
{
    m_status = new StatusItem(*m_store, *m_login, *m_shortcut, this);
    connect(m_status, &StatusItem::openRequested, this, &AppDelegate::show);
    connect(m_status, &StatusItem::pauseRequested, this, &AppDelegate::pause);
    connect(m_status, &StatusItem::settingsRequested, this, &AppDelegate::showSettings);
    connect(m_status, &StatusItem::loginToggleRequested, this, &AppDelegate::toggleLogin);
    connect(m_status, &StatusItem::helpRequested, this, &AppDelegate::help);
    connect(m_status, &StatusItem::quitRequested, this, &AppDelegate::quit);
    m_status->show();
}

void AppDelegate::pause()
{
    Preferences prefs = m_store->prefs();
    prefs.paused = !prefs.paused;
    m_store->setPrefs(prefs);
}

void AppDelegate::toggleLogin()
{
    m_login->set(!m_login->isEnabled());
    if (!m_login->error().isEmpty())
        m_store->setMessage(m_login->error());
}

void AppDelegate::quit()
{
    // A quit while a large history is still read waits for it, so that the clips
    // copied meanwhile are saved with it; the windows go first, as asked.
    if (!m_store->isLaunchFinished()) {
        hide();
        if (m_settingsWindow)
            m_settingsWindow->hide();
        if (m_status)
            m_status->hide();
        m_store->finishLaunch();
    }
    // Saves still queued finish as the store goes. exit(), not quit(): Qt 6's
    // quit() first asks every window to close, and the main window refuses (it hides).
    QCoreApplication::exit(0);
}

void AppDelegate::help()
{
    // Asked from the tray as well, so it belongs to no window: an alert window of its own.
    auto alert = std::make_unique<Sheet>(QStringLiteral("How to use Tezmorin"), helpText);
    alert->setDefaultButton(alert->addButton(QStringLiteral("Done"), Sheet::Role::normal));
    Sheet::run(std::move(alert), m_store.get());
}

void AppDelegate::confirmPurgeAll()
{
    if (m_store->clips().empty() || hasAttachedSheet())
        return;
    Sheet* sheet = PurgeAllConfirmation::make().release();
    const QPushButton* purge = sheet->buttons().value(1);
    QPointer<AppDelegate> self(this);
    connect(sheet, &Sheet::finished, this, [self, purge](QPushButton* clicked) {
        if (!self || clicked != purge)
            return;
        self->m_store->erase();
        self->dismissViewer();
    });
    if (!sheet->present(m_main.get())) {
        delete sheet;
        return;
    }
    m_purgeSheet = sheet;
}

}  // namespace tz
