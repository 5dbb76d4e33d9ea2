#pragma once

#include "platform/BackgroundWork.h"

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace tz {

class FileIconView;

// The viewer's preview of a file: its type's icon, its name, kind and size,
// then the picture of an image file or the beginning of a text file. The file
// is read on a worker thread, regular files only and never more than a bounded
// prefix, so a huge or endless file cannot freeze the viewer or fill the memory.
class QuickLookFilePreview : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 textLimit = 1 << 20;
    static constexpr qint64 imageLimit = qint64(256) << 20;

    explicit QuickLookFilePreview(const QString& path, QWidget* parent = nullptr);

    QString path() const { return m_path; }
    // What the read found: "image", "text", "other" or "unreadable"; empty while reading.
    QString shown() const { return m_shown; }
    const FileIconView* icon() const { return m_icon; }

    // What a read of the file found.
    struct Result;

signals:
    void loaded();

private:
    void showResult(const Result& result);

    QString m_path;
    QString m_shown;
    QVBoxLayout* m_column = nullptr;
    QLabel* m_details = nullptr;
    FileIconView* m_icon = nullptr;
    BackgroundWork m_read{this};
};

}  // namespace tz
