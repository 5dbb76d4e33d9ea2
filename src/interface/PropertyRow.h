#pragma once

#include <QWidget>

class QLabel;

namespace tz {

// One labelled property of the previews: the name in the secondary colour in a
// column 65 points wide, the value beside it, selectable, wrapping as needed.
class PropertyRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int nameWidth = 65;

    PropertyRow(const QString& name, const QString& value, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    QString value() const;

private:
    QString m_name;
    QLabel* m_value;
};

}  // namespace tz
