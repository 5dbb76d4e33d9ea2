/*
 * Checks the type identifier table through its static queries: whether an identifier conforms to
 * the image, text and data parents, the preferred extension and MIME type of an identifier, and
 * the reverse lookups from an extension or a MIME type. Each table-driven row streams its
 * identifier as the failure message, so a failing row names itself.
 */
#include "QtPrinters.h"

#include "platform/TypeIdentifier.h"

#include <gtest/gtest.h>

namespace tz {
namespace {

TEST(TypeIdentifierTest, ConformanceFollowsTheTypeTree)
{
    // Each row gives the expected conformance to image, text and data. Every known type listed
    // here conforms to data, text types never conform to image, and a file URL conforms only to
    // data.
    const struct {
        QString identifier;
        bool image, text, data;
    } cases[] = {
        {Type::png, true, false, true},          {Type::jpeg, true, false, true},
        {Type::heic, true, false, true},         {Type::image, true, false, true},
        {Type::string, false, true, true},       {Type::html, false, true, true},
        {Type::rtfd, false, true, true},         {Type::fileURL, false, false, true},
        {QStringLiteral("com.example.private"), false, false, false},
        {QStringLiteral("PUBLIC.PNG"), false, false, false},
        {QString(), false, false, false},
    };
    // An unknown reverse-domain name, an upper-cased spelling of a known identifier and the empty
    // string all conform to nothing. Identifiers are matched exactly here, unlike the extension
    // and MIME lookups below.
    for (const auto& c : cases) {
        EXPECT_EQ(TypeIdentifier::isConformingTo(c.identifier, Type::image), c.image) << c.identifier.toStdString();
        EXPECT_EQ(TypeIdentifier::isConformingTo(c.identifier, Type::text), c.text) << c.identifier.toStdString();
        EXPECT_EQ(TypeIdentifier::isConformingTo(c.identifier, Type::data), c.data) << c.identifier.toStdString();
    }
    // Two siblings under image do not conform to each other: conformance runs only up the tree.
    EXPECT_FALSE(TypeIdentifier::isConformingTo(Type::png, Type::jpeg));
}

TEST(TypeIdentifierTest, ExtensionsAndMimeTypes)
{
    // An identifier with no single extension or MIME type, such as the abstract image parent or an
    // unknown name, gives nullopt for both rather than an empty string.
    const struct {
        QString identifier;
        std::optional<QString> extension;
        std::optional<QString> mimeType;
    } cases[] = {
        {Type::png, QStringLiteral("png"), QStringLiteral("image/png")},
        {Type::jpeg, QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {Type::tiff, QStringLiteral("tiff"), QStringLiteral("image/tiff")},
        {Type::gif, QStringLiteral("gif"), QStringLiteral("image/gif")},
        {Type::webp, QStringLiteral("webp"), QStringLiteral("image/webp")},
        {Type::bmp, QStringLiteral("bmp"), QStringLiteral("image/bmp")},
        {Type::html, QStringLiteral("html"), QStringLiteral("text/html")},
        {Type::image, std::nullopt, std::nullopt},
        {QStringLiteral("com.example.private"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TypeIdentifier::preferredExtension(c.identifier), c.extension) << c.identifier.toStdString();
        EXPECT_EQ(TypeIdentifier::preferredMimeType(c.identifier), c.mimeType) << c.identifier.toStdString();
    }
}

TEST(TypeIdentifierTest, LookupsIgnoreCaseAndRefuseUnknowns)
{
    // Extension lookup folds case and maps alternate spellings, such as jpg and tif, to one
    // identifier.
    EXPECT_EQ(TypeIdentifier::fromExtension(QStringLiteral("JPG")), Type::jpeg);
    EXPECT_EQ(TypeIdentifier::fromExtension(QStringLiteral("tif")), Type::tiff);
    // Unknown and empty extensions give nullopt, never a default type.
    EXPECT_EQ(TypeIdentifier::fromExtension(QStringLiteral("xyz")), std::nullopt);
    EXPECT_EQ(TypeIdentifier::fromExtension(QString()), std::nullopt);
    // MIME lookup trims surrounding white space and folds case, so " Image/PNG " still finds png.
    EXPECT_EQ(TypeIdentifier::fromMimeType(QStringLiteral(" Image/PNG ")), Type::png);
    EXPECT_EQ(TypeIdentifier::fromMimeType(QStringLiteral("application/rtf")), Type::rtf);
    EXPECT_EQ(TypeIdentifier::fromMimeType(QStringLiteral("image/x-unknown")), std::nullopt);
    // rtfd is known because it is in the table, even though it has no extension or MIME type
    // checked here.
    EXPECT_TRUE(TypeIdentifier::isKnown(Type::rtfd));
    EXPECT_FALSE(TypeIdentifier::isKnown(QStringLiteral("com.example.private")));
}

}  // namespace
}  // namespace tz
