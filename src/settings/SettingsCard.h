#pragma once

#include <QWidget>

#include <initializer_list>

class QVBoxLayout;

namespace tz {

// The box that groups the rows of a settings page: a panel-coloured rounded
// card with a thin border, 9 above and 20 below it. Its elements stack without
// spacing. The static helpers make the other pieces every page uses.
class SettingsCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int radius = 10;
    static constexpr int marginAbove = 9;
    static constexpr int marginBelow = 20;
    static constexpr int rowPadding = 13;

    explicit SettingsCard(QWidget* parent = nullptr);

    // A row, or an extra line a page puts after a row.
    void add(QWidget* element);
    void addLine();
    // Rows with one separator between neighbours.
    void addRows(std::initializer_list<QWidget*> rows);

    // The card body's rectangle (without the margins above and below).
    QRect bodyRect() const;

    // The header placed before a card ("STARTUP"): 10 pt in the secondary colour.
    static QWidget* header(const QString& text);
    // A settings row: the title (and a 10 pt description under it when not
    // empty), a spacer of at least 8, then the control, padded 13. With `top` the
    // title and the control hang from the top, the title 3 lower; otherwise they
    // are centred on each other. The row's 12 pt font reaches the control.
    static QWidget* row(const QString& title, bool top, const QString& description, QWidget* control);
    // The 1-point separator between two rows.
    static QWidget* line();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_body;
};

}  // namespace tz
