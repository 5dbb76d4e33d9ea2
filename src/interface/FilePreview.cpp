/*
 * Builds a file's preview column at once from its path alone: an icon guessed from the name, then
 * the name and its folder. FileProperties::read then runs in the background, and show() swaps in
 * the icon for the type found on disk and appends a size row and date rows below, each only when
 * known. rows() reads back the property rows that are direct children, with their names and
 * values.
 */
#include "FilePreview.h"

#include "BreakingLabel.h"
#include "FileFormatting.h"
#include "FileIcon.h"
#include "FileIconView.h"
#include "InterfaceFont.h"
#include "PropertyRow.h"

#include <QFileInfo>
#include <QVBoxLayout>

namespace tz {
namespace {

constexpr int iconHeight = 70;

}  // namespace

FileProperties FileProperties::read(const QString& path)
{
    FileProperties properties;
    const QFileInfo info(path);
    // A missing path leaves every field empty and the type empty, so show() keeps the name-based
    // icon and adds no rows.
    if (!info.exists())
        return properties;
    properties.isFolder = info.isDir();
    properties.typeName = FileIcon::typeOf(path);
    // Folders and other files that are not regular get no size, so no Size row appears for them.
    if (info.isFile())
        properties.fileSize = info.size();
    if (const QDateTime birth = info.birthTime(); birth.isValid())
        properties.creationDate = birth;
    if (const QDateTime modified = info.lastModified(); modified.isValid())
        properties.contentModificationDate = modified;
    return properties;
}

FilePreview::FilePreview(const QUrl& url, QWidget* parent)
    : QWidget(parent)
    , m_path(url.toLocalFile())
{
    QString trimmed = m_path;
    // Trailing slashes are dropped so that "/a/b/" names "b" in "/a" rather than giving an empty
    // name; "/" itself stays as it is.
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QFileInfo names(trimmed);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    // The icon follows the name until the file system says what the file is.
    m_icon = new FileIconView(FileIcon::typeFromName(m_path));
    m_icon->setFixedHeight(iconHeight);
    m_column->addWidget(m_icon);
    m_column->addWidget(new BreakingLabel(names.fileName(), InterfaceFont::font(16, QFont::Medium)));
    m_column->addWidget(new PropertyRow(QStringLiteral("Location"), names.path()));

    // The background task captures a copy of the path, not the widget, so reading the file never
    // touches this object off the GUI thread.
    const QString path = m_path;
    m_work.run<FileProperties>([path] { return FileProperties::read(path); },
                               [this](FileProperties values) { show(values); });
}

bool FilePreview::showsFolder() const { return m_icon->isFolder(); }

QIcon FilePreview::icon() const { return m_icon->icon(); }

void FilePreview::show(const FileProperties& values)
{
    m_values = values;
    if (!values.typeName.isEmpty())
        m_icon->setType(values.typeName);
    if (values.fileSize)
        m_column->addWidget(new PropertyRow(QStringLiteral("Size"), FileFormatting::byteCount(*values.fileSize)));
    if (values.creationDate)
        m_column->addWidget(new PropertyRow(QStringLiteral("Created"), FileFormatting::dateTime(*values.creationDate)));
    if (values.contentModificationDate)
        m_column->addWidget(
            new PropertyRow(QStringLiteral("Modified"), FileFormatting::dateTime(*values.contentModificationDate)));
}

QList<std::pair<QString, QString>> FilePreview::rows() const
{
    QList<std::pair<QString, QString>> rows;
    for (const PropertyRow* row : findChildren<PropertyRow*>(Qt::FindDirectChildrenOnly))
        rows.append({row->name(), row->value()});
    return rows;
}

}  // namespace tz
