#pragma once

#include "MessageTimeout.h"
#include "core/Clip.h"
#include "WindowButton.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QTimer;

namespace tz {

class HistoryListView;
class MessageBanner;
class SearchField;
class SortGlyph;
class Store;
class Surface;
class SymbolButton;
class ThemedLabel;

// The whole content of the main window, 476 × 560: the header with the window
// buttons, the mark and Settings; the search row with the order button; the
// history list; the footer with the count, the capture state and the previews
// button; and the message banner over the bottom. It owns no data: it shows and
// changes the store, and window matters go out as requests (signals).
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 476;
    static constexpr int viewHeight = 560;
    static constexpr int headerHeight = 57;
    static constexpr int listHeight = 397;
    // One row and the list's bottom padding: what a small screen leaves at least.
    static constexpr int minimumListHeight = 77;
    static constexpr int footerHeight = 39;

    explicit MainView(Store* store, QWidget* parent = nullptr, MessageTimeout::Scheduler bannerScheduler = {});

    // One round window button calling `action`.
    static WindowButton* traffic(WindowButton::Role role, const QString& label, std::function<void()> action,
                                 QWidget* parent);

    Surface* surface() const { return m_surface; }
    // The strip the window is dragged by (between x = 90 and width − 62).
    QWidget* header() const { return m_header; }
    SearchField* searchField() const { return m_search; }
    SortGlyph* orderButton() const { return m_order; }
    SymbolButton* previewsButton() const { return m_previews; }
    HistoryListView* list() const { return m_list; }
    MessageBanner* banner() const { return m_banner; }
    QString countText() const;
    QString captureText() const;

    // True while the search field has the keyboard focus.
    bool isSearching() const;
    // Ctrl+F: the keyboard focus goes to the search field.
    void focusSearch();
    // A row was clicked: the focus leaves the search field.
    void endSearch();

signals:
    // Requests for the shell: the Settings button, the red and yellow window
    // buttons, the list's menus and keys, and the previews button.
    void settingsRequested();
    void closeRequested();
    void minimizeRequested();
    void exportRequested(const tz::Clip& clip);
    void purgeAllRequested();
    void viewerRequested(const tz::Clip& clip);
    void shelvesUpdateRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSearchRow();
    QWidget* makeFooter();
    void setupKeyboardFocus();
    void setupConnections();
    void showPrefs();
    void showClips();
    void scrollToNewest(bool countChanged);

    QPointer<Store> m_store;
    Surface* m_surface = nullptr;
    QWidget* m_header = nullptr;
    SymbolButton* m_settingsButton = nullptr;
    SearchField* m_search = nullptr;
    SortGlyph* m_order = nullptr;
    HistoryListView* m_list = nullptr;
    ThemedLabel* m_count = nullptr;
    QWidget* m_capture = nullptr;
    SymbolButton* m_previews = nullptr;
    MessageBanner* m_banner = nullptr;
    QTimer* m_dates = nullptr;
};

}  // namespace tz
