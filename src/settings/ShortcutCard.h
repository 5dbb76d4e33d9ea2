#pragma once

#include "SettingsCard.h"

#include <QPointer>

class QAbstractButton;

namespace tz {

class ShortcutManager;
class ShortcutRecorder;
class ThemedLabel;

// The General page's card for the global shortcut: the recorder in the row
// "Open Tezmorin", a line with the hint or the manager's feedback while there is
// one, and the Cancel, Clear and "Reset to default" buttons. It keeps no state:
// everything follows the manager's published values.
class ShortcutCard : public SettingsCard {
    Q_OBJECT
public:
    static const QString hintText;
    // While another program holds the shortcut.
    static const QString waitingText;

    explicit ShortcutCard(ShortcutManager* manager, QWidget* parent = nullptr);

    // The card's rules.
    static bool showsMessageLine(bool recording, const QString& feedback);
    static bool canClear(bool hasBinding, bool recording);
    // The line's colour: red for feedback, else the hint colour of the palette.
    static QColor messageColor(const QString& feedback, bool dark);

    ShortcutRecorder* recorder() const { return m_recorder; }
    QWidget* messageLine() const { return m_messageLine; }
    QString messageText() const;

private:
    void updateView();
    // The manager's feedback, else the waiting text while the shortcut waits for its key.
    QString shownFeedback() const;

    QPointer<ShortcutManager> m_manager;
    ShortcutRecorder* m_recorder;
    QWidget* m_messageLine;
    ThemedLabel* m_message;
    QAbstractButton* m_cancel;
    QAbstractButton* m_clear;
    QAbstractButton* m_reset;
};

}  // namespace tz
