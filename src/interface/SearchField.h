#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;

namespace tz {

class Store;

// The search capsule: a magnifying glass, a borderless field bound both ways
// to the store's query, and the "Ctrl+F" hint, on the `soft` colour.
class SearchField : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 10;
    static constexpr int spacing = 8;
    static constexpr qreal cornerRadius = 10;

    explicit SearchField(Store* store, QWidget* parent = nullptr);

    QLineEdit* lineEdit() const { return m_edit; }
    // The hint shown at the trailing end.
    static QString hintText() { return QStringLiteral("Ctrl+F"); }
    static QString placeholder() { return QStringLiteral("Find something you copied…"); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showQuery();
    void applyColors();

    QPointer<Store> m_store;
    QLineEdit* m_edit;
};

}  // namespace tz
