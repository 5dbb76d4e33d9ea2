#pragma once

#include <QAbstractButton>
#include <QString>
#include <QVariant>

#include <utility>
#include <vector>

namespace tz {

// A small pop-up menu button: shows the title of the current choice and opens
// the list of choices when clicked. Colours come from the card's palette.
class PopUpButton : public QAbstractButton {
    Q_OBJECT
public:
    using Choice = std::pair<QString, QVariant>;

    PopUpButton(std::vector<Choice> choices, int width, QWidget* parent = nullptr);

    const std::vector<Choice>& choices() const { return m_choices; }
    QVariant value() const;
    // Shows the choice with this value; an unknown value shows its own text.
    void setValue(const QVariant& value);
    QString currentTitle() const;
    QSize sizeHint() const override;

signals:
    // The user picked a choice (also the current one).
    void picked(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void openMenu();

    std::vector<Choice> m_choices;
    QVariant m_value;
    int m_width;
};

}  // namespace tz
