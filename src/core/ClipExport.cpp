#include "ClipExport.h"

#include "ExportTempItem.h"
#include "platform/ImageInfo.h"
#include "richtext/RichTextFormat.h"
#include "richtext/RtfdPackage.h"
#include "platform/TypeIdentifier.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QTransform>

#include <array>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace tz::ClipExport {
namespace {

const QString packageExtension = QStringLiteral("rtfd");
constexpr int lossyQuality = 92;

struct EncodingRow {
    const char* label;
    const char* ext;
    const QString& imageType;
};

// The re-encodings offered after an image's original bytes, in this order.
const std::array<EncodingRow, 3> encodingRows{{
    {"PNG", "png", Type::png},
    {"JPEG", "jpg", Type::jpeg},
    {"WebP", "webp", Type::webp},
}};

QString knownOr(const QString& identifier, const QString& fallback)
{
    return TypeIdentifier::isKnown(identifier) ? identifier : fallback;
}

// The known type for a file extension, if it names data; else `fallback`.
QString typeForExtension(const QString& ext, const QString& fallback)
{
    const std::optional<QString> type = TypeIdentifier::fromExtension(ext);
    return type && TypeIdentifier::isConformingTo(*type, Type::data) ? *type : fallback;
}

Format richPackage(const QByteArray& rtfd)
{
    return {QStringLiteral("Rich text with attachments"), packageExtension,
            knownOr(QStringLiteral("com.apple.rtfd"), Type::data), rtfd, std::nullopt, std::nullopt};
}

Format fileCopy(const QUrl& url)
{
    const QString ext = pathExtension(lastPathComponent(url));
    return {QStringLiteral("Original file"), ext, typeForExtension(ext, Type::data), std::nullopt, std::nullopt, url};
}

// The original bytes, then each re-encoding the system can write. None when the
// bytes are of no image type we know, so that text formats get their turn.
std::vector<Format> imageFormats(const QByteArray& bytes)
{
    const std::optional<QString> type = ImageInfo::detectType(bytes);
    if (!type || !TypeIdentifier::isKnown(*type))
        return {};
    const std::optional<QString> ext = TypeIdentifier::preferredExtension(*type);
    std::vector<Format> result{{QStringLiteral("Original (") + (ext ? ext->toUpper() : QStringLiteral("image"))
                                    + QLatin1Char(')'),
                                ext.value_or(QStringLiteral("image")), *type, bytes, std::nullopt, std::nullopt}};
    const QStringList encoders = encoderTypes();
    for (const EncodingRow& row : encodingRows)
        if (encoders.contains(row.imageType))
            result.push_back({QString::fromLatin1(row.label), QString::fromLatin1(row.ext),
                              knownOr(row.imageType, Type::image), std::nullopt, row.imageType, std::nullopt});
    return result;
}

std::vector<Format> textFormats(const Payload& payload, const QString& text)
{
    const QString plain = QStringLiteral("public.plain-text");
    const QByteArray utf8 = text.toUtf8();
    std::vector<Format> result{
        {QStringLiteral("UTF-8 text"), QStringLiteral("txt"), plain, utf8, std::nullopt, std::nullopt},
        {QStringLiteral("Markdown"), QStringLiteral("md"), typeForExtension(QStringLiteral("md"), plain), utf8,
         std::nullopt, std::nullopt},
    };
    if (const std::optional<QByteArray> rtf = payload.data(Type::rtf))
        result.push_back(
            {QStringLiteral("Rich text"), QStringLiteral("rtf"), Type::rtf, *rtf, std::nullopt, std::nullopt});
    return result;
}

// --- Files

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    const int fd;
};

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// The bytes go into a new hidden file that one rename puts in place, so a
// symbolic link at the destination is replaced itself, as a file copy does,
// and the file it points to is never written.
tl::expected<void, Failure> writeBytes(const QByteArray& bytes, const QString& destination)
{
    ExportTempItem temp(destination, QString());
    const int out = ::open(QFile::encodeName(temp.path()).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        return failed(Failure::system(systemError()));
    const Descriptor file(out);
    // A file that is replaced keeps its permissions.
    struct stat existing;
    if (::lstat(QFile::encodeName(destination).constData(), &existing) == 0 && S_ISREG(existing.st_mode))
        ::fchmod(out, existing.st_mode & 07777);
    if (!writeAll(out, bytes.constData(), bytes.size()) || ::fsync(out) != 0)
        return failed(Failure::system(systemError()));
    return temp.moveIntoPlace();
}

// --- Re-encoded images

struct Decoded {
    QImage image;
    QImageIOHandler::Transformations orientation;
};

// Image 0 as stored: the orientation is kept aside, the pixels are not turned.
Decoded decode(const QByteArray& bytes)
{
    QByteArray copy = bytes;  // shares the data; QBuffer needs a non-const array
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    QImage image = reader.read();
    return {image, reader.transformation()};
}

// JPEG has no alpha: without a matte, transparent pixels would come out black.
QImage overWhite(const QImage& image)
{
    QImage matte(image.size(), QImage::Format_RGB32);
    matte.fill(Qt::white);
    QPainter painter(&matte);
    painter.drawImage(0, 0, image);
    painter.end();
    return matte;
}

int exifOrientation(QImageIOHandler::Transformations transformation)
{
    switch (int(transformation)) {
    case QImageIOHandler::TransformationMirror: return 2;
    case QImageIOHandler::TransformationRotate180: return 3;
    case QImageIOHandler::TransformationFlip: return 4;
    case QImageIOHandler::TransformationFlipAndRotate90: return 5;
    case QImageIOHandler::TransformationRotate90: return 6;
    case QImageIOHandler::TransformationMirrorAndRotate90: return 7;
    case QImageIOHandler::TransformationRotate270: return 8;
    default: return 1;
    }
}

// Qt's JPEG writer turns the pixels instead of recording the orientation, so the
// orientation goes in as a one-entry EXIF segment after SOI and any JFIF header.
QByteArray withOrientation(QByteArray jpeg, int orientation)
{
    QByteArray segment = QByteArray::fromHex("ffe10022" "457869660000" "4d4d002a00000008" "0001"
                                             "0112000300000001" "00000000" "00000000");
    segment[29] = char(orientation);  // low byte of the big-endian SHORT value
    qsizetype at = 2;
    if (jpeg.size() >= 6 && uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0)
        at = 4 + ((uchar(jpeg[4]) << 8) | uchar(jpeg[5]));
    if (at > jpeg.size())
        return jpeg;
    return jpeg.insert(at, segment);
}

QImage oriented(const QImage& image, QImageIOHandler::Transformations orientation)
{
    QImage turned = image;
    if (orientation & QImageIOHandler::TransformationMirror)
        turned = turned.mirrored(true, false);
    if (orientation & QImageIOHandler::TransformationFlip)
        turned = turned.mirrored(false, true);
    if (orientation & QImageIOHandler::TransformationRotate90)
        turned = turned.transformed(QTransform().rotate(90));
    return turned;
}

std::optional<QByteArray> encode(const QImage& image, const QString& imageType,
                                 QImageIOHandler::Transformations orientation)
{
    const std::optional<QString> format = TypeIdentifier::preferredExtension(imageType);
    if (!format)
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format->toLatin1());
    // Only the lossy encoders take a quality; for PNG Qt would read it as "compress less".
    if (imageType == Type::jpeg || imageType == Type::webp)
        writer.setQuality(lossyQuality);
    if (imageType == Type::jpeg) {
        if (!writer.write(image))
            return std::nullopt;
        if (orientation != QImageIOHandler::TransformationNone)
            return withOrientation(bytes, exifOrientation(orientation));
        return bytes;
    }
    // Qt's PNG and WebP writers have no place for the orientation: the pixels
    // are turned instead, so the picture still shows the right way up.
    if (!writer.write(oriented(image, orientation)))
        return std::nullopt;
    return bytes;
}

tl::expected<void, Failure> writeImage(const Clip& clip, const Format& format, const QString& destination)
{
    const std::optional<QByteArray> bytes = clip.payloads.empty() ? std::nullopt : clip.payloads.front().imageData();
    if (!bytes || !format.imageType)
        return failed(Failure::encoding());
    Decoded decoded = decode(*bytes);
    if (decoded.image.isNull())
        return failed(Failure::encoding());
    if (*format.imageType == Type::jpeg)
        decoded.image = overWhite(decoded.image);
    const std::optional<QByteArray> encoded = encode(decoded.image, *format.imageType, decoded.orientation);
    if (!encoded)
        return failed(Failure::encoding());
    return writeBytes(*encoded, destination);
}

// --- File copy

// Copies the open source into a new file at `path`, with its permissions and
// modification time, as a file copy on the desktop does.
tl::expected<void, Failure> copyContents(int source, const struct stat& info, const QString& path)
{
    const int out = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0)
        return failed(Failure::system(systemError()));
    Descriptor target(out);
    std::array<char, 1 << 16> buffer;
    for (;;) {
        const ssize_t count = ::read(source, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 || !writeAll(out, buffer.data(), count))
            return failed(Failure::system(systemError()));
        if (count == 0)
            break;
    }
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::fchmod(out, info.st_mode & 0777) != 0 || ::futimens(out, times) != 0 || ::fsync(out) != 0)
        return failed(Failure::system(systemError()));
    return {};
}

bool sameItem(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool sameFile(const struct stat& source, const QString& destination)
{
    struct stat target;
    return ::stat(QFile::encodeName(destination).constData(), &target) == 0 && sameItem(target, source);
}

// Recreates the folder at `source` (an open descriptor) at `path`: regular files
// with their permissions and times, links as links, subfolders in full. Other
// kinds (FIFOs, sockets, devices) hold no content of their own and are left out.
tl::expected<void, Failure> copyFolder(int source, const struct stat& info, const QString& path)
{
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0)
        return failed(Failure::system(systemError()));
    const int copy = ::dup(source);
    DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (!listing) {
        const QString error = systemError();
        if (copy >= 0)
            ::close(copy);
        return failed(Failure::system(error));
    }
    const std::unique_ptr<DIR, int (*)(DIR*)> closer(listing, ::closedir);
    ::rewinddir(listing);
    while (const dirent* entry = ::readdir(listing)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QString target = path + QLatin1Char('/') + QFile::decodeName(name);
        struct stat item;
        if (::fstatat(source, name, &item, AT_SYMLINK_NOFOLLOW) != 0)
            return failed(Failure::system(systemError()));
        if (S_ISLNK(item.st_mode)) {
            std::array<char, 4096> link;
            const ssize_t size = ::readlinkat(source, name, link.data(), link.size() - 1);
            if (size < 0)
                return failed(Failure::system(systemError()));
            link[size_t(size)] = '\0';
            if (::symlink(link.data(), QFile::encodeName(target).constData()) != 0)
                return failed(Failure::system(systemError()));
            continue;
        }
        if (!S_ISREG(item.st_mode) && !S_ISDIR(item.st_mode))
            continue;
        const Descriptor in(::openat(source, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (in.fd < 0 || ::fstat(in.fd, &item) != 0)
            return failed(Failure::system(systemError()));
        const tl::expected<void, Failure> copied =
            S_ISDIR(item.st_mode) ? copyFolder(in.fd, item, target) : copyContents(in.fd, item, target);
        if (!copied)
            return copied;
    }
    const QByteArray encoded = QFile::encodeName(path);
    const struct timespec times[2] = {info.st_atim, info.st_mtim};
    if (::chmod(encoded.constData(), info.st_mode & 07777) != 0
        || ::utimensat(AT_FDCWD, encoded.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return failed(Failure::system(systemError()));
    return {};
}

// Whether the folder that will hold `destination` is `source` or lies inside
// it: the copy would then walk into itself.
bool insideFolder(const struct stat& source, const QString& destination)
{
    QString folder = QFileInfo(destination).absolutePath();
    for (;;) {
        struct stat info;
        if (::stat(QFile::encodeName(folder).constData(), &info) == 0 && sameItem(info, source))
            return true;
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return false;
        folder = parent;
    }
}

tl::expected<void, Failure> writeFileCopy(const QUrl& url, const QString& destination)
{
    const QByteArray source = QFile::encodeName(url.toLocalFile());
    // Only regular files and folders are opened at all: opening a device can act
    // on it, and a FIFO without a writer would block the worker.
    struct stat info;
    if (::stat(source.constData(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return failed(Failure::source());
    const Descriptor in(::open(source.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0 || !(S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)))
        return failed(Failure::source());
    // Device and inode, not paths: links and other spellings of the source count too.
    if (sameFile(info, destination))
        return failed(Failure::source());
    const bool folder = S_ISDIR(info.st_mode);
    if (folder && insideFolder(info, destination))
        return failed(Failure::source());
    // Built whole under a hidden name beside the destination, then one rename.
    ExportTempItem temp(destination, QString());
    const tl::expected<void, Failure> copied =
        folder ? copyFolder(in.fd, info, temp.path()) : copyContents(in.fd, info, temp.path());
    if (!copied)
        return copied;
    return temp.moveIntoPlace();
}

// --- Rich text with attachments

tl::expected<void, Failure> writePackage(const QByteArray& flatRtfd, const QString& destination)
{
    const std::optional<RichText> document = RichTextFormat::read(RichTextFormat::Kind::FlatRtfd, flatRtfd);
    if (!document)
        return failed(Failure::system(QStringLiteral("The rich text with attachments could not be read.")));
    // Built complete in the hidden export folder beside the destination, then
    // moved into place in one step; the folder goes with `temp` on failure.
    ExportTempItem temp(destination, QStringLiteral(".") + packageExtension);
    return RtfdPackage::write(*document, destination, temp.path());
}

}  // namespace

QString text(const Failure& failure)
{
    switch (failure.kind) {
    case Failure::Kind::unsupported: return QStringLiteral("This item has no supported complete export format.");
    case Failure::Kind::encoding: return QStringLiteral("The export could not be encoded.");
    case Failure::Kind::source: return QStringLiteral("The original file is unavailable.");
    case Failure::Kind::system:
    case Failure::Kind::refused: return failure.detail;
    }
    return {};
}

QString pathExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return fileName.mid(dot + 1);
}

QString lastPathComponent(const QUrl& url)
{
    return url.adjusted(QUrl::StripTrailingSlash).fileName();
}

QString withExtension(const QString& path, const QString& ext)
{
    if (ext.isEmpty() || pathExtension(QFileInfo(path).fileName()).compare(ext, Qt::CaseInsensitive) == 0)
        return path;
    return path + QLatin1Char('.') + ext;
}

QStringList encoderTypes()
{
    static const QStringList types = [] {
        QStringList list;
        for (const QByteArray& name : QImageWriter::supportedImageFormats())
            if (const std::optional<QString> type = TypeIdentifier::fromExtension(QString::fromLatin1(name)))
                if (!list.contains(*type))
                    list.append(*type);
        return list;
    }();
    return types;
}

std::vector<Format> formats(const Clip& clip)
{
    if (clip.payloads.size() != 1)
        return {};
    const Payload& payload = clip.payloads.front();
    const std::optional<QByteArray> rtfd = payload.data(Type::rtfd);
    if (payload.isComposition()) {
        if (rtfd)
            return {richPackage(*rtfd)};
        return {};
    }
    const std::optional<QByteArray> image = payload.imageData();
    if (rtfd && !image)
        return {richPackage(*rtfd)};
    if (const std::optional<QUrl> url = payload.fileURL())
        return {fileCopy(*url)};
    if (image)
        if (std::vector<Format> offered = imageFormats(*image); !offered.empty())
            return offered;
    if (const std::optional<QString> text = payload.text())
        return textFormats(payload, *text);
    return {};
}

namespace {

tl::expected<void, Failure> writeAs(const Clip& clip, const Format& format, const QString& destination)
{
    if (format.file)
        return writeFileCopy(*format.file, destination);
    if (format.original && format.ext == packageExtension)
        return writePackage(*format.original, destination);
    if (format.original)
        return writeBytes(*format.original, destination);
    return writeImage(clip, format, destination);
}

}  // namespace

tl::expected<void, Failure> write(const Clip& clip, const Format& format, const QString& destination)
{
    tl::expected<void, Failure> written = writeAs(clip, format, destination);
    if (!written)
        logFailure(lcCore(), QStringLiteral("Export to ") + destination, written.error());
    return written;
}

}  // namespace tz::ClipExport
