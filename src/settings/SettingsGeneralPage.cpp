/*
 * Builds the General settings page as a column of the STARTUP card, the WORKSPACE card and the
 * shortcut card, and wires each control both ways. A user action goes out through writePreferences
 * or LoginSetting::set. The store's prefsChanged and the login setting's signals then push the
 * stored state back into the controls, so switches and wells show what was saved rather than what
 * was clicked. The layout wells draw their miniatures with the paint helpers above, which place
 * boxes and capsules from fixed point sizes. The store wiring and the login wiring are each
 * skipped when that pointer is null.
 */
#include "SettingsGeneralPage.h"

#include "HistoryLimitField.h"
#include "PreferenceWrite.h"
#include "SettingsCard.h"
#include "SettingsColors.h"
#include "SettingsWell.h"
#include "ShortcutCard.h"
#include "ToggleSwitch.h"
#include "interface/ContinuousCorners.h"
#include "interface/InterfaceFont.h"
#include "interface/PopUpButton.h"
#include "interface/SoftShadow.h"
#include "interface/Surface.h"
#include "interface/Symbols.h"
#include "interface/ThemedLabel.h"
#include "platform/LoginSetting.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tz {
namespace {

// Height of each layout well's picture, passed to SettingsWell as its picture height.
constexpr qreal miniatureHeight = 65;

// Works on a copy taken by value, so the caller's colour keeps its alpha.
QColor faded(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// A stack of capsules `height` high with `spacing` between them, filling `width`.
void paintCapsules(QPainter& painter, QPointF topLeft, qreal width, qreal height, qreal spacing,
                   const std::vector<QColor>& colors)
{
    // Capsules run downward from the top edge; each step moves by one capsule height plus the
    // spacing, so n capsules take n*height + (n-1)*spacing.
    qreal y = topLeft.y();
    for (const QColor& color : colors) {
        painter.setBrush(color);
        // A corner radius of half the height makes each end a full semicircle.
        painter.drawRoundedRect(QRectF(topLeft.x(), y, width, height), height / 2, height / 2);
        y += height + spacing;
    }
}

// A box of the miniature: the panel colour in a rounded rectangle of 4.
void paintBox(QPainter& painter, const QRectF& box, const Palette& p)
{
    painter.fillPath(continuousPath(box, 4), p.panel());
}

void paintStackBox(QPainter& painter, const QRectF& box, const Palette& p)
{
    paintBox(painter, box, p);
    // Three 3-high lines with two 5-high gaps: 9 + 10 = 19, used to centre the stack vertically in
    // the inset box.
    const qreal content = 3 * 3 + 2 * 5;
    const QRectF inner = box.adjusted(4, 4, -4, -4);
    const QColor line = faded(p.secondaryText(), 0.4);
    // The top is the inner centre minus half of 19, so the three lines sit centred whatever the
    // box height.
    paintCapsules(painter, QPointF(inner.left(), inner.center().y() - content / 2), inner.width(), 3, 5,
                  {line, line, line});
}

void paintPreviewBox(QPainter& painter, const QRectF& box, const Palette& p)
{
    paintBox(painter, box, p);
    const qreal symbol = 14;
    // A 14 symbol, a 3 gap, a 2 capsule, a 3 spacing and a 2 capsule: 24 in all, centred in the
    // box inset by 3.
    const qreal content = symbol + 3 + 2 + 3 + 2;
    const QRectF inner = box.adjusted(3, 3, -3, -3);
    const qreal top = inner.center().y() - content / 2;
    const QColor ink = faded(p.secondaryText(), 0.5);
    // The photo symbol gets the full inner width and a 14 high row at the top of the centred
    // block.
    Symbols::paint(painter, QStringLiteral("photo"), QRectF(inner.left(), top, inner.width(), symbol), ink, symbol);
    // Clears the pen before the capsules so they are filled only, with no outline.
    painter.setPen(Qt::NoPen);
    // The two capsules start 3 below the symbol's row.
    paintCapsules(painter, QPointF(inner.left(), top + symbol + 3), inner.width(), 2, 3, {ink, ink});
}

void paintMainBox(QPainter& painter, const QRectF& box, const Palette& p)
{
    // The shape is built once and used for both the shadow and the fill, so they match exactly.
    const QPainterPath shape = continuousPath(box, 4);
    // The shadow is drawn before the fill, so the panel covers its inner part and only the rim
    // shows around the box.
    paintSoftShadow(painter, shape, QColor(0, 0, 0, 84), 2, QPointF(0, 1));
    painter.fillPath(shape, p.panel());
    // Four 3-high lines with three 5-gaps: 12 + 15 = 27, centred inside the box inset by 5.
    const qreal content = 4 * 3 + 3 * 5;
    const QRectF inner = box.adjusted(5, 5, -5, -5);
    const QColor line = faded(p.secondaryText(), 0.4);
    paintCapsules(painter, QPointF(inner.left(), inner.center().y() - content / 2), inner.width(), 3, 5,
                  {line, p.accent(), line, line});
}

// The three windows side by side: the stack shelf, the main window and the
// preview shelf, the shelves on the sides `right` stands for.
void paintLayoutMiniature(QPainter& painter, const QRectF& rect, const Palette& p, bool right)
{
    // The miniature's background is the palette's soft colour in a rounded outline of radius 9.
    painter.fillPath(continuousPath(rect, 9), p.soft());
    painter.setPen(Qt::NoPen);
    // Side box 25, gap 3, main 45, gap 3, side 25: 101 wide, centred horizontally, so the side
    // boxes start at left and left + 76 and the main box at left + 28.
    const qreal total = 25 + 3 + 45 + 3 + 25;
    const qreal left = rect.center().x() - total / 2;
    const qreal middle = rect.center().y();
    // Side boxes are 38 high and the main box 49, each centred on the miniature's middle line (19
    // and 24.5 above it).
    const QRectF sideLeft(left, middle - 19, 25, 38);
    const QRectF main(left + 28, middle - 24.5, 45, 49);
    const QRectF sideRight(left + 76, middle - 19, 25, 38);
    // With the preview on the right the stack box fills the left slot; otherwise the two swap.
    if (right) {
        paintStackBox(painter, sideLeft, p);
        paintPreviewBox(painter, sideRight, p);
    } else {
        paintPreviewBox(painter, sideLeft, p);
        paintStackBox(painter, sideRight, p);
    }
    // The main box is painted last, so its shadow lies over the side boxes rather than under them.
    paintMainBox(painter, main, p);
}

// The red line under the STARTUP rows with the login item's last problem.
QWidget* loginErrorLine(LoginSetting* login)
{
    // The line widget is what gets hidden and shown; the label inside it carries the text.
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("loginError"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* text = new ThemedLabel(login->error(), InterfaceFont::font(11),
                                 [](const Palette& p) { return SettingsColors::systemRed(p.dark); });
    text->setObjectName(QStringLiteral("loginErrorText"));
    // A long message wraps; the card grows to hold it.
    text->setWordWrap(true);
    layout->addWidget(text);
    // Refreshes the text and hides the whole line, margins included, while the login setting
    // reports no error.
    const auto show = [line, text, login] {
        text->setText(login->error());
        line->setVisible(!login->error().isEmpty());
    };
    // With `line` as the context object, the connection ends when the line is destroyed along with
    // the page.
    QObject::connect(login, &LoginSetting::errorChanged, line, show);
    // Run once now, so a page built after an error already shows it, and an empty error starts
    // hidden.
    show();
    return line;
}

// The well that puts the preview shelf on the right (`right`) or the left.
SettingsWell* layoutWell(Store* store, bool right, QObject* context)
{
    // The label names the side order as it appears in the miniature: stack first when the preview
    // is on the right.
    auto* well = new SettingsWell(right ? QStringLiteral("Stack / Preview") : QStringLiteral("Preview / Stack"),
                                  miniatureHeight, [right](QPainter& painter, const QRectF& rect, const Palette& p) {
                                      paintLayoutMiniature(painter, rect, p, right);
                                  });
    well->setObjectName(right ? QStringLiteral("layoutWell.right") : QStringLiteral("layoutWell.left"));
    // A click only writes previewRight; the wells' selected rings change later, when prefsChanged
    // runs the page's showPrefs.
    QObject::connect(well, &QAbstractButton::clicked, context,
                     [store, right] { writePreferences(store, [right](Preferences& p) { p.previewRight = right; }); });
    return well;
}

}  // namespace

// Builds and wires every control once; later changes reach the controls only through the connected
// signals.
SettingsGeneralPage::SettingsGeneralPage(Store* store, ShortcutManager* shortcut, LoginSetting* login, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Without a login setting, this switch is never checked or wired, so toggling it changes
    // nothing outside it.
    auto* launch = new ToggleSwitch(QStringLiteral("Launch at login"));
    launch->setObjectName(QStringLiteral("launchAtLogin"));
    auto* capture = new ToggleSwitch(QStringLiteral("Capture clipboard"));
    capture->setObjectName(QStringLiteral("captureClipboard"));
    auto* startup = new SettingsCard;
    startup->addRows({SettingsCard::row(QStringLiteral("Launch at login"), false,
                                        QStringLiteral("Keep Tezmorin ready in the system tray."), launch),
                      SettingsCard::row(QStringLiteral("Capture clipboard"), false, QString(), capture)});
    // The error line and the growing size policy are added only when a login setting exists.
    if (login) {
        launch->setChecked(login->isEnabled());
        // The switch follows the real status, not the request.
        connect(launch, &ToggleSwitch::toggledByUser, login, [launch, login](bool on) {
            // Sets the request, then reads the result back at once, so a refused change flips the
            // switch back.
            login->set(on);
            launch->setChecked(login->isEnabled());
        });
        // Follows changes made outside this switch, such as those found when the view refreshes
        // the login setting.
        connect(login, &LoginSetting::enabledChanged, launch, [launch, login] { launch->setChecked(login->isEnabled()); });
        startup->add(loginErrorLine(login));
        // The card grows with a wrapped error line (a fixed card keeps its one-line height).
        startup->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    }
    // The switch shows capture as on, while the preference stores the opposite as `paused`.
    connect(capture, &ToggleSwitch::toggledByUser, this,
            [store](bool on) { writePreferences(store, [on](Preferences& p) { p.paused = !on; }); });

    auto* limit = new HistoryLimitField(store);
    auto* previews = new ToggleSwitch(QStringLiteral("Show previews"));
    previews->setObjectName(QStringLiteral("showPreviews"));
    connect(previews, &ToggleSwitch::toggledByUser, this,
            [store](bool on) { writePreferences(store, [on](Preferences& p) { p.previews = on; }); });
    // The wells' own room for their rings makes up the 5 above and part of the gap.
    auto* wells = new QWidget;
    // The row is 250 wide for the two wells' content, plus each well's own ring margin on its two
    // outer sides.
    wells->setFixedWidth(250 + 2 * SettingsWell::ringMargin);
    auto* wellRow = new QHBoxLayout(wells);
    // The wells' ring margins already give part of the 5 above, so only the rest is added as
    // layout margin.
    wellRow->setContentsMargins(0, 5 - SettingsWell::ringMargin, 0, 5);
    // Each well keeps ringMargin on its facing side, so the spacing is reduced by both to bring
    // the gap between them to 17.
    wellRow->setSpacing(17 - 2 * SettingsWell::ringMargin);
    std::vector<SettingsWell*> layoutWells;
    // The order is fixed: layoutWells[0] is the preview-right well and layoutWells[1] the left
    // one, which showPrefs relies on.
    for (const bool right : {true, false}) {
        SettingsWell* well = layoutWell(store, right, this);
        wellRow->addWidget(well);
        layoutWells.push_back(well);
    }
    // Each item carries a bool that is written to `newest` when picked: true for Newest first,
    // false for Oldest first.
    auto* order = new PopUpButton({{QStringLiteral("Newest first"), true}, {QStringLiteral("Oldest first"), false}}, 130);
    order->setObjectName(QStringLiteral("historyOrder"));
    // The row's 12-point text.
    order->setFont(InterfaceFont::font(12));
    // The size is fixed at the hint taken after the font is set, so the button does not stretch in
    // its row.
    order->setFixedSize(order->sizeHint());
    order->setAccessibleName(QStringLiteral("History order"));
    connect(order, &PopUpButton::picked, this,
            [store](const QVariant& value) { writePreferences(store, [&](Preferences& p) { p.newest = value.toBool(); }); });
    auto* workspace = new SettingsCard;
    workspace->addRows({SettingsCard::row(QStringLiteral("Clipboard items to remember"), false, QString(), limit),
                        SettingsCard::row(QStringLiteral("Show previews"), false, QString(), previews),
                        SettingsCard::row(QStringLiteral("Layout"), true, QString(), wells),
                        SettingsCard::row(QStringLiteral("History order"), false, QString(), order)});

    // Copies every control from the store's preferences; the vector of wells is captured by value,
    // so it outlives the constructor.
    const auto showPrefs = [store, capture, previews, order, layoutWells] {
        if (!store)
            return;
        const Preferences& prefs = store->prefs();
        capture->setChecked(!prefs.paused);
        previews->setChecked(prefs.previews);
        order->setValue(prefs.newest);
        // Exactly one well is selected, set from previewRight each time.
        layoutWells[0]->setSelected(prefs.previewRight);
        layoutWells[1]->setSelected(!prefs.previewRight);
    };
    // Connected with this page as context, so the refresh stops when the page is deleted on a tab
    // change.
    if (store)
        connect(store, &Store::prefsChanged, this, showPrefs);
    // First fill, so the controls show the stored state before any preferences change.
    showPrefs();

    // Cards are added in display order, each section header above its card.
    column->addWidget(SettingsCard::header(QStringLiteral("STARTUP")));
    column->addWidget(startup);
    column->addWidget(SettingsCard::header(QStringLiteral("WORKSPACE")));
    column->addWidget(workspace);
    column->addWidget(new ShortcutCard(shortcut));
}

}  // namespace tz
