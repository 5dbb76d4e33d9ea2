#pragma once

#include <QIcon>
#include <QWidget>

namespace tz {

// A file's icon in its box: the type's icon from the desktop's icon theme at
// its own shape, centred, else our own page or folder picture. The preview
// shelf and the viewer show files with it.
class FileIconView : public QWidget {
    Q_OBJECT
public:
    explicit FileIconView(const QString& typeName, QWidget* parent = nullptr);

    // Shows the icon of another MIME type (once the file itself says what it is).
    void setType(const QString& typeName);
    bool isFolder() const { return m_folder; }
    // The theme's icon shown; null while our own picture stands in.
    const QIcon& icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_folder = false;
    QIcon m_icon;
};

}  // namespace tz
