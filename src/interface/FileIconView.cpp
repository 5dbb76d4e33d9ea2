/*
 * Shows a file type's theme icon, or the page or folder picture when the theme has none, in a
 * widget that lets the mouse through.
 */
#include "FileIconView.h"

#include "FileIcon.h"
#include "Surface.h"

#include <QPainter>

namespace tz {

FileIconView::FileIconView(const QString& typeName, QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setType(typeName);
}

void FileIconView::setType(const QString& typeName)
{
    // Only the exact folder type picks the folder picture; every other type gets the page.
    m_folder = typeName == QLatin1String("inode/directory");
    m_icon = FileIcon::themeIcon(typeName);
    update();
}

void FileIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_icon.isNull())
        FileIcon::paint(painter, QRectF(rect()), m_folder, Surface::paletteFor(this).dark);
    else
        FileIcon::paintThemed(painter, m_icon, QRectF(rect()));
}

}  // namespace tz
