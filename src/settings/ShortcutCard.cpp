/*
 * Builds the shortcut card and keeps it in step with the manager: a recorder row, a right-aligned
 * message line and a row of text buttons. The buttons write to the manager, and its four change
 * signals rerun updateView, which sets the message, the line's visibility, Cancel's visibility and
 * whether Clear is enabled. The manager is held by QPointer, so every action checks it; without
 * one the buttons do nothing.
 */
#include "ShortcutCard.h"

#include "SettingsColors.h"
#include "ShortcutRecorder.h"
#include "interface/ColorHex.h"
#include "interface/InterfaceFont.h"
#include "interface/Surface.h"
#include "interface/ThemedLabel.h"
#include "platform/ShortcutManager.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace tz {
namespace {

constexpr int sidePadding = 13;

// A borderless text button of the card: 11 pt in the accent, dimmed while
// disabled.
class CardButton : public QAbstractButton {
public:
    CardButton(const QString& text, const QString& name, QWidget* parent = nullptr)
        : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setObjectName(name);
        setFont(InterfaceFont::font(11));
        setFocusPolicy(Qt::TabFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Exactly the text's advance and line height, rounded up, with no padding.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QColor color = Surface::paletteFor(this).accent();
        // Disabled is checked first, so a disabled button never shows the pressed shade.
        if (!isEnabled())
            color.setAlphaF(0.35f);
        else if (isDown())
            color.setAlphaF(0.6f);
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

}  // namespace

const QString ShortcutCard::hintText = QStringLiteral("Press a combination · Esc to cancel");
const QString ShortcutCard::waitingText =
    QStringLiteral("Another program holds this shortcut. Tezmorin takes it as soon as it is free.");

ShortcutCard::ShortcutCard(ShortcutManager* manager, QWidget* parent)
    : SettingsCard(parent)
    , m_manager(manager)
    , m_recorder(new ShortcutRecorder(manager))
{
    m_recorder->setObjectName(QStringLiteral("shortcutRecorder"));
    m_recorder->setFixedSize(145, 30);
    add(row(QStringLiteral("Open Tezmorin"), false, QString(), m_recorder));

    m_messageLine = new QWidget;
    auto* lineRow = new QHBoxLayout(m_messageLine);
    lineRow->setContentsMargins(sidePadding, 0, sidePadding, 8);
    // The colour is worked out from the feedback shown at that moment, the same value updateView
    // puts in the text.
    m_message = new ThemedLabel(QString(), InterfaceFont::font(11), [this](const Palette& palette) {
        return messageColor(shownFeedback(), palette.dark);
    });
    m_message->setObjectName(QStringLiteral("shortcutHint"));
    // The leading stretch pushes the message to the right edge, as the button row below does with
    // its buttons.
    lineRow->addStretch(1);
    lineRow->addWidget(m_message);
    add(m_messageLine);

    auto* buttons = new QWidget;
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(sidePadding, 0, sidePadding, 12);
    buttonRow->setSpacing(12);
    buttonRow->addStretch(1);
    m_cancel = new CardButton(QStringLiteral("Cancel"), QStringLiteral("shortcutCancel"));
    m_clear = new CardButton(QStringLiteral("Clear"), QStringLiteral("shortcutClear"));
    m_reset = new CardButton(QStringLiteral("Reset to default"), QStringLiteral("shortcutReset"));
    for (QAbstractButton* button : {m_cancel, m_clear, m_reset})
        buttonRow->addWidget(button, 0, Qt::AlignVCenter);
    add(buttons);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (!m_manager)
            return;
        m_manager->setRecording(false);
        m_manager->setFeedback(QString());
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] {
        if (m_manager)
            m_manager->clear();
    });
    connect(m_reset, &QAbstractButton::clicked, this, [this] {
        if (m_manager)
            m_manager->replace(KeyBinding::standard());
    });
    // Without a manager nothing is connected, and the single call below leaves the line hidden,
    // Cancel hidden and Clear disabled.
    if (manager) {
        for (auto signal : {&ShortcutManager::bindingChanged, &ShortcutManager::recordingChanged,
                            &ShortcutManager::feedbackChanged, &ShortcutManager::waitingChanged})
            connect(manager, signal, this, &ShortcutCard::updateView);
    }
    updateView();
}

// For example, idle with no feedback hides the line; recording with no feedback shows it with the
// hint.
bool ShortcutCard::showsMessageLine(bool recording, const QString& feedback) { return recording || !feedback.isEmpty(); }

// Clear stays usable while recording even when nothing is bound.
bool ShortcutCard::canClear(bool hasBinding, bool recording) { return hasBinding || recording; }

QColor ShortcutCard::messageColor(const QString& feedback, bool dark)
{
    // Any feedback, the waiting text included, is red; only the hint takes the quieter colour.
    if (!feedback.isEmpty())
        return SettingsColors::systemRed(dark);
    return colorFromHex(dark ? u"a9a6bb" : u"767585");
}

QString ShortcutCard::messageText() const { return m_message->text(); }

QString ShortcutCard::shownFeedback() const
{
    if (!m_manager)
        return {};
    // Feedback wins; the waiting text appears only when there is none and no recording is under
    // way, so it never covers a recording's hint.
    if (m_manager->feedback().isEmpty() && m_manager->isWaitingForKey() && !m_manager->isRecording())
        return waitingText;
    return m_manager->feedback();
}

void ShortcutCard::updateView()
{
    const bool recording = m_manager && m_manager->isRecording();
    const QString feedback = shownFeedback();
    // With no feedback the hint is set, but the line only shows it while recording.
    m_message->setText(feedback.isEmpty() ? hintText : feedback);
    m_message->update();
    m_messageLine->setVisible(showsMessageLine(recording, feedback));
    m_cancel->setVisible(recording);
    m_clear->setEnabled(canClear(m_manager && m_manager->binding().has_value(), recording));
}

}  // namespace tz
