#pragma once

#include <QPointer>
#include <QPushButton>

namespace tz {

class ShortcutManager;

// The button that records the global shortcut: clicked (or Space or Return
// while focused), it waits for the next key press of the application and turns
// it into the new binding. Escape cancels, Tab ends and moves on; losing the
// focus or the window losing activation ends recording too.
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

private:
    // True when the key press is taken (not passed on).
    bool monitor(const QKeyEvent& event);
    void endRecording();

    QPointer<ShortcutManager> m_manager;
    bool m_monitoring = false;
};

}  // namespace tz
