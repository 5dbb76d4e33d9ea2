/*
 * Builds the settings window's content: a fixed-width sidebar of tab entries beside a scroll area
 * that holds the selected tab's title and page, all inside a Surface. selectTab records the tab
 * and calls showPage, which marks the matching entry, deletes the old page later and inserts a
 * fresh one built by makePage between the title block and a bottom stretch. Pages are built from
 * the store, shortcut manager and login setting held in QPointers, so each page reads live state
 * when built. ringTabStops is run on the sidebar once and on every new page, giving each
 * tab-focusable control its focus ring.
 */
#include "SettingsView.h"

#include "SettingsAboutPage.h"
#include "SettingsAppearancePage.h"
#include "SettingsGeneralPage.h"
#include "SettingsHistoryPage.h"
#include "HistoryLimitField.h"
#include "SettingsWell.h"
#include "ToggleSwitch.h"
#include "core/Store.h"
#include "interface/BrandMark.h"
#include "interface/ContinuousCorners.h"
#include "interface/FocusRing.h"
#include "interface/InterfaceFont.h"
#include "interface/OverlayScrollBar.h"
#include "interface/Surface.h"
#include "interface/Symbols.h"
#include "interface/ThemedLabel.h"
#include "platform/LoginSetting.h"
#include "platform/ShortcutManager.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <cmath>

namespace tz {
namespace {

// Size of the brand mark in the sidebar header; with headerTop and headerBottom it gives the
// header's height.
constexpr qreal markSize = 28;
constexpr int headerTop = 52;
constexpr int headerBottom = 23;
constexpr int sidebarPadding = 12;
// Vertical spacing between the header and each tab entry in the sidebar column.
constexpr int entrySpacing = 5;

// The sidebar's fill: the shelf colour at 0.9 over the card, kept inside the
// card's rounded outline.
class Sidebar : public QWidget {
public:
    // The width is fixed to the view's sidebar width, so the page area takes all the width left
    // over.
    explicit Sidebar(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFixedWidth(SettingsView::sidebarWidth);
        setFocusPolicy(Qt::ClickFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Walks up the parents to the first Surface and clips to its outline, mapped into this
        // widget's coordinates, so the fill keeps the card's rounded corners.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
            if (auto* surface = qobject_cast<Surface*>(w)) {
                painter.setClipPath(surface->shape().translated(-QPointF(mapTo(surface, QPoint()))));
                break;
            }
        }
        QColor fill = Surface::paletteFor(this).shelf();
        // At 0.9 alpha the shelf colour lets a little of the card show through.
        fill.setAlphaF(0.9f);
        painter.fillRect(rect(), fill);
    }
};

// The mark and the name at the top of the sidebar. The widget spans the whole
// sidebar so the mark's shadow is not cut.
class SidebarHeader : public QWidget {
public:
    explicit SidebarHeader(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setFont(InterfaceFont::font(13, QFont::DemiBold));
        // 52 above the mark, the 28 mark and 23 below: 103 high.
        setFixedHeight(headerTop + int(markSize) + headerBottom);
        // Clicks pass through to the sidebar behind it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The mark sits 12 + 5 = 17 from the sidebar's left edge.
        const qreal left = sidebarPadding + 5;
        BrandMark::paint(painter, QPointF(left, headerTop), markSize);
        painter.setPen(Surface::paletteFor(this).primaryText());
        painter.setFont(font());
        // The name starts 17 + 28 + 9 = 54 from the left and is centred vertically on the mark's
        // 28-high row.
        const qreal textLeft = left + markSize + 9;
        painter.drawText(QRectF(textLeft, headerTop, width() - textLeft, markSize), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Tezmorin"));
    }
};

// One tab of the sidebar: its symbol in a column of 17 and its name, 12 pt;
// white on the accent when selected.
class TabEntry : public QAbstractButton {
public:
    // Width of the column the tab's symbol is centred in, ahead of the name.
    static constexpr int symbolColumn = 17;
    static constexpr int padX = 10;
    static constexpr int padY = 8;

    TabEntry(const QString& name, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(name);
        setAccessibleName(name);
        setObjectName(QStringLiteral("settingsTab.") + name);
        setFont(InterfaceFont::font(12));
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::TabFocus);
    }

    void setSelected(bool selected)
    {
        if (m_selected == selected)
            return;
        m_selected = selected;
        setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        update();
    }
    bool isSelected() const { return m_selected; }

    // Width is 2*10 + 17 + 9 + the text's advance; height is 2*8 plus the font height, at least
    // 12. With a 15-high font that gives 31.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        const qreal content = std::max<qreal>(metrics.height(), 12);
        return QSize(int(std::ceil(2 * padX + symbolColumn + 9 + metrics.horizontalAdvance(text()))),
                     int(std::ceil(2 * padY + content)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Palette palette = Surface::paletteFor(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_selected)
            painter.fillPath(continuousPath(QRectF(rect()), 7), palette.accent());
        const QColor ink = m_selected ? QColor(Qt::white) : palette.primaryText();
        // The symbol fills the 17-wide column at full height, painted at size 12.
        const QRectF symbolRect(padX, 0, symbolColumn, height());
        Symbols::paint(painter, SettingsView::symbolFor(text()), symbolRect, ink, 12);
        painter.setPen(ink);
        painter.setFont(font());
        // The name starts at 10 + 17 + 9 = 36 and ends 10 before the right edge.
        const qreal textLeft = padX + symbolColumn + 9;
        painter.drawText(QRectF(textLeft, 0, width() - textLeft - padX, height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }

private:
    bool m_selected = false;
};

// Every control in `root` that Tab reaches shows the accent ring when the
// keyboard brings the focus to it, as in the main window.
void ringTabStops(QWidget* root)
{
    // findChildren searches the whole subtree, so controls nested inside cards are included.
    for (QWidget* control : root->findChildren<QWidget*>()) {
        if (!(control->focusPolicy() & Qt::TabFocus))
            continue;
        // Corner radius 6 unless the control's type calls for its own shape.
        qreal radius = 6;
        if (qobject_cast<ToggleSwitch*>(control))
            radius = ToggleSwitch::switchSize.height() / 2.0;
        else if (qobject_cast<SettingsWell*>(control))
            radius = 9;
        else if (qobject_cast<HistoryLimitField*>(control))
            radius = 5;
        // Each call adds rings only for the children present now, so the view calls this again for
        // every new page.
        FocusRing::track(control, radius);
    }
}

}  // namespace

// The order here is the order of the sidebar entries.
const QStringList SettingsView::tabNames = {QStringLiteral("General"), QStringLiteral("Appearance"),
                                            QStringLiteral("History"), QStringLiteral("About")};

// Compares against the same names as tabNames; any other name gets an empty symbol name.
QString SettingsView::symbolFor(const QString& tab)
{
    if (tab == QLatin1String("General"))
        return QStringLiteral("slider.horizontal.3");
    if (tab == QLatin1String("Appearance"))
        return QStringLiteral("paintpalette");
    if (tab == QLatin1String("History"))
        return QStringLiteral("clock.arrow.circlepath");
    if (tab == QLatin1String("About"))
        return QStringLiteral("info.circle");
    return {};
}

SettingsView::SettingsView(Store* store, ShortcutManager* shortcut, LoginSetting* login, const QString& startTab,
                           QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_shortcut(shortcut)
    , m_login(login)
    , m_tab(startTab)
{
    setObjectName(QStringLiteral("settingsView"));
    // A shorter window (a short screen) takes the loss from the page, which scrolls.
    setFixedWidth(viewWidth);
    setMaximumHeight(viewHeight);
    resize(viewWidth, viewHeight);
    // The Surface is created first because the sidebar finds it among its parents to clip its
    // fill.
    m_surface = Surface::fill(this, store, false, true);

    auto* body = new QWidget;
    auto* row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(makeSidebar());
    row->addWidget(makePageArea(), 1);
    m_surface->setContent(body);
    // Builds the page for the starting tab; selectTab is not used here, so no tabChanged is sent.
    showPage();
}

QWidget* SettingsView::makeSidebar()
{
    auto* sidebar = new Sidebar;
    auto* column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(entrySpacing);
    column->addWidget(new SidebarHeader);
    for (const QString& name : tabNames) {
        auto* entry = new TabEntry(name);
        // The name is captured by value; each click goes through selectTab, which stops shortcut
        // recording even on the current tab.
        connect(entry, &QAbstractButton::clicked, this, [this, name] { selectTab(name); });
        auto* holder = new QHBoxLayout;
        holder->setContentsMargins(sidebarPadding, 0, sidebarPadding, 0);
        holder->addWidget(entry);
        column->addLayout(holder);
        m_tabButtons.push_back(entry);
    }
    column->addStretch(1);
    // Rings are added after the entries are built, since ringTabStops only sees the children
    // present at that point.
    ringTabStops(sidebar);
    return sidebar;
}

QWidget* SettingsView::makePageArea()
{
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("settingsPageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the page's controls, and the page scrolls to show each one.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both built-in scroll bars stay hidden; the OverlayScrollBar below is created on the vertical
    // scroll bar and the scroll area.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    // One arrow or wheel step moves the page 24.
    m_scroll->verticalScrollBar()->setSingleStep(24);
    // The focus ring is drawn over the card: it follows the page as it scrolls.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { m_surface->update(); });
    new OverlayScrollBar(m_scroll->verticalScrollBar(), m_scroll);

    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    // A click on the page's background takes the focus, so it ends typing in
    // a field (which commits it) as a click elsewhere should.
    content->setFocusPolicy(Qt::ClickFocus);
    m_pageColumn = new QVBoxLayout(content);
    m_pageColumn->setContentsMargins(pagePadding, pagePadding, pagePadding, pagePadding);
    m_pageColumn->setSpacing(0);
    m_title = new ThemedLabel(QString(), InterfaceFont::font(21, QFont::Medium), &Palette::primaryText);
    m_title->setObjectName(QStringLiteral("settingsPageTitle"));
    m_titleBlock = new QWidget;
    auto* titleColumn = new QVBoxLayout(m_titleBlock);
    // 21 below the title separates it from the page's first card.
    titleColumn->setContentsMargins(0, 0, 0, 21);
    titleColumn->addWidget(m_title);
    m_pageColumn->addWidget(m_titleBlock);
    // The stretch stays last, so a short page sits at the top and the page widget is always
    // inserted at index 1.
    m_pageColumn->addStretch(1);
    m_scroll->setWidget(content);
    return m_scroll;
}

void SettingsView::selectTab(const QString& name)
{
    // The comparison is taken before m_tab is overwritten.
    const bool changed = name != m_tab;
    m_tab = name;
    // Recording is stopped and the feedback cleared on any tab click, including the current tab.
    if (m_shortcut) {
        m_shortcut->setRecording(false);
        m_shortcut->setFeedback(QString());
    }
    // The tab already shown keeps its page, with what the user typed there.
    if (!changed)
        return;
    // Rebuilds the page only when the tab really changed, and only then emits tabChanged.
    showPage();
    emit tabChanged(name);
}

void SettingsView::showPage()
{
    // Each entry's object name is the prefix plus its tab name, so exactly the entry matching
    // m_tab is selected; an unknown tab selects none.
    for (QWidget* button : m_tabButtons)
        static_cast<TabEntry*>(button)->setSelected(button->objectName() == QStringLiteral("settingsTab.") + m_tab);
    if (m_page) {
        // The old page may be running the slot that got here: delete it later.
        m_page->hide();
        // Taken out of the layout and hidden at once, so it neither takes room nor shows until the
        // deferred delete.
        m_pageColumn->removeWidget(m_page);
        m_page->deleteLater();
        m_page = nullptr;
    }
    const bool aboutTab = m_tab == QLatin1String("About");
    m_title->setText(m_tab);
    // The About tab hides the title block; every other tab, unknown ones included, shows its name
    // as the title.
    m_titleBlock->setVisible(!aboutTab);
    // Null for an unknown tab, leaving only the title above the stretch.
    m_page = makePage();
    if (m_page) {
        ringTabStops(m_page);
        m_page->setObjectName(QStringLiteral("settingsPage.") + m_tab);
        // Index 1 puts the page just under the title block and above the stretch.
        m_pageColumn->insertWidget(1, m_page);
    }
    // A new page always starts at the top.
    m_scroll->verticalScrollBar()->setValue(0);
}

// Every call builds a new page object, so a page's typed state lasts only while its tab stays
// selected.
QWidget* SettingsView::makePage() const
{
    if (m_tab == QLatin1String("General"))
        return new SettingsGeneralPage(m_store, m_shortcut, m_login);
    if (m_tab == QLatin1String("Appearance"))
        return new SettingsAppearancePage(m_store);
    if (m_tab == QLatin1String("History"))
        return new SettingsHistoryPage(m_store);
    if (m_tab == QLatin1String("About"))
        return new SettingsAboutPage;
    return nullptr;
}

void SettingsView::showEvent(QShowEvent* event)
{
    // The base handler runs first, then the login setting is refreshed on each show so the Launch
    // at login switch matches the current state.
    QWidget::showEvent(event);
    // The login item may have changed outside the program since the last look.
    if (m_login)
        m_login->refresh();
}

}  // namespace tz
