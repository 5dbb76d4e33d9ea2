#pragma once

#include <QLineEdit>
#include <QPointer>

#include <optional>

namespace tz {

class Store;

// The field of "Clipboard items to remember": the user types freely, and the
// text is handed to the store only on Return or when the field loses the
// focus (to another control or window, or as the window closes). A valid number becomes the history limit; anything else puts the
// current limit back and tells the user through the store's message.
class HistoryLimitField : public QLineEdit {
    Q_OBJECT
public:
    static const QString invalidMessage;
    static constexpr int fieldWidth = 85;
    static constexpr int fieldHeight = 22;

    explicit HistoryLimitField(Store* store, QWidget* parent = nullptr);

    // True while the field has the keyboard focus.
    bool isEditing() const { return m_editing; }
    // Applies the text: the limit when valid, otherwise the text reverts and
    // the message says why.
    void commit();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void limitChanged();
    void endEditing();

    QPointer<Store> m_store;
    bool m_editing = false;
    // The limit last seen: assigning the same limit again is no change to show.
    std::optional<int> m_seenLimit;
};

}  // namespace tz
