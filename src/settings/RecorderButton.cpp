#include "RecorderButton.h"

#include "platform/KeyBinding.h"
#include "platform/KeyEvent.h"
#include "platform/ShortcutManager.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWindow>

namespace tz {
namespace {

constexpr uint16_t returnKey = 36;
constexpr uint16_t tabKey = 48;
constexpr uint16_t spaceKey = 49;
constexpr uint16_t escapeKey = 53;

// Pressing a modifier alone is not a key press of a combination yet.
bool isModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        return false;
    }
}

}  // namespace

const QString RecorderButton::refusalText = QStringLiteral("Use Ctrl, Alt or Super with a supported key.");

RecorderButton::RecorderButton(ShortcutManager* manager, QWidget* parent) : QPushButton(parent), m_manager(manager)
{
    setFocusPolicy(Qt::StrongFocus);
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, &RecorderButton::begin);
    // However recording ends (here, by the settings window, by clear()), the keyboard goes back.
    if (manager)
        connect(manager, &ShortcutManager::recordingChanged, this, [this] {
            if (!m_manager || !m_manager->isRecording())
                setKeyboardHeld(false);
        });
}

RecorderButton::~RecorderButton()
{
    setKeyboardHeld(false);
    if (m_monitoring)
        qApp->removeEventFilter(this);
}

void RecorderButton::begin()
{
    if (m_manager) {
        m_manager->setRecording(true);
        m_manager->setFeedback(QString());
    }
    setFocus(Qt::OtherFocusReason);
    if (!m_monitoring) {
        qApp->installEventFilter(this);
        m_monitoring = true;
    }
    if (m_manager && m_manager->isRecording())
        setKeyboardHeld(true);
}

void RecorderButton::setKeyboardHeld(bool held)
{
    if (!held) {
        if (m_keyboardHolder)
            m_keyboardHolder->setKeyboardGrabEnabled(false);
        m_keyboardHolder = nullptr;
        return;
    }
    QWindow* window = this->window() ? this->window()->windowHandle() : nullptr;
    if (m_keyboardHolder == window || !window || !window->isVisible())
        return;
    setKeyboardHeld(false);
    // Refused while another program holds the whole keyboard: recording then
    // sees what reaches the window, as without the hold.
    if (window->setKeyboardGrabEnabled(true))
        m_keyboardHolder = window;
}

void RecorderButton::endRecording()
{
    if (!m_manager)
        return;
    m_manager->setRecording(false);
    m_manager->setFeedback(QString());
}

bool RecorderButton::event(QEvent* event)
{
    // While recording, a combination the window uses as a command (Ctrl+Q) is a
    // candidate binding, not the command.
    if (event->type() == QEvent::ShortcutOverride && m_manager && m_manager->isRecording()) {
        event->accept();
        return true;
    }
    return QPushButton::event(event);
}

bool RecorderButton::eventFilter(QObject* watched, QEvent* event)
{
    // Each key press reaches the window first, then the widgets: look once.
    if (event->type() == QEvent::KeyPress && watched->isWindowType())
        return monitor(static_cast<const QKeyEvent&>(*event));
    return QPushButton::eventFilter(watched, event);
}

bool RecorderButton::monitor(const QKeyEvent& event)
{
    if (!m_manager || !m_manager->isRecording() || isModifierKey(event.key()))
        return false;
    if (!window() || !window()->isActiveWindow()) {
        endRecording();
        return false;
    }
    const KeyEvent key = KeyEvent::from(event);
    if (key.keyCode == escapeKey) {
        endRecording();
        return true;
    }
    if (key.keyCode == tabKey) {
        endRecording();
        return false;
    }
    if (const std::optional<KeyBinding> binding = KeyBinding::from(key)) {
        m_manager->replace(*binding);
        return true;
    }
    m_manager->setFeedback(refusalText);
    return true;
}

void RecorderButton::keyPressEvent(QKeyEvent* event)
{
    const uint16_t code = KeyEvent::from(*event).keyCode;
    if ((code == spaceKey || code == returnKey) && !event->isAutoRepeat()) {
        begin();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

void RecorderButton::focusOutEvent(QFocusEvent* event)
{
    endRecording();
    QPushButton::focusOutEvent(event);
}

void RecorderButton::changeEvent(QEvent* event)
{
    // Another window became active: the key presses go there now.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        endRecording();
    QPushButton::changeEvent(event);
}

void RecorderButton::hideEvent(QHideEvent* event)
{
    // Closing the window ends recording and lets the keyboard go with it.
    endRecording();
    setKeyboardHeld(false);
    QPushButton::hideEvent(event);
}

}  // namespace tz
