/*
 * Previews a file in the viewer. The constructor builds the header at once (an icon guessed from
 * the name, the file name, an empty details line) and starts reading the file's beginning in the
 * background. readFile() sorts the file into a kind, decoding a picture or keeping text as it
 * goes. showResult() then refines the icon, fills in the type and size, and swaps the trailing
 * stretch for an image or text view, or adds a note why a picture is not shown. Every read ends
 * with loaded().
 */
#include "QuickLookFilePreview.h"

#include "QuickLookText.h"
#include "ZoomImageScrollView.h"
#include "interface/FileFormatting.h"
#include "interface/FileIcon.h"
#include "interface/FileIconView.h"
#include "interface/Surface.h"
#include "platform/FilePrefix.h"
#include "platform/PictureBudget.h"

#include <QFileInfo>
#include <QLabel>
#include <QMimeDatabase>
#include <QVBoxLayout>

namespace tz {

struct QuickLookFilePreview::Result {
    // showResult() compares these strings, so any kind it does not know shows only the header.
    QString kind;      // "image", "text", "other", "unreadable"
    QString mimeName;  // the type's description
    QString typeName;  // the MIME type, which picks the icon
    qint64 size = 0;
    QImage image;
    QString text;      // a text file's beginning, or why a picture is not shown
    bool truncated = false;
};

namespace {

constexpr double textPixelSize = 13;
constexpr int iconSide = 48;

QuickLookFilePreview::Result readFile(const QString& path)
{
    QuickLookFilePreview::Result result;
    const QMimeDatabase mimes;
    // The first guess is by extension alone, and it decides whether up to imageLimit or textLimit
    // bytes are read.
    QMimeType type = mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const bool image = type.name().startsWith(QLatin1String("image/"));
    const std::optional<FilePrefix> prefix =
        FilePrefix::read(path, image ? QuickLookFilePreview::imageLimit : QuickLookFilePreview::textLimit);
    // An unreadable file gets no type, size or content: only the header with a message.
    if (!prefix) {
        result.kind = QStringLiteral("unreadable");
        return result;
    }
    result.size = prefix->fileSize;
    // Only when the extension says nothing is the type sniffed from the bytes already read.
    if (type.isDefault())
        type = mimes.mimeTypeForFileNameAndData(path, prefix->bytes);
    result.mimeName = type.comment();
    result.typeName = type.name();
    // A picture is decoded only when the whole file was read; a truncated one falls through to the
    // checks below.
    if (image && prefix->isComplete()) {
        PictureBudget::Picture picture = PictureBudget(PictureBudget::viewer).decode(prefix->bytes);
        result.image = std::move(picture.image);
        // A picture that fails to decode without being refused falls through to the text check
        // below.
        if (!result.image.isNull()) {
            result.kind = QStringLiteral("image");
            return result;
        }
        if (picture.refused) {
            result.kind = QStringLiteral("other");
            result.text = PictureBudget::imageRefusal(picture.pixels);
            return result;
        }
    }
    // Any type inheriting text/plain shows as text decoded from UTF-8, marked truncated when the
    // file is larger than the part read.
    if (type.inherits(QStringLiteral("text/plain"))) {
        result.kind = QStringLiteral("text");
        result.text = QString::fromUtf8(prefix->bytes);
        result.truncated = !prefix->isComplete();
        return result;
    }
    result.kind = QStringLiteral("other");
    return result;
}

}  // namespace

QuickLookFilePreview::QuickLookFilePreview(const QString& path, QWidget* parent) : QWidget(parent), m_path(path)
{
    // The header is built at once, with a stretch under it that the result may later replace.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 20);
    m_column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    // The icon the preview shelf shows for the file, by its name until the read says more.
    m_icon = new FileIconView(FileIcon::typeFromName(path), this);
    m_icon->setFixedSize(iconSide, iconSide);
    header->addWidget(m_icon, 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    auto* name = new QLabel(QFileInfo(path).fileName(), this);
    QFont bold = name->font();
    bold.setPixelSize(16);
    bold.setWeight(QFont::Medium);
    name->setFont(bold);
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_details = new QLabel(this);
    m_details->setForegroundRole(QPalette::PlaceholderText);
    m_details->setTextInteractionFlags(Qt::TextSelectableByMouse);
    names->addWidget(name);
    names->addWidget(m_details);
    header->addLayout(names, 1);
    m_column->addLayout(header);
    m_column->addStretch(1);

    // The file is read off this thread; the completion runs showResult() with what it found.
    m_read.run<Result>([path] { return readFile(path); }, [this](Result result) { showResult(result); });
}

void QuickLookFilePreview::showResult(const Result& result)
{
    // The kind on show is kept in m_shown.
    m_shown = result.kind;
    // An unreadable file keeps the icon chosen by its name.
    if (!result.typeName.isEmpty())
        m_icon->setType(result.typeName);
    if (result.kind == QLatin1String("unreadable")) {
        m_details->setText(QStringLiteral("The file is unavailable at ") + m_path);
    } else {
        m_details->setText(result.mimeName + QStringLiteral(" · ") + FileFormatting::byteCount(result.size));
    }
    QWidget* content = nullptr;
    if (result.kind == QLatin1String("image")) {
        auto* image = new ZoomImageScrollView(this);
        image->setImage(result.image, result.image.size(), devicePixelRatioF());
        content = image;
    } else if (result.kind == QLatin1String("text")) {
        // A file of one long line is laid out in pieces, like any text in the viewer.
        TextStyle plain;
        plain.pointSize = textPixelSize;
        content = new QuickLookText(RichText::plain(result.text, plain), {}, QuickLookText::style(Surface::paletteFor(this)),
                                    this);
    } else if (!result.text.isEmpty()) {
        // A picture beyond the budget says so.
        auto* refusal = new QLabel(result.text, this);
        refusal->setWordWrap(true);
        refusal->setForegroundRole(QPalette::PlaceholderText);
        // Inserted before the trailing stretch, so the note sits under the header with the free
        // space below it.
        m_column->insertWidget(m_column->count() - 1, refusal);
    }
    if (content) {
        // The stretch at the end gives way to the content.
        delete m_column->takeAt(m_column->count() - 1);
        m_column->addWidget(content, 1);
        if (auto* image = qobject_cast<ZoomImageScrollView*>(content)) {
            // The layout is activated so the image view has its final size before fitImage() picks
            // the zoom.
            m_column->activate();
            image->fitImage();
        }
    }
    // Emitted for every result, unreadable ones included.
    emit loaded();
}

}  // namespace tz
