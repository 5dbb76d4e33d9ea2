#pragma once

#include <QWidget>

namespace tz {

class RecorderButton;
class ShortcutManager;

// The shortcut control of the settings: a RecorderButton kept in step with the
// manager. Its title, border and accessible name follow the binding and the
// recording flag.
class ShortcutRecorder : public QWidget {
    Q_OBJECT
public:
    static const QString recordingTitle;
    static const QString emptyTitle;
    static const QString recordingLabel;

    explicit ShortcutRecorder(ShortcutManager* manager, QWidget* parent = nullptr);

    RecorderButton* button() const { return m_button; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateView();

    ShortcutManager* m_manager;
    RecorderButton* m_button;
};

}  // namespace tz
