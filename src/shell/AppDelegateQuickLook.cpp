// The viewer's part of the application delegate: the controller, its key
// routing and the history's arrow keys.
#include "AppDelegate.h"

#include "LocalKeyMonitor.h"
#include "QuickLookController.h"
#include "QuickLookKeys.h"
#include "core/Store.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace tz {
namespace {

// The stored key codes of the keys the viewer reads.
std::uint16_t keyCode(int key)
{
    switch (key) {
    case Qt::Key_Space: return QuickLookKeys::space;
    case Qt::Key_Escape: return QuickLookKeys::escape;
    case Qt::Key_Down: return QuickLookKeys::down;
    case Qt::Key_Up: return QuickLookKeys::up;
    default: return 0xFFFF;
    }
}

bool isTextInput(const QWidget* widget)
{
    if (qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget))
        return true;
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly() || (text->textInteractionFlags() & Qt::TextEditable);
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    return widget->inherits("tz::RecorderButton");
}

// The focus widget of `window`, if the focus is in it.
QWidget* focusIn(const QWindow* window)
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window()->windowHandle() == window ? focus : nullptr;
}

}  // namespace

QuickLookController& AppDelegate::quickLook()
{
    if (!m_quickLook)
        m_quickLook = std::make_unique<QuickLookController>();
    return *m_quickLook;
}

void AppDelegate::showQuickLook(const Clip& clip, const std::optional<Payload>& payload, bool actualSize)
{
    quickLook().show(clip, payload, actualSize);
}

bool AppDelegate::viewerVisible() const { return m_quickLook && m_quickLook->isShown(); }

void AppDelegate::dismissViewer()
{
    if (m_quickLook)
        m_quickLook->dismiss(false);
}

void AppDelegate::installQuickLookInput()
{
    QPointer<AppDelegate> self(this);
    m_localInputMonitor = std::make_unique<LocalKeyMonitor>([self](QWindow* window, QKeyEvent* event) {
        return self && self->handleQuickLookKey(window, event);
    });
}

bool AppDelegate::handleQuickLookKey(QWindow* window, QKeyEvent* event)
{
    const std::uint16_t key = keyCode(event->key());
    const bool inViewer = viewerVisible() && m_quickLook->panel()->windowHandle() == window;
    const bool inMain = m_main && m_main->windowHandle() == window;
    const QWidget* focus = focusIn(window);
    // Outside the viewer any control that takes keys counts as editing.
    const bool editing = focus
                         && (isTextInput(focus)
                             || (!inViewer
                                 && (qobject_cast<const QAbstractButton*>(focus) || qobject_cast<const QComboBox*>(focus)
                                     || qobject_cast<const QAbstractSlider*>(focus))));
    const bool hasModifiers = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    const QuickLookKeyAction action = QuickLookKeys::action(key, event->isAutoRepeat(), hasModifiers, inMain, inViewer,
                                                            editing, shortcutRecording(), m_store->focused());
    switch (action) {
    case QuickLookKeyAction::Swallow:
        return true;
    case QuickLookKeyAction::Dismiss:
        m_quickLook->dismiss(true);
        return true;
    case QuickLookKeyAction::Open:
        showQuickLook(*m_store->focused(), std::nullopt, false);
        return true;
    case QuickLookKeyAction::Pass:
        break;
    }
    return arrowKey(window, event, editing);
}

bool AppDelegate::arrowKey(QWindow* window, QKeyEvent* event, bool editing)
{
    const std::uint16_t key = keyCode(event->key());
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!m_main || m_main->windowHandle() != window || editing || shortcutRecording() || command
        || (key != QuickLookKeys::down && key != QuickLookKeys::up))
        return false;
    const std::vector<const Clip*> visible = m_store->visible();
    std::vector<QUuid> ids;
    ids.reserve(visible.size());
    for (const Clip* clip : visible)
        ids.push_back(clip->id);
    if (const auto target = QuickLookKeys::arrowTarget(ids, m_store->focus(), key == QuickLookKeys::down))
        m_store->preview(*visible[*target]);
    // Consumed at either end of the list too.
    return true;
}

}  // namespace tz
