/*
 * Keeps a RecorderButton's title, border and accessible name in step with the manager. The
 * binding, recording and feedback signals, and any palette change, rerun updateView, which
 * rebuilds all three from the manager's current values; the manager is dereferenced without a
 * check, so one must be given.
 */
#include "ShortcutRecorder.h"

#include "RecorderButton.h"
#include "interface/Surface.h"
#include "platform/ShortcutManager.h"

#include <QEvent>
#include <QVBoxLayout>

namespace tz {

const QString ShortcutRecorder::recordingTitle = QStringLiteral("Type shortcut…");
const QString ShortcutRecorder::emptyTitle = QStringLiteral("Record shortcut");
const QString ShortcutRecorder::recordingLabel = QStringLiteral("Recording shortcut. Escape to cancel.");

ShortcutRecorder::ShortcutRecorder(ShortcutManager* manager, QWidget* parent)
    : QWidget(parent), m_manager(manager), m_button(new RecorderButton(manager, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);
    // The font is set once here; updateView only changes text and style.
    QFont font = m_button->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    m_button->setFont(font);
    for (auto signal : {&ShortcutManager::bindingChanged, &ShortcutManager::recordingChanged,
                        &ShortcutManager::feedbackChanged})
        connect(manager, signal, this, &ShortcutRecorder::updateView);
    updateView();
}

void ShortcutRecorder::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The card restyles its palette on a change of theme or appearance.
    if (event->type() == QEvent::PaletteChange)
        updateView();
}

void ShortcutRecorder::updateView()
{
    const bool recording = m_manager->isRecording();
    const std::optional<KeyBinding>& binding = m_manager->binding();
    // Recording takes precedence over the binding, and the empty title shows only when neither
    // applies.
    m_button->setText(recording ? recordingTitle : binding ? binding->display() : emptyTitle);
    // The accent while it waits for keys, the quiet separator line otherwise.
    const Palette palette = Surface::paletteFor(this);
    const QColor border = recording ? palette.accent() : palette.line();
    // While recording the border is 2 px in the accent, otherwise 1 px in the line colour; HexArgb
    // keeps the colours' alpha.
    m_button->setStyleSheet(
        QStringLiteral("QPushButton { border: %1px solid %2; border-radius: 6px; padding: 4px 10px; color: %3; "
                       "background: transparent; }")
            .arg(recording ? 2 : 1)
            .arg(border.name(QColor::HexArgb), palette.primaryText().name(QColor::HexArgb)));
    // With no binding this reads "Open Tezmorin shortcut, none".
    m_button->setAccessibleName(recording ? recordingLabel
                                          : QStringLiteral("Open Tezmorin shortcut, ")
                                                + (binding ? binding->display() : QStringLiteral("none")));
}

}  // namespace tz
