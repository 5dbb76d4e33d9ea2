// Runs on any thread; the parts of one search run on the global thread pool.
#include "ClipSearch.h"

#include "ParallelParts.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tz::ClipSearch {
namespace {

// Rules out, fast, most texts that cannot contain the query case-insensitively,
// so that Qt's search, which folds every unit it passes, runs on few of them.
// Qt compares unit by unit, and a unit that is not a surrogate equals only units
// that fold alike; so a text can hold the query only where a unit that folds
// like its first is followed by one that folds like its second. Those are
// compared at every position of a block at once, which the compiler makes
// vector code.
class QueryFilter {
public:
    explicit QueryFilter(const QString& query)
    {
        const std::optional<Variants> first = query.isEmpty() ? std::nullopt : variantsOf(query[0]);
        const std::optional<Variants> second = query.size() < 2 ? first : variantsOf(query[1]);
        if (!first || !second)
            return;
        m_usable = true;
        m_first = *first;
        m_second = *second;
        m_unpaired = query.size() < 2;
        const auto isAscii = [](const Variants& v) { return std::all_of(v.begin(), v.end(), [](char16_t u) { return u < 0x80; }); };
        m_asciiVariants = isAscii(m_first) && isAscii(m_second);
#if defined(__SSE2__)
        for (size_t k = 0; k < width; ++k) {
            m_firstLanes[k] = _mm_set1_epi16(short(m_first[k]));
            m_secondLanes[k] = _mm_set1_epi16(short(m_second[k]));
            m_firstBytes[k] = _mm_set1_epi8(char(m_first[k]));
            m_secondBytes[k] = _mm_set1_epi8(char(m_second[k]));
        }
        m_unpairedLanes = _mm_set1_epi16(m_unpaired ? -1 : 0);
#endif
    }

    // False only when the UTF-8 `bytes` cannot contain the query. Where every unit
    // that folds like the query's first two is ASCII, a match shows in UTF-8 as the
    // same two bytes side by side, since no other character encodes to an ASCII
    // byte; so most texts are ruled out before they are decoded.
    bool mayContainUtf8(QByteArrayView bytes) const
    {
        if (!m_usable || !m_asciiVariants)
            return true;
        const auto* units = reinterpret_cast<const unsigned char*>(bytes.data());
        const qsizetype size = bytes.size();
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i unpaired = _mm_set1_epi8(m_unpaired ? -1 : 0);
        for (; i + 17 <= size; i += 16) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 1));
            const __m128i starts = anyEqualByte(here, m_firstBytes);
            const __m128i continues = _mm_or_si128(anyEqualByte(next, m_secondBytes), unpaired);
            if (_mm_movemask_epi8(_mm_and_si128(starts, continues)) != 0)
                return true;
        }
#endif
        for (; i < size; ++i)
            if (isVariant(m_first, units[i]) && (m_unpaired || (i + 1 < size && isVariant(m_second, units[i + 1]))))
                return true;
        return false;
    }

    // False only when `text` cannot contain the query.
    bool mayContain(QStringView text) const
    {
        if (!m_usable)
            return true;
        const char16_t* units = text.utf16();
        const qsizetype size = text.size();
        if (size <= block) {
            for (qsizetype i = 0; i < size; ++i)
                if (startsAt(units, size, i))
                    return true;
            return false;
        }
        // Whole blocks, then one that overlaps the one before it and ends one unit
        // before the text does; that last unit can start only a one-unit query.
        const qsizetype last = size - 1;
        for (qsizetype start = 0; start + block <= last; start += block)
            if (anyStartInBlock(units + start))
                return true;
        return anyStartInBlock(units + last - block) || (m_unpaired && isVariant(m_first, units[last]));
    }

private:
    static constexpr int width = 4;  // case variants per character; few characters have more
    static constexpr qsizetype block = 16;
    using Variants = std::array<char16_t, width>;

    // The units that fold like `c`, unused places repeating `c`; none when they are
    // too many, when `c` is a surrogate, whose folding depends on its neighbour, or
    // when it is the replacement character, which Qt may match to a lone surrogate.
    static std::optional<Variants> variantsOf(QChar c)
    {
        if (c.isSurrogate() || c == QChar::ReplacementCharacter)
            return std::nullopt;
        static const std::vector<char16_t> folded = [] {
            std::vector<char16_t> table(0x10000);
            for (char32_t u = 0; u < 0x10000; ++u)
                table[u] = char16_t(QChar::toCaseFolded(u));
            return table;
        }();
        Variants variants;
        variants.fill(c.unicode());
        int count = 0;
        for (char32_t u = 0; u < 0x10000; ++u) {
            if (folded[u] != folded[c.unicode()] || QChar::isSurrogate(u))
                continue;
            if (count == width)
                return std::nullopt;
            variants[size_t(count++)] = char16_t(u);
        }
        return variants;
    }

    static quint16 isVariant(const Variants& v, char16_t unit)
    {
        // Branch-free on purpose: the four compares as integers, not short-circuited.
        return quint16(int(unit == v[0]) | int(unit == v[1]) | int(unit == v[2]) | int(unit == v[3]));
    }

    bool startsAt(const char16_t* units, qsizetype size, qsizetype i) const
    {
        return isVariant(m_first, units[i]) && (m_unpaired || (i + 1 < size && isVariant(m_second, units[i + 1])));
    }

    // Whether a match may start in the block at `units`; reads the unit after it too.
    bool anyStartInBlock(const char16_t* units) const
    {
#if defined(__SSE2__)
        // Every x86-64 processor has SSE2: eight positions per step, no branch.
        __m128i hits = _mm_setzero_si128();
        for (qsizetype i = 0; i < block; i += 8) {
            const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 1));
            const __m128i starts = anyEqual(here, m_firstLanes);
            const __m128i continues = _mm_or_si128(anyEqual(next, m_secondLanes), m_unpairedLanes);
            hits = _mm_or_si128(hits, _mm_and_si128(starts, continues));
        }
        return _mm_movemask_epi8(hits) != 0;
#else
        quint16 hits = 0;
        for (qsizetype i = 0; i < block; ++i)
            hits |= isVariant(m_first, units[i]) & (isVariant(m_second, units[i + 1]) | quint16(m_unpaired));
        return hits != 0;
#endif
    }

#if defined(__SSE2__)
    static __m128i anyEqual(__m128i units, const __m128i (&variants)[width])
    {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, variants[0]), _mm_cmpeq_epi16(units, variants[1])),
                            _mm_or_si128(_mm_cmpeq_epi16(units, variants[2]), _mm_cmpeq_epi16(units, variants[3])));
    }

    static __m128i anyEqualByte(__m128i bytes, const __m128i (&variants)[width])
    {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, variants[0]), _mm_cmpeq_epi8(bytes, variants[1])),
                            _mm_or_si128(_mm_cmpeq_epi8(bytes, variants[2]), _mm_cmpeq_epi8(bytes, variants[3])));
    }

    __m128i m_firstLanes[width];
    __m128i m_secondLanes[width];
    __m128i m_unpairedLanes;
    __m128i m_firstBytes[width];
    __m128i m_secondBytes[width];
#endif
    Variants m_first{};
    Variants m_second{};
    bool m_unpaired = false;
    bool m_usable = false;
    bool m_asciiVariants = false;
};

constexpr size_t clipsPerPart = 2500;
constexpr size_t prefetchDistance = 8;
constexpr size_t cancelCheckInterval = 1024;

bool isCancelled(const std::atomic<bool>* cancelled) { return cancelled && cancelled->load(std::memory_order_relaxed); }

// Each text is a heap block of its own. Asking early for the first line of the
// texts a few clips ahead hides much of the latency that bounds a search.
void prefetchTexts(const Clip& clip)
{
    __builtin_prefetch(clip.textBytes().constData());
    __builtin_prefetch(clip.source().constData());
}

bool contains(QStringView text, const QString& query, const QueryFilter& filter)
{
    return filter.mayContain(text) && text.contains(query, Qt::CaseInsensitive);
}

// A clip's search text as UTF-16, decoded into a buffer that one part of a search reuses.
class TextReader {
public:
    QStringView text(const Clip& clip)
    {
        const QByteArray& bytes = clip.textBytes();
        if (clip.isTextUtf16())
            return QStringView(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        const qsizetype room = m_decoder.requiredSpace(bytes.size());
        if (m_buffer.size() < room)
            m_buffer.resize(room);
        const QChar* end = m_decoder.appendToBuffer(m_buffer.data(), bytes);
        return QStringView(m_buffer.constData(), end - m_buffer.constData());
    }

private:
    // Keeps a leading byte-order mark, as the clip's text has it.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QString m_buffer;
};

bool matches(const Clip& clip, const QString& query, const QueryFilter& filter, TextReader& reader)
{
    const bool textMayMatch = clip.isTextUtf16() || filter.mayContainUtf8(clip.textBytes());
    if ((textMayMatch && contains(reader.text(clip), query, filter)) || contains(clip.source(), query, filter))
        return true;
    // A title made from the text differs from it only where a line break became a
    // space, which only a query with a space can meet.
    if (clip.isTitleFromText()
        && (!query.contains(QLatin1Char(' ')) || !clip.titleTextBytes().contains('\n')))
        return false;
    return contains(clip.title(), query, filter);
}

// The matches among the clips of one part of the history, in order.
std::vector<size_t> searchPart(const std::deque<Clip>& clips, size_t from, size_t to, const QString& query,
                               const QueryFilter& filter, const std::atomic<bool>* cancelled)
{
    std::vector<size_t> found;
    TextReader reader;
    // Iterators step through the history's blocks; indexing would look each one up.
    auto clip = clips.begin() + qsizetype(from);
    auto ahead = clip + qsizetype(std::min(prefetchDistance, to - from));
    for (size_t i = from; i < to; ++i, ++clip) {
        if ((i - from) % cancelCheckInterval == 0 && isCancelled(cancelled))
            return found;
        if (i + prefetchDistance < to)
            prefetchTexts(*ahead++);
        if (matches(*clip, query, filter, reader))
            found.push_back(i);
    }
    return found;
}

}  // namespace

std::vector<size_t> matching(const std::deque<Clip>& clips, const QString& query, const std::atomic<bool>* cancelled)
{
    if (query.isEmpty()) {
        std::vector<size_t> all(clips.size());
        for (size_t i = 0; i < all.size(); ++i) {
            if (i % cancelCheckInterval == 0 && isCancelled(cancelled))
                return {};
            all[i] = i;
        }
        return all;
    }
    const size_t parts = partsFor(clips.size(), clipsPerPart);
    const QueryFilter filter(query);
    std::vector<std::vector<size_t>> found(parts);
    const size_t count = clips.size();
    runParts(parts, [&](size_t part) {
        found[part] = searchPart(clips, count * part / parts, count * (part + 1) / parts, query, filter, cancelled);
    });
    std::vector<size_t> all;
    if (isCancelled(cancelled))
        return all;
    for (const std::vector<size_t>& part : found)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<size_t> matchingIn(const std::deque<Clip>& clips, size_t from, size_t to, const QString& query)
{
    to = std::min(to, clips.size());
    if (from >= to)
        return {};
    if (query.isEmpty()) {
        std::vector<size_t> all(to - from);
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = from + i;
        return all;
    }
    return searchPart(clips, from, to, query, QueryFilter(query), nullptr);
}

}  // namespace tz::ClipSearch
