#include "ShortcutRecorder.h"

#include "RecorderButton.h"
#include "platform/ShortcutManager.h"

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
    QFont font = m_button->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    m_button->setFont(font);
    for (auto signal : {&ShortcutManager::bindingChanged, &ShortcutManager::recordingChanged,
                        &ShortcutManager::feedbackChanged})
        connect(manager, signal, this, &ShortcutRecorder::updateView);
    updateView();
}

void ShortcutRecorder::updateView()
{
    const bool recording = m_manager->isRecording();
    const std::optional<KeyBinding>& binding = m_manager->binding();
    m_button->setText(recording ? recordingTitle : binding ? binding->display() : emptyTitle);
    // The accent while it waits for keys, the quiet separator line otherwise.
    const QPalette palette = m_button->palette();
    const QColor border = recording ? palette.color(QPalette::Highlight) : palette.color(QPalette::Mid);
    m_button->setStyleSheet(QStringLiteral("QPushButton { border: %1px solid %2; border-radius: 6px; padding: 4px 10px; }")
                                .arg(recording ? 2 : 1)
                                .arg(border.name(QColor::HexArgb)));
    m_button->setAccessibleName(recording ? recordingLabel
                                          : QStringLiteral("Open Tezmorin shortcut, ")
                                                + (binding ? binding->display() : QStringLiteral("none")));
}

}  // namespace tz
