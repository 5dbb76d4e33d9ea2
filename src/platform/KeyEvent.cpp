#include "KeyEvent.h"

#include "MacKeyCode.h"

#include <QKeyEvent>

namespace tz {

KeyEvent KeyEvent::from(const QKeyEvent& event)
{
    KeyEvent key;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    if (modifiers & Qt::ControlModifier)
        key.modifierFlags |= command;
    if (modifiers & Qt::AltModifier)
        key.modifierFlags |= option;
    if (modifiers & Qt::MetaModifier)
        key.modifierFlags |= control;
    if (modifiers & Qt::ShiftModifier)
        key.modifierFlags |= shift;
    // The position, so a binding stays on its key whatever the layout; events
    // made in-process carry no scan code and are known by their Qt key.
    const quint32 scanCode = event.nativeScanCode();
    key.keyCode = scanCode != 0 ? MacKeyCode::fromXKeycode(scanCode) : MacKeyCode::fromQtKey(event.key());
    if (MacKeyCode::isFunctionKey(key.keyCode))
        key.modifierFlags |= function;
    // Printable keys name their character; with Ctrl held, text() holds a control
    // character, so the key itself is read. Keys without a character give none.
    const int qtKey = event.key();
    if (qtKey >= Qt::Key_Space && qtKey < Qt::Key_Escape && qtKey <= 0xFFFF)
        key.charactersIgnoringModifiers = QString(QChar(qtKey)).toLower();
    key.repeat = event.isAutoRepeat();
    return key;
}

}  // namespace tz
