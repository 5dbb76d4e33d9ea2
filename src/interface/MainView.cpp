/*
 * Builds the main window's content: a header with window buttons, brand title and settings button,
 * a search row, the history list and a footer with item count, capture status and previews toggle,
 * stacked in one column on a Surface card with a message banner over it. Buttons become signals of
 * the view or preference changes on the store, and the store's signals update the order glyph,
 * capture status and count. The tab chain is set up only after every control exists; the list is
 * where the keyboard goes by default, and a row click or a preview moves it there from the search
 * field. A timer repaints the list each second so relative dates advance, and the model's
 * refreshed signal brings new clips into view.
 */
#include "MainView.h"

#include "BrandMark.h"
#include "FocusRing.h"
#include "ColorHex.h"
#include "HistoryListView.h"
#include "HistoryModel.h"
#include "HistoryRowDelegate.h"
#include "InterfaceFont.h"
#include "MessageBanner.h"
#include "SearchField.h"
#include "Separator.h"
#include "SortGlyph.h"
#include "Surface.h"
#include "SymbolButton.h"
#include "ThemedLabel.h"
#include "core/Store.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tz {
namespace {

// Both side columns share this width, so the two stretches around the brand title keep it centred
// in the header.
constexpr int sideColumn = 70;
constexpr int brandSpacing = 8;
constexpr int relativeDateRefreshMs = 1000;

// The mark and the name, centred in the header. The widget keeps room for
// the mark's shadow on both sides, which leaves the pair centred.
class BrandTitle : public QWidget {
public:
    explicit BrandTitle(QWidget* parent)
        : QWidget(parent)
    {
        setFont(InterfaceFont::font(13, QFont::DemiBold));
        const int margin = BrandMark::shadowMargin(markSize);
        const int textWidth = int(std::ceil(QFontMetricsF(font()).horizontalAdvance(name())));
        // Width is the shadow margin on each side, the 28 mark, 8 of spacing and the name's width
        // rounded up; mouse events pass through to the header.
        setFixedSize(2 * margin + int(markSize) + brandSpacing + textWidth, MainView::headerHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    static QString name() { return QStringLiteral("Tezmorin"); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const qreal margin = BrandMark::shadowMargin(markSize);
        // The mark sits after the left shadow margin and is centred vertically: y = (height - 28)
        // / 2.
        BrandMark::paint(painter, QPointF(margin, (height() - markSize) / 2), markSize);
        painter.setPen(Surface::paletteFor(this).primaryText());
        painter.setFont(font());
        const qreal textLeft = margin + markSize + brandSpacing;
        painter.drawText(QRectF(textLeft, 0, width() - textLeft, height()), Qt::AlignLeft | Qt::AlignVCenter, name());
    }

private:
    static constexpr qreal markSize = 28;
};

// The footer's capture state: a dot of 5 and "Capturing" or "Paused".
class CaptureStatus : public QWidget {
public:
    CaptureStatus(Store* store, QWidget* parent)
        : QWidget(parent)
        , m_store(store)
    {
        setFont(InterfaceFont::font(11));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Read from the store on each call; with no store the status reads "Capturing".
    bool paused() const { return m_store && m_store->prefs().paused; }
    QString text() const { return paused() ? QStringLiteral("Paused") : QStringLiteral("Capturing"); }

    // The width follows the current text, which is why showPrefs asks for new geometry when
    // pausing changes.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(dot + spacing + metrics.horizontalAdvance(text()))),
                     int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette palette = Surface::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        // Green while capturing, the secondary text colour while paused.
        painter.setBrush(paused() ? palette.secondaryText() : colorFromHex(u"39aa80"));
        painter.drawEllipse(QRectF(0, (height() - dot) / 2, dot, dot));
        painter.setPen(palette.secondaryText());
        painter.setFont(font());
        painter.drawText(QRectF(dot + spacing, 0, width() - dot - spacing, height()), Qt::AlignLeft | Qt::AlignVCenter,
                         text());
    }

private:
    static constexpr qreal dot = 5;
    static constexpr qreal spacing = 5;
    QPointer<Store> m_store;
};

}  // namespace

MainView::MainView(Store* store, QWidget* parent, MessageTimeout::Scheduler bannerScheduler)
    : QWidget(parent)
    , m_store(store)
{
    // As tall as the window: shorter on a small screen, where the list gives up the difference.
    setFixedWidth(viewWidth);
    // Every part but the list has a fixed height, so the minimum is the full view with the list
    // shrunk to its own minimum.
    setMinimumHeight(viewHeight - listHeight + minimumListHeight);
    setMaximumHeight(viewHeight);
    resize(viewWidth, viewHeight);
    m_surface = Surface::fill(this, store, false, true);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeHeader());
    column->addWidget(new Separator);
    column->addWidget(makeSearchRow());
    m_list = new HistoryListView(store);
    m_list->setMinimumHeight(minimumListHeight);
    m_list->setMaximumHeight(listHeight);
    // A click on a row's button part takes the keyboard out of the search field before the clip is
    // previewed.
    m_list->rowDelegate()->setOnFocus([this] { endSearch(); });
    column->addWidget(m_list);
    column->addWidget(new Separator);
    column->addWidget(makeFooter());
    m_surface->setContent(body);
    m_banner = new MessageBanner(store, body, std::move(bannerScheduler));
    // Must come after the header, search row, list and footer are built, since it reads their
    // members.
    setupKeyboardFocus();
    setupConnections();
}

void MainView::setupKeyboardFocus()
{
    // Tab goes header, search, list, footer; a click on a button leaves the
    // keyboard where it was, as the list relies on it.
    std::vector<QWidget*> chain;
    // The window buttons enter the chain in the order findChildren returns them.
    for (WindowButton* button : m_header->findChildren<WindowButton*>()) {
        FocusRing::track(button, FocusRing::round);
        chain.push_back(button);
    }
    chain.push_back(m_settingsButton);
    FocusRing::track(m_settingsButton, 6);
    chain.push_back(m_search->lineEdit());
    FocusRing::track(m_search->lineEdit(), 10, m_search);
    chain.push_back(m_order);
    FocusRing::track(m_order, 6);
    chain.push_back(m_list);
    FocusRing::track(m_list, 10, m_list, 4);
    chain.push_back(m_previews);
    FocusRing::track(m_previews, 5);
    // TabFocus makes these controls reachable by Tab but not focused by a click; the list takes
    // StrongFocus so clicks and Tab both focus it, and the search field keeps its own policy.
    for (QWidget* control : chain)
        if (control != m_list && control != m_search->lineEdit())
            control->setFocusPolicy(Qt::TabFocus);
    m_list->setFocusPolicy(Qt::StrongFocus);
    // Each control is chained to the one after it, in the order built above.
    for (std::size_t i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

WindowButton* MainView::traffic(WindowButton::Role role, const QString& label, std::function<void()> action,
                                QWidget* parent)
{
    auto* button = new WindowButton(role, label, parent);
    // An empty action makes the button do nothing; the connection lives as long as the button.
    QObject::connect(button, &QAbstractButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

QWidget* MainView::makeHeader()
{
    m_header = new QWidget;
    m_header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(18, 0, 18, 0);
    row->setSpacing(0);

    auto* lights = new QWidget;
    lights->setFixedWidth(sideColumn);
    auto* lightsRow = new QHBoxLayout(lights);
    lightsRow->setContentsMargins(0, 0, 0, 0);
    lightsRow->setSpacing(7);
    lightsRow->addWidget(
        traffic(WindowButton::Role::Red, QStringLiteral("Close window"), [this] { emit closeRequested(); }, lights));
    lightsRow->addWidget(traffic(
        WindowButton::Role::Yellow, QStringLiteral("Minimize window"), [this] { emit minimizeRequested(); }, lights));
    lightsRow->addWidget(traffic(
        WindowButton::Role::Green, QStringLiteral("Keep window centered"),
        [store = m_store] {
            if (store)
                store->setMessage(QStringLiteral("Window stays centered"));
        },
        lights));
    lightsRow->addStretch();

    auto* settingsColumn = new QWidget;
    settingsColumn->setFixedWidth(sideColumn);
    auto* settingsRow = new QHBoxLayout(settingsColumn);
    settingsRow->setContentsMargins(0, 0, 0, 0);
    settingsRow->addStretch();
    auto* settingsButton = new SymbolButton(QStringLiteral("slider.horizontal.3"), 13, QSize(26, 28),
                                            &Palette::secondaryText, settingsColumn);
    m_settingsButton = settingsButton;
    settingsButton->setToolTip(QStringLiteral("Settings"));
    settingsButton->setAccessibleName(QStringLiteral("Settings"));
    connect(settingsButton, &QAbstractButton::clicked, this, &MainView::settingsRequested);
    settingsRow->addWidget(settingsButton);

    row->addWidget(lights);
    row->addStretch();
    row->addWidget(new BrandTitle(m_header));
    row->addStretch();
    row->addWidget(settingsColumn);
    return m_header;
}

QWidget* MainView::makeSearchRow()
{
    auto* searchRow = new QWidget;
    auto* row = new QHBoxLayout(searchRow);
    row->setContentsMargins(18, 17, 18, 13);
    row->setSpacing(9);
    m_search = new SearchField(m_store);
    // The capsule is the field's padding on both sides of one line of 12-point text, rounded up;
    // the row adds exactly its 17 top and 13 bottom margins.
    const int capsule = 2 * SearchField::padding + int(std::ceil(QFontMetricsF(InterfaceFont::font(12)).height()));
    m_search->setFixedHeight(capsule);
    // Without a store the glyph shows newest first.
    m_order = new SortGlyph(m_store ? m_store->prefs().newest : true);
    // Only the preference is flipped here; the glyph follows through prefsChanged and showPrefs.
    connect(m_order, &QAbstractButton::clicked, this, [this] {
        if (!m_store)
            return;
        Preferences prefs = m_store->prefs();
        prefs.newest = !prefs.newest;
        m_store->setPrefs(prefs);
    });
    row->addWidget(m_search, 1);
    row->addWidget(m_order, 0, Qt::AlignVCenter);
    searchRow->setFixedHeight(17 + capsule + 13);
    return searchRow;
}

QWidget* MainView::makeFooter()
{
    auto* footer = new QWidget;
    footer->setFixedHeight(footerHeight);
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(17, 0, 17, 0);
    row->setSpacing(8);
    m_count = new ThemedLabel(countText(), InterfaceFont::font(11), &Palette::secondaryText);
    m_capture = new CaptureStatus(m_store, footer);
    m_previews = new SymbolButton(QStringLiteral("rectangle.righthalf.inset.filled"), 13, QSize(18, 18),
                                  &Palette::secondaryText);
    m_previews->setToolTip(QStringLiteral("Toggle previews"));
    m_previews->setAccessibleName(QStringLiteral("Toggle previews"));
    // The shelves are asked to update after the new preference is stored.
    connect(m_previews, &QAbstractButton::clicked, this, [this] {
        if (!m_store)
            return;
        Preferences prefs = m_store->prefs();
        prefs.previews = !prefs.previews;
        m_store->setPrefs(prefs);
        emit shelvesUpdateRequested();
    });
    row->addWidget(m_count);
    row->addStretch();
    row->addWidget(m_capture);
    row->addStretch();
    row->addWidget(m_previews);
    return footer;
}

void MainView::setupConnections()
{
    auto* find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this);
    // Ctrl+F works anywhere in the window, including while the list has the keyboard.
    find->setContext(Qt::WindowShortcut);
    connect(find, &QShortcut::activated, this, &MainView::focusSearch);
    connect(m_list->historyModel(), &HistoryModel::refreshed, this, &MainView::scrollToNewest);
    connect(m_list, &HistoryListView::exportRequested, this, &MainView::exportRequested);
    connect(m_list, &HistoryListView::purgeAllRequested, this, &MainView::purgeAllRequested);
    connect(m_list, &HistoryListView::viewerRequested, this, &MainView::viewerRequested);
    m_dates = new QTimer(this);
    m_dates->setInterval(relativeDateRefreshMs);
    // The timer always runs but repaints only while visible; the delegate works out each date
    // again when painting.
    connect(m_dates, &QTimer::timeout, this, [this] {
        if (isVisible())
            m_list->viewport()->update();
    });
    m_dates->start();
    // Without a store the shortcut, list signals and date timer still work; only store-driven
    // updates are missing.
    if (!m_store)
        return;
    connect(m_store, &Store::prefsChanged, this, &MainView::showPrefs);
    connect(m_store, &Store::clipsChanged, this, &MainView::showClips);
    connect(m_store, &Store::clipPreviewed, this, [this] {
        // The keyboard leaves the search field (or any control) for the list,
        // which keeps it when the window is activated again.
        if (window()->focusWidget() && !m_list->hasFocus())
            m_list->setFocus(Qt::OtherFocusReason);
    });
}

void MainView::showPrefs()
{
    m_order->setNewest(m_store->prefs().newest);
    // "Paused" and "Capturing" differ in width, so the layout is told before the repaint.
    m_capture->updateGeometry();
    m_capture->update();
}

void MainView::showClips() { m_count->setText(countText()); }

void MainView::scrollToNewest(bool countChanged)
{
    // New clips are brought into view; the first snapshot is not a change.
    if (!countChanged || !m_store || m_store->clips().empty())
        return;
    m_list->scrollToNewest(m_store->prefs().newest);
}

QString MainView::countText() const
{
    // Until the history file is read the clips are only part of the history: no count.
    if (m_store && !m_store->isLaunchFinished())
        return {};
    // For example 42 clips give "42 items"; with no store the count reads "0 items".
    return QStringLiteral("%1 items").arg(m_store ? qulonglong(m_store->clips().size()) : 0);
}

// m_capture is always made as a CaptureStatus in makeFooter.
QString MainView::captureText() const { return static_cast<CaptureStatus*>(m_capture)->text(); }

void MainView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The view starts unfocused: the keyboard goes to the list, not to the
    // search field that the window would pick, so Up, Down and Space browse the
    // history when the window opens.
    if (!window()->focusWidget())
        m_list->setFocus(Qt::OtherFocusReason);
}

// Searching means the search field's line edit holds the keyboard.
bool MainView::isSearching() const { return m_search->lineEdit()->hasFocus(); }

void MainView::focusSearch() { m_search->lineEdit()->setFocus(Qt::ShortcutFocusReason); }

void MainView::endSearch()
{
    // When the search field does not have focus, focus stays where it is.
    if (isSearching())
        m_list->setFocus(Qt::MouseFocusReason);
}

}  // namespace tz
