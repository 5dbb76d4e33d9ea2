#include "FilePreview.h"

#include "FileFormatting.h"
#include "FileIcon.h"
#include "InterfaceFont.h"
#include "PropertyRow.h"
#include "Surface.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace tz {
namespace {

constexpr int iconHeight = 70;

class IconView : public QWidget {
public:
    explicit IconView(bool folder)
        : m_folder(folder)
    {
        setFixedHeight(iconHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setFolder(bool folder)
    {
        m_folder = folder;
        update();
    }
    bool isFolder() const { return m_folder; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FileIcon::paint(painter, QRectF(rect()), m_folder, Surface::paletteFor(this).dark);
    }

private:
    bool m_folder;
};

}  // namespace

FileProperties FileProperties::read(const QString& path)
{
    FileProperties properties;
    const QFileInfo info(path);
    if (!info.exists())
        return properties;
    properties.isFolder = info.isDir();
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
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    const QFileInfo names(trimmed);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    // The picture follows the path's form until the file system says what it is.
    m_icon = new IconView(m_path.size() > 1 && m_path.endsWith(QLatin1Char('/')));
    m_column->addWidget(m_icon);
    auto* name = new QLabel(names.fileName());
    name->setFont(InterfaceFont::font(16, QFont::Medium));
    name->setWordWrap(true);
    name->setTextFormat(Qt::PlainText);
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_column->addWidget(name);
    m_column->addWidget(new PropertyRow(QStringLiteral("Location"), names.path()));

    const QString path = m_path;
    m_work.run<FileProperties>([path] { return FileProperties::read(path); },
                               [this](FileProperties values) { show(values); });
}

bool FilePreview::showsFolder() const { return static_cast<IconView*>(m_icon)->isFolder(); }

void FilePreview::show(const FileProperties& values)
{
    m_values = values;
    static_cast<IconView*>(m_icon)->setFolder(values.isFolder || showsFolder());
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
