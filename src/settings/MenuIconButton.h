#pragma once

#include <QAbstractButton>
#include <QPointer>

namespace tz {

class Store;

// One menu-bar icon choice of the Appearance page: its glyph on a small tile,
// filled and outlined in the accent colour while it is the chosen icon. A
// click chooses it, even when it is already chosen.
class MenuIconButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int glyphSide = 17;
    static constexpr int padding = 6;
    static constexpr qreal radius = 6;

    MenuIconButton(Store* store, const QString& icon, QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    bool isChosen() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<Store> m_store;
    QString m_icon;
};

}  // namespace tz
