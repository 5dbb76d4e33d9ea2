/*
 * Shows an alert card over a window's content, or in a small modal window of its own. present
 * reparents the sheet onto the window's surface, disables the content under it, follows the
 * surface's size through an event filter and paints a dim layer with the card centred on it. A
 * button click, Escape or dismiss goes through finish, which undoes all of that, restores focus,
 * emits finished and deletes the sheet. run instead puts the sheet in bare mode inside a frameless
 * application-modal window sized to the card and waits in an event loop for the clicked button's
 * index.
 */
#include "Sheet.h"

#include "BrandMark.h"
#include "CardButton.h"
#include "InterfaceFont.h"
#include "SoftShadow.h"
#include "Surface.h"
#include "platform/WindowSystem.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QScreen>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace tz {
namespace {

constexpr int narrowCard = 260;
constexpr int wideCard = 320;
constexpr qsizetype longText = 160;
constexpr qreal cardRadiusCap = 16;
constexpr int ringMargin = CardButton::ringMargin;

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

qreal cardRadius(const Palette& palette)
{
    // The card follows the theme's top-left surface radius but never rounds more than 16.
    return std::min(cardRadiusCap, Surface::radiiFor(palette.theme, false, false).topLeft);
}

// The alert's own card: the panel colour with the theme's line around it.
class SheetCard : public QWidget {
public:
    using QWidget::QWidget;
    // In a window of its own the window's card is drawn already.
    bool bare = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (bare)
            return;
        const Palette palette = Surface::paletteFor(this);
        const qreal radius = cardRadius(palette);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(withAlpha(palette.line(), 0.9), 1));
        painter.setBrush(palette.panel());
        // Inset by half a pixel so the 1-pixel outline falls on whole pixels inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
};

// The last two words joined by a no-break space: a wrapped text never ends
// with one word alone on its line.
QString withoutLoneLastWord(QString text)
{
    // The space is found in the trimmed text and shifted by where that text starts: "  Delete all
    // items?" has its last space at 10 in the trimmed text, 12 in the whole; a single word has
    // none and is left as it is.
    const qsizetype space = text.trimmed().lastIndexOf(QLatin1Char(' '));
    if (space > 0)
        text[text.indexOf(text.trimmed()) + space] = QChar::Nbsp;
    return text;
}

QLabel* wrappedLabel(const QString& text, const QFont& font, QWidget* parent)
{
    auto* label = new QLabel(withoutLoneLastWord(text), parent);
    label->setFont(font);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setContentsMargins(ringMargin, 0, ringMargin, 0);
    // Plain text, so a message holding markup characters shows them as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The card that holds a window's content, or the window itself.
QWidget* cardOf(QWidget* window)
{
    // A Surface window is its own card; otherwise the first Surface among its descendants, or the
    // window when it has none.
    if (qobject_cast<Surface*>(window))
        return window;
    if (auto* surface = window->findChild<Surface*>())
        return surface;
    return window;
}

}  // namespace

Sheet::Sheet(const QString& message, const QString& informative, QWidget* parent)
    : QWidget(parent)
    , m_card(new SheetCard(this))
    , m_messageText(message)
    , m_informativeText(informative)
{
    setVisible(false);
    auto* layout = new QVBoxLayout(m_card);
    layout->setContentsMargins(17, 18, 17, 15);
    layout->setSpacing(0);
    auto* mark = new BrandMark(44, m_card);
    layout->addWidget(mark, 0, Qt::AlignHCenter);
    layout->addSpacing(6);
    m_message = wrappedLabel(message, InterfaceFont::font(13, QFont::DemiBold), m_card);
    layout->addWidget(m_message);
    layout->addSpacing(6);
    m_informative = wrappedLabel(informative, InterfaceFont::font(11), m_card);
    // An empty informative text takes no room, though the spacings around it stay.
    m_informative->setVisible(!informative.isEmpty());
    layout->addWidget(m_informative);
    layout->addSpacing(14);
    m_buttonRow = new QWidget(m_card);
    auto* row = new QHBoxLayout(m_buttonRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8 - 2 * ringMargin);
    layout->addWidget(m_buttonRow);

    // Escape anywhere in the window while the sheet is up, wherever the focus is.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    // Escape clicks the cancel-role button when there is one; without one only a bare sheet from
    // run dismisses, ending run's loop with -1, and a sheet over a window ignores the key.
    connect(escape, &QShortcut::activated, this, [this] {
        if (QPushButton* button = escapeButton())
            button->animateClick();
        else if (m_bare)
            dismiss();
    });
    // Qt::Key_Enter is the keypad key; Return is the default button's own shortcut, set in
    // setDefaultButton.
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Enter), this);
    enter->setContext(Qt::WindowShortcut);
    connect(enter, &QShortcut::activated, this, [this] {
        if (m_default)
            m_default->animateClick();
    });
}

QPushButton* Sheet::addButton(const QString& text, Role role)
{
    auto* button = new CardButton(text, role == Role::destructive, m_buttonRow);
    m_buttonRow->layout()->addWidget(button);
    m_buttons.emplace_back(button, role);
    // Every click ends the sheet with that button; the card is placed again since its layout has
    // grown.
    connect(button, &QPushButton::clicked, this, [this, button] { finish(button); });
    placeCard();
    return button;
}

QList<QPushButton*> Sheet::buttons() const
{
    QList<QPushButton*> list;
    for (const auto& [button, role] : m_buttons)
        list << button;
    return list;
}

Sheet::Role Sheet::role(const QAbstractButton* button) const
{
    for (const auto& [candidate, role] : m_buttons)
        if (candidate == button)
            return role;
    return Role::normal;
}

void Sheet::setDefaultButton(QPushButton* button)
{
    // Only one button at a time keeps the default flag and the Return shortcut.
    if (m_default) {
        m_default->setDefault(false);
        m_default->setShortcut({});
    }
    m_default = button;
    if (button) {
        button->setDefault(true);
        button->setShortcut(QKeySequence(Qt::Key_Return));
    }
}

QPushButton* Sheet::escapeButton() const
{
    for (const auto& [button, role] : m_buttons)
        if (role == Role::cancel)
            return button;
    return nullptr;
}

QString Sheet::message() const { return m_messageText; }

QString Sheet::informativeText() const { return m_informativeText; }

bool Sheet::present(QWidget* window)
{
    // A window takes one sheet at a time: present fails when this sheet is already up or a
    // presented sheet is found anywhere in the window.
    if (m_presented || !window || attached(window))
        return false;
    QWidget* card = cardOf(window);
    QWidget* focus = QApplication::focusWidget();
    // The focus is taken from inside the window, else the window's own last focus widget, so that
    // finish can hand it back.
    m_previousFocus = focus && window->isAncestorOf(focus) ? focus : window->focusWidget();
    setParent(card);
    // The content under the sheet keeps its look but takes no clicks, keys or shortcuts.
    for (QWidget* child : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Only children that were enabled are disabled and recorded, so finish re-enables those
        // and leaves the already disabled ones as they were.
        if (child == this || !child->isEnabled())
            continue;
        child->setEnabled(false);
        m_disabled.emplace_back(child);
    }
    // The filter keeps the sheet covering the card as the card resizes; see eventFilter.
    card->installEventFilter(this);
    if (auto* surface = qobject_cast<Surface*>(card))
        connect(surface, &Surface::restyled, this, &Sheet::restyle);
    m_presented = true;
    setGeometry(card->rect());
    restyle();
    raise();
    show();
    // Focus starts on the default button, else the first one added.
    QPushButton* first = m_default ? m_default : (m_buttons.empty() ? nullptr : m_buttons.front().first);
    if (first)
        first->setFocus(Qt::TabFocusReason);
    return true;
}

void Sheet::dismiss() { finish(nullptr); }

Sheet* Sheet::attached(const QWidget* window)
{
    if (!window)
        return nullptr;
    for (Sheet* sheet : window->findChildren<Sheet*>())
        if (sheet->isPresented())
            return sheet;
    return nullptr;
}

void Sheet::finish(QPushButton* clicked)
{
    // Runs once per presentation; a later call, such as Escape after a click, returns at once.
    if (!m_presented)
        return;
    m_presented = false;
    if (QWidget* card = parentWidget())
        card->removeEventFilter(this);
    hide();
    for (const QPointer<QWidget>& widget : m_disabled)
        if (widget)
            widget->setEnabled(true);
    m_disabled.clear();
    if (m_previousFocus && m_previousFocus->isEnabled())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    // finished is emitted only after the content is restored; the sheet is then deleted, so it is
    // never presented twice.
    emit finished(clicked);
    deleteLater();
}

void Sheet::restyle()
{
    const Palette palette = Surface::paletteFor(this);
    // QLabel paints its text with the WindowText role, so each label gets its colour through that
    // role.
    for (auto [label, color] : {std::pair{m_message, palette.primaryText()}, {m_informative, palette.secondaryText()}}) {
        QPalette roles = label->palette();
        roles.setColor(QPalette::WindowText, color);
        label->setPalette(roles);
    }
    update();
}

// Informative text longer than 160 UTF-16 units gets the 320-wide card, otherwise 260.
int Sheet::cardWidth() const { return m_informativeText.size() > longText ? wideCard : narrowCard; }

void Sheet::placeCard()
{
    if (m_bare) {
        m_card->setGeometry(rect());
        return;
    }
    QLayout* layout = m_card->layout();
    layout->activate();
    // Outside bare mode the card keeps 16 pixels at each side: a 300-wide host with short text
    // gets min(260, 268) = 260, placed at x 20.
    const int width = std::min(cardWidth(), std::max(0, this->width() - 32));
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    // Centred; a card taller than the host is pinned to its top instead of rising above it.
    m_card->setGeometry((this->width() - width) / 2, std::max(0, (this->height() - height) / 2), width, height);
}

void Sheet::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeCard();
}

bool Sheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

int Sheet::run(std::unique_ptr<Sheet> sheet, Store* store)
{
    QWidget window(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    window.setWindowModality(Qt::ApplicationModal);
    window.setWindowTitle(sheet->message());
    window.setAttribute(Qt::WA_TranslucentBackground, WindowSystem::hasCompositor());
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* surface = new Surface(store, false, true, &window);
    layout->addWidget(surface);
    // present parents the released sheet to the surface, and finish schedules its deletion.
    Sheet* alert = sheet.release();
    // In bare mode the sheet and its card paint nothing and the card fills the sheet, since the
    // window's surface draws the card.
    alert->m_bare = true;
    static_cast<SheetCard*>(alert->m_card)->bare = true;
    QLayout* cardLayout = alert->m_card->layout();
    cardLayout->activate();
    const int width = alert->cardWidth();
    // The window is exactly the card: its width, and the layout's height at that width.
    window.setFixedSize(width, cardLayout->hasHeightForWidth() ? cardLayout->totalHeightForWidth(width)
                                                               : cardLayout->totalSizeHint().height());
    // With a compositor the translucent window shows the surface's rounded shape as drawn; without
    // one the window is masked to that shape, redone each time it changes.
    const auto cutToCard = [&] {
        if (WindowSystem::hasCompositor())
            window.clearMask();
        else
            window.setMask(QRegion(surface->shape().toFillPolygon().toPolygon()));
    };
    connect(surface, &Surface::shapeChanged, &window, cutToCard);
    int answer = -1;
    QEventLoop loop;
    connect(alert, &Sheet::finished, &loop, [&](QPushButton* clicked) {
        // A dismiss passes null, which indexOf gives as -1; otherwise the index follows the order
        // buttons were added.
        answer = int(alert->buttons().indexOf(clicked));
        loop.quit();
    });
    // The layout is activated first so the surface has its size before present copies it into the
    // sheet's geometry.
    layout->activate();
    alert->present(surface);
    cutToCard();
    // The window is centred on the available area of the screen under the pointer, falling back to
    // the primary screen.
    const QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        window.move(screen->availableGeometry().center() - QPoint(window.width() / 2, window.height() / 2));
    window.show();
    window.activateWindow();
    loop.exec();
    return answer;
}

bool Sheet::focusNextPrevChild(bool next)
{
    // Tab goes round the sheet's own buttons, never into the dimmed content.
    const QList<QPushButton*> list = buttons();
    if (list.isEmpty())
        return false;
    qsizetype index = list.indexOf(qobject_cast<QPushButton*>(QApplication::focusWidget()));
    // With three buttons, going back from index 0 gives (0 + 2) % 3 = 2; focus outside the buttons
    // starts again at 0.
    index = index < 0 ? 0 : (index + (next ? 1 : list.size() - 1)) % list.size();
    list[index]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Sheet::paintEvent(QPaintEvent*)
{
    if (m_bare)
        return;
    const Palette palette = Surface::paletteFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto* surface = qobject_cast<const Surface*>(parentWidget());
    QPainterPath dimmed;
    if (surface)
        dimmed = surface->shape();
    else
        dimmed.addRect(QRectF(rect()));
    // The dim follows the surface's shape so nothing beyond its rounded corners darkens, with
    // alpha 92 in a dark theme and 56 in a light one.
    painter.fillPath(dimmed, QColor(0, 0, 0, palette.dark ? 92 : 56));
    QPainterPath card;
    const qreal radius = cardRadius(palette);
    card.addRoundedRect(QRectF(m_card->geometry()), radius, radius);
    // The shadow is painted around the card's rectangle; the card itself, a child widget, paints
    // over it.
    paintSoftShadow(painter, card, QColor(0, 0, 0, 80), 10, QPointF(0, 4));
}

}  // namespace tz
