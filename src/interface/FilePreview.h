#pragma once

#include "platform/BackgroundWork.h"

#include <QDateTime>
#include <QIcon>
#include <QUrl>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tz {

class FileIconView;

// What the file preview shows beside the name. Read with one stat of the path
// (links followed); of the contents only what the type check needs. A field is
// none when the file system does not give it; a size only for a regular file.
struct FileProperties {
    std::optional<qint64> fileSize;
    std::optional<QDateTime> creationDate;
    std::optional<QDateTime> contentModificationDate;
    bool isFolder = false;
    QString typeName;  // the MIME type, which picks the icon

    static FileProperties read(const QString& path);
};

// A payload that refers to a file: its picture, its name, its folder and, once
// read off the GUI thread, its size and its creation and modification dates.
class FilePreview : public QWidget {
    Q_OBJECT
public:
    explicit FilePreview(const QUrl& url, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    const std::optional<FileProperties>& values() const { return m_values; }
    bool showsFolder() const;
    // The theme's icon shown; null while our own page or folder picture stands in.
    QIcon icon() const;
    // The rows shown, as name and value.
    QList<std::pair<QString, QString>> rows() const;

private:
    void show(const FileProperties& values);

    QString m_path;
    std::optional<FileProperties> m_values;
    FileIconView* m_icon = nullptr;
    QVBoxLayout* m_column = nullptr;
    BackgroundWork m_work{this};
};

}  // namespace tz
