#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;

namespace tz {

class Store;

// A confirmation drawn inside a window's card rather than as a window of its
// own: the card's content dims and takes no input while it is up, and the
// alert card sits on top in the window's theme. Return presses the default
// button, Escape the cancel button; Tab stays among the sheet's buttons.
class Sheet : public QWidget {
    Q_OBJECT
public:
    enum class Role { cancel, destructive, normal };

    explicit Sheet(const QString& message, const QString& informative = {}, QWidget* parent = nullptr);

    // Buttons sit left to right in the order they are added.
    QPushButton* addButton(const QString& text, Role role);
    QList<QPushButton*> buttons() const;
    Role role(const QAbstractButton* button) const;
    // Return presses the default button: its shortcut is Return.
    void setDefaultButton(QPushButton* button);
    QPushButton* defaultButton() const { return m_default; }
    // The first cancel button; Escape presses it. None without a cancel button.
    QPushButton* escapeButton() const;

    QString message() const;
    QString informativeText() const;

    // Shows the sheet over the card of `window` (the Surface in it, else the
    // window itself). False, and nothing shown, when `window` already has a
    // sheet up. A presented sheet belongs to the card and deletes itself once
    // it has finished.
    bool present(QWidget* window);
    bool isPresented() const { return m_presented; }
    // Closes the sheet without an answer.
    void dismiss();

    // The sheet up in `window`, if any.
    static Sheet* attached(const QWidget* window);

    // For an alert that belongs to no window: runs `sheet` as a small modal
    // window of its own, in the theme of `store`'s preferences, centred on the
    // screen under the pointer, until it is answered. The index of the button
    // chosen, or -1 when it was closed otherwise (Escape).
    static int run(std::unique_ptr<Sheet> sheet, Store* store);

signals:
    // Once per presentation, after the sheet is gone: the button chosen, or
    // none when it was dismissed.
    void finished(QPushButton* clicked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void finish(QPushButton* clicked);
    void restyle();
    void placeCard();
    int cardWidth() const;

    QWidget* m_card;
    const QString m_messageText;
    const QString m_informativeText;
    QLabel* m_message;
    QLabel* m_informative;
    QWidget* m_buttonRow;
    std::vector<std::pair<QPushButton*, Role>> m_buttons;
    QPushButton* m_default = nullptr;
    bool m_presented = false;
    // Alone in a window of its own: no dimming, the window's card is the alert's.
    bool m_bare = false;
    QPointer<QWidget> m_previousFocus;
    std::vector<QPointer<QWidget>> m_disabled;
};

}  // namespace tz
