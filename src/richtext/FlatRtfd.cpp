/*
 * Converts between flat RTFD bytes and a FileWrapper tree, and between that tree and RichText.
 * Decoding runs through Decoder, which hands each node exactly the byte range its parent gave it
 * and checks every count, length and size against that range before using it. Special entry names
 * are folded into the wrapper rather than kept as children. Encoding first measures the tree with
 * nodeSize, so encode can reserve the whole buffer once, then encodeNode writes each directory's
 * children followed by a generated "." listing. read and write add the RichText layer on top, and
 * both turn bad_alloc into none.
 */
#include "FlatRtfd.h"

#include "RtfReader.h"
#include "RtfWriter.h"
#include "RtfdFileNames.h"
#include "platform/Utf8.h"

#include <QtEndian>

namespace tz::FlatRtfd {
namespace {

constexpr quint32 directoryNode = 3;
constexpr quint32 fileNode = 1;
// A file node whose length word equals this marker is followed by the real length and a padding
// count, and that many bytes are skipped before the contents.
constexpr quint32 paddedBlob = 0x80000000u;
// node() refuses a directory at depth 8 or more; the root is depth 0, so at most eight directory
// levels decode.
constexpr int maxDepth = 8;

const QString listingName = QStringLiteral(".");
const QString loneFileName = QStringLiteral("..");
const QString preferredNameEntry = QStringLiteral("__@PreferredName@__");
const QString utf8PreferredNameEntry = QStringLiteral("__@UTF8PreferredName@__");

// Every read checks its bounds first, so nothing is allocated for counts or
// sizes that the bytes cannot hold.
class Decoder {
public:
    explicit Decoder(QByteArrayView bytes) : m_in(bytes) {}

    // Reads one little-endian value at pos and advances pos by 4; when fewer than 4 bytes remain
    // before end it returns false and leaves both pos and value unchanged.
    bool u32(qsizetype& pos, qsizetype end, quint32& value) const
    {
        if (end - pos < 4)
            return false;
        value = qFromLittleEndian<quint32>(m_in.data() + pos);
        pos += 4;
        return true;
    }

    // The node that fills [pos, end) exactly.
    std::optional<FileWrapper> node(qsizetype pos, qsizetype end, int depth) const
    {
        quint32 kind = 0;
        if (!u32(pos, end, kind))
            return std::nullopt;
        if (kind == fileNode)
            return file(pos, end);
        if (kind == directoryNode && depth < maxDepth)
            return directory(pos, end, depth);
        return std::nullopt;
    }

private:
    std::optional<FileWrapper> file(qsizetype pos, qsizetype end) const
    {
        quint32 length = 0;
        if (!u32(pos, end, length))
            return std::nullopt;
        if (length == paddedBlob) {
            quint32 padding = 0;
            // Example: marker, length 3, padding 2, two pad bytes, then 3 content bytes. After the
            // skip, exactly 3 bytes must remain.
            if (!u32(pos, end, length) || !u32(pos, end, padding) || padding > quint64(end - pos))
                return std::nullopt;
            pos += padding;
        }
        // The contents must fill the rest of the range exactly; a short or overlong range fails.
        // Comparing as quint64 avoids mixing signed and unsigned values.
        if (quint64(length) != quint64(end - pos))
            return std::nullopt;
        FileWrapper wrapper;
        wrapper.kind = FileWrapper::Kind::RegularFile;
        wrapper.contents = m_in.sliced(pos, length).toByteArray();
        return wrapper;
    }

    std::optional<FileWrapper> directory(qsizetype pos, qsizetype end, int depth) const
    {
        quint32 count = 0;
        // Every entry needs at least 8 bytes (a name length and a size), so a count that cannot
        // fit is refused before reserve allocates for it. The 64-bit product cannot overflow.
        if (!u32(pos, end, count) || quint64(count) * 8 > quint64(end - pos))
            return std::nullopt;
        std::vector<QString> names;
        names.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            quint32 length = 0;
            if (!u32(pos, end, length) || length > quint64(end - pos))
                return std::nullopt;
            std::optional<QString> name = decodeUtf8(m_in.sliced(pos, length));
            if (!name)
                return std::nullopt;
            names.push_back(std::move(*name));
            pos += length;
        }
        // Names, then sizes, then nodes are each stored in entry order, and the loops below pair
        // them by index.
        std::vector<quint32> sizes(count);
        quint64 total = 0;
        for (quint32& size : sizes) {
            if (!u32(pos, end, size))
                return std::nullopt;
            total += size;
        }
        // The sizes must add up to exactly the bytes left, so each child's range ends where the
        // next begins and the last ends at end. The sum is 64-bit and cannot overflow.
        if (total != quint64(end - pos))
            return std::nullopt;
        FileWrapper result;
        for (quint32 i = 0; i < count; ++i) {
            std::optional<FileWrapper> entry = node(pos, pos + sizes[i], depth + 1);
            if (!entry)
                return std::nullopt;
            pos += sizes[i];
            // addEntry fails only for a ".." entry that is a directory.
            if (!addEntry(result, names[i], std::move(*entry)))
                return std::nullopt;
        }
        return result;
    }

    // The UTF-8 preferred-name entry always overwrites; the plain one is used only while no name
    // is set, so the UTF-8 form wins in either order. A preferred-name entry that is a directory
    // is dropped without failing, as is any other "__@…@__" name.
    static bool addEntry(FileWrapper& directory, const QString& name, FileWrapper entry)
    {
        if (name == listingName)
            return true;
        if (name == loneFileName) {
            if (entry.isDirectory())
                return false;
            directory.kind = FileWrapper::Kind::RegularFile;
            directory.contents = std::move(entry.contents);
            return true;
        }
        if (name == utf8PreferredNameEntry || (name == preferredNameEntry && directory.preferredName.isEmpty())) {
            if (!entry.isDirectory())
                directory.preferredName = QString::fromUtf8(entry.contents);
            return true;
        }
        if (name.startsWith(QLatin1String("__@")) && name.endsWith(QLatin1String("@__")))
            return true;
        entry.name = name;
        directory.children.push_back(std::move(entry));
        return true;
    }

    QByteArrayView m_in;
};

void putU32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

// The "." entry: the children's names, then 16 bytes each: modification
// time, POSIX mode, kind (0 file, 1 directory) and 0.
QByteArray listing(const FileWrapper& directory)
{
    // For one child named "a" this gives 4 + 4 + 1 + 4 + 16 = 29 bytes.
    QByteArray out;
    putU32(out, quint32(directory.children.size()));
    for (const FileWrapper& child : directory.children) {
        const QByteArray name = child.name.toUtf8();
        putU32(out, quint32(name.size()));
        out += name;
    }
    for (size_t i = 0; i < directory.children.size(); ++i)
        putU32(out, 16);
    for (const FileWrapper& child : directory.children) {
        putU32(out, 0);
        putU32(out, child.isDirectory() ? 0755 : 0644);
        putU32(out, child.isDirectory() ? 1 : 0);
        putU32(out, 0);
    }
    return out;
}

// Sizes first, so the document is written once into one buffer: attachments
// are large, and every extra copy of them costs.
qsizetype fileSize(qsizetype contents) { return 8 + contents; }

qsizetype nodeSize(const FileWrapper& wrapper)
{
    if (!wrapper.isDirectory())
        return fileSize(wrapper.contents.size());
    // 8 covers the kind and count words. The listing and each child add a name-length word, the
    // name, a size word and their node. Example: one 5-byte file "a" gives 8 + (4+1+4+37) +
    // (4+1+4+13) = 76.
    qsizetype size = 8 + 4 + listingName.toUtf8().size() + 4 + fileSize(listing(wrapper).size());
    for (const FileWrapper& child : wrapper.children)
        size += 4 + child.name.toUtf8().size() + 4 + nodeSize(child);
    return size;
}

void encodeNode(QByteArray& out, const FileWrapper& wrapper)
{
    if (!wrapper.isDirectory()) {
        putU32(out, fileNode);
        // Files are always written without the padding form, which matches the 8 + contents that
        // fileSize counts.
        putU32(out, quint32(wrapper.contents.size()));
        out += wrapper.contents;
        return;
    }
    const QByteArray listingBytes = listing(wrapper);
    // The count includes the "." listing, which is written last in all three sequences so that the
    // children keep indexes 0 to n-1.
    const quint32 count = quint32(wrapper.children.size() + 1);
    putU32(out, directoryNode);
    putU32(out, count);
    for (const FileWrapper& child : wrapper.children) {
        const QByteArray name = child.name.toUtf8();
        putU32(out, quint32(name.size()));
        out += name;
    }
    putU32(out, quint32(listingName.toUtf8().size()));
    out += listingName.toUtf8();
    for (const FileWrapper& child : wrapper.children)
        putU32(out, quint32(nodeSize(child)));
    putU32(out, quint32(fileSize(listingBytes.size())));
    for (const FileWrapper& child : wrapper.children)
        encodeNode(out, child);
    putU32(out, fileNode);
    putU32(out, quint32(listingBytes.size()));
    out += listingBytes;
}

}  // namespace

std::optional<FileWrapper> decode(QByteArrayView bytes)
{
    // The second header word is not checked; the root node must fill everything after byte 8.
    if (bytes.size() < 8 || !bytes.startsWith("rtfd"))
        return std::nullopt;
    try {
        // An entry whose size is in bounds but large can still fail to copy; that bad_alloc
        // becomes none.
        return Decoder(bytes).node(8, bytes.size(), 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

QByteArray encode(const FileWrapper& directory)
{
    QByteArray out;
    // The size is exact, so the appends below never reallocate the buffer. The extra 8 bytes hold
    // the magic and the zero word.
    out.reserve(8 + nodeSize(directory));
    out += "rtfd";
    putU32(out, 0);
    encodeNode(out, directory);
    return out;
}

std::optional<RichText> read(QByteArrayView bytes)
{
    const std::optional<FileWrapper> root = decode(bytes);
    if (!root || !root->isDirectory())
        return std::nullopt;
    // Only entries directly in the root are looked up, both for the text and for attachments.
    const FileWrapper* text = root->child(RtfdFileNames::textFile);
    if (!text || text->isDirectory())
        return std::nullopt;
    // root is captured by reference, so the resolver is valid only during the RtfReader::read call
    // below.
    const AttachmentResolver resolver = [&root](const QString& name) -> std::optional<QByteArray> {
        const FileWrapper* file = root->child(name);
        if (!file || file->isDirectory())
            return std::nullopt;
        return file->contents;
    };
    return RtfReader::read(text->contents, resolver);
}

FileWrapper documentWrapper(const RichText& text)
{
    const QStringList names = RtfdFileNames::forAttachments(text);
    FileWrapper root;
    FileWrapper txt;
    txt.kind = FileWrapper::Kind::RegularFile;
    txt.name = RtfdFileNames::textFile;
    txt.contents = RtfWriter::writeRtfdText(text, names);
    root.children.push_back(std::move(txt));
    qsizetype index = 0;
    for (const RichText::Element& element : text.elements()) {
        const auto* attachment = std::get_if<TextAttachment>(&element);
        if (!attachment)
            continue;
        // index advances for every attachment, including those without bytes, so the names stay in
        // step with the list that writeRtfdText was given.
        const QString& name = names.at(index++);
        if (!attachment->bytes)
            continue;  // a missing file stays missing
        FileWrapper file;
        file.kind = FileWrapper::Kind::RegularFile;
        file.name = name;
        file.contents = *attachment->bytes;
        root.children.push_back(std::move(file));
    }
    return root;
}

std::optional<QByteArray> write(const RichText& text)
{
    try {
        return encode(documentWrapper(text));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace tz::FlatRtfd
