#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

namespace tz {

// Qt's allocation limit for one decode (MiB), set once at start-up. It is one
// setting for every reader on every thread, so it is never lowered for a view:
// the stack's composition and the export decode pictures the views refuse.
// Qt's default of 128 MB would refuse ordinary photos of over 33 megapixels.
inline constexpr int imageAllocationLimitMiB = 1024;

// The decoded pixels of one owner of pictures, within a total. Every picture
// decoded for showing goes through one: each row thumbnail has its own, each
// preview of the shelf one for all its pictures, each view of the viewer one.
//
// A picture's size is read from its header first. It is decoded no larger than
// it is shown and never above its own size, scaled while it is read where the
// reader can; a reader that cannot decodes the whole picture first, so such a
// picture costs its whole size. A picture whose cost passes what is left is not
// decoded at all, and its owner shows why in its place. What a decoded picture
// keeps is then taken from the total. One thread at a time.
class PictureBudget {
public:
    // Bytes of decoded pixels (4 a pixel) each owner may hold, and why they differ.
    //
    // Thumbnails are made unasked, for every image clip that comes into view,
    // one after another on a queue of their own, and keep 480 pixels: half the
    // views' budget, for one picture each.
    static constexpr qint64 thumbnailBytes = qint64(256) << 20;
    // Pictures declaring more pixels get no thumbnail: even scaled while it is
    // read, one would keep the thumbnail queue busy for seconds.
    static constexpr qint64 thumbnailMostPixels = 16384LL * 16384;
    // The shelf keeps its pictures small (1024 pixels, or the shelf's width in
    // text): its budget bounds the whole decodes of the one clip looked at.
    static constexpr qint64 shelfBytes = qint64(512) << 20;
    // The viewer keeps a single image at its own size for the actual-size zoom:
    // this is the largest photo it shows, about 11,500 × 11,500 pixels.
    static constexpr qint64 viewerBytes = qint64(512) << 20;

    struct Policy {
        qint64 bytes = 0;        // the owner's total
        qint64 mostPixels = 0;   // pictures declaring more are refused even where the reader scales; 0: no limit
        bool upright = false;    // turned as their orientation says; otherwise the pixels as stored
        bool paintable = false;  // converted to a format that paints without a conversion each time
    };
    // Only the viewer turns pictures upright, as it gives their size after
    // orientation, and only its pictures are painted again at every zoom step.
    static constexpr Policy thumbnail{thumbnailBytes, thumbnailMostPixels, false, false};
    static constexpr Policy shelf{shelfBytes, 0, false, false};
    static constexpr Policy viewer{viewerBytes, 0, true, true};

    explicit PictureBudget(const Policy& policy) : m_policy(policy), m_remaining(policy.bytes) {}

    struct Picture {
        QImage image;          // null when not decoded
        QSize pixels;          // its own size (after orientation for an upright owner); invalid when the header gives none
        bool refused = false;  // beyond the budget: not decoded
    };

    // The picture of `bytes` at most `shown` large, keeping its proportions (a
    // side of `shown` may be as large as an int goes), or at its own size when
    // `shown` is invalid.
    Picture decode(const QByteArray& bytes, QSize shown = {});
    // The picture's own size after orientation, from its header alone.
    static std::optional<QSize> declaredSize(const QByteArray& bytes);
    qint64 remaining() const { return m_remaining; }

    // What stands for a picture beyond the budget: in text, and in place of a whole image.
    static QString placeholder(QSize pixels);
    static QString imageRefusal(QSize pixels);

private:
    bool refuses(QSize pixels, QSize target, bool scalesWhileReading) const;

    Policy m_policy;
    qint64 m_remaining;
};

}  // namespace tz
