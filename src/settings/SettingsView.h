#pragma once

#include "core/Store.h"
#include "platform/LoginSetting.h"
#include "platform/ShortcutManager.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tz {

class Surface;
class ThemedLabel;

// The whole content of the settings window, 710 × 570 or less high: a sidebar with the
// mark, the name and the four tabs, and a scrolling page with the selected
// tab's title and cards. It owns no data: every control reads and writes the
// store, the shortcut manager and the login setting it is given.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 710;
    static constexpr int viewHeight = 570;
    static constexpr int sidebarWidth = 171;
    static constexpr int pagePadding = 26;

    // The tabs in order; each name is also its label.
    static const QStringList tabNames;
    // The symbol of a tab's entry; empty for an unknown name.
    static QString symbolFor(const QString& tab);

    SettingsView(Store* store, ShortcutManager* shortcut, LoginSetting* login,
                 const QString& startTab = QStringLiteral("General"), QWidget* parent = nullptr);

    QString tab() const { return m_tab; }
    // The tab action: stops a shortcut recording and clears its feedback (also
    // for the tab already selected), then selects `name` and builds its page. An
    // unknown name shows its title and no page.
    void selectTab(const QString& name);

    Store* store() const { return m_store; }
    ShortcutManager* shortcut() const { return m_shortcut; }
    LoginSetting* login() const { return m_login; }
    Surface* surface() const { return m_surface; }
    QScrollArea* pageScroll() const { return m_scroll; }
    // The current page (SettingsGeneralPage, SettingsAppearancePage,
    // SettingsHistoryPage or SettingsAboutPage), built when its tab is selected;
    // null for an unknown tab. Its controls follow the model themselves and read
    // their colours when they paint, so a theme change needs no rebuild.
    QWidget* page() const { return m_page; }


signals:
    void tabChanged(const QString& tab);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeSidebar();
    QWidget* makePageArea();
    void showPage();
    QWidget* makePage() const;

    QPointer<Store> m_store;
    QPointer<ShortcutManager> m_shortcut;
    QPointer<LoginSetting> m_login;
    QString m_tab;
    Surface* m_surface = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_pageColumn = nullptr;
    QWidget* m_titleBlock = nullptr;
    ThemedLabel* m_title = nullptr;
    QWidget* m_page = nullptr;
    std::vector<QWidget*> m_tabButtons;
};

}  // namespace tz
