#pragma once

#include <QPointer>
#include <QPushButton>

class QWindow;

namespace tz {

class ShortcutManager;

// The button that records the global shortcut: clicked (or Space or Return
// while focused), it waits for the next key press of the application and turns
// it into the new binding. Escape cancels, Tab ends and moves on; losing the
// focus, the window losing activation or hiding ends recording too. While it
// records, its window holds the keyboard, so that a combination another program
// (or our own shortcut) has grabbed reaches it too.
class RecorderButton : public QPushButton {
    Q_OBJECT
public:
    static const QString refusalText;

    explicit RecorderButton(ShortcutManager* manager, QWidget* parent = nullptr);
    ~RecorderButton() override;

    // Starts recording.
    void begin();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // True when the key press is taken (not passed on).
    bool monitor(const QKeyEvent& event);
    void endRecording();
    void setKeyboardHeld(bool held);

    QPointer<ShortcutManager> m_manager;
    bool m_monitoring = false;
    QPointer<QWindow> m_keyboardHolder;
};

}  // namespace tz
