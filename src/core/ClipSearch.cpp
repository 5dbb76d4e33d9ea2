// Clip search: runs on the calling thread (the GUI thread), with helper threads for large histories.
#include "ClipSearch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tz {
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
#if defined(__SSE2__)
        for (size_t k = 0; k < width; ++k) {
            m_firstLanes[k] = _mm_set1_epi16(short(m_first[k]));
            m_secondLanes[k] = _mm_set1_epi16(short(m_second[k]));
        }
        m_unpairedLanes = _mm_set1_epi16(m_unpaired ? -1 : 0);
#endif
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
        return (unit == v[0]) | (unit == v[1]) | (unit == v[2]) | (unit == v[3]);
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

    __m128i m_firstLanes[width];
    __m128i m_secondLanes[width];
    __m128i m_unpairedLanes;
#endif
    Variants m_first{};
    Variants m_second{};
    bool m_unpaired = false;
    bool m_usable = false;
};

constexpr size_t clipsPerHelper = 2500;
constexpr size_t prefetchDistance = 8;

// Each text is a heap block of its own. Asking early for the first line of the
// texts a few clips ahead hides much of the latency that bounds a search.
void prefetchTexts(const Clip& clip)
{
    __builtin_prefetch(clip.title.constData());
    __builtin_prefetch(clip.searchableText.constData());
    __builtin_prefetch(clip.source.constData());
}

bool contains(const QString& text, const QString& query, const QueryFilter& filter)
{
    return filter.mayContain(text) && text.contains(query, Qt::CaseInsensitive);
}

bool matches(const Clip& clip, const QString& query, const QueryFilter& filter)
{
    return contains(clip.title, query, filter) || contains(clip.searchableText, query, filter)
        || contains(clip.source, query, filter);
}

}  // namespace

std::vector<const Clip*> ClipSearch::search(const std::vector<Clip>& clips, const QString& query)
{
    std::vector<const Clip*> list;
    if (query.isEmpty()) {
        list.reserve(clips.size());
        for (const Clip& clip : clips)
            list.push_back(&clip);
        return list;
    }
    const QueryFilter filter(query);
    const size_t count = clips.size();
    const size_t parts = std::clamp<size_t>(count / clipsPerHelper, 1, std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::vector<const Clip*>> found(parts);
    const auto searchPart = [&](size_t part) {
        const size_t from = count * part / parts, to = count * (part + 1) / parts;
        for (size_t i = from; i < to; ++i) {
            if (i + prefetchDistance < to)
                prefetchTexts(clips[i + prefetchDistance]);
            if (matches(clips[i], query, filter))
                found[part].push_back(&clips[i]);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t part = 1; part < parts; ++part) {
        try {
            helpers.emplace_back(searchPart, part);
        } catch (const std::system_error&) {
            searchPart(part);  // no thread to spare: this one searches that part too
        }
    }
    searchPart(0);
    for (std::thread& helper : helpers)
        helper.join();
    for (const auto& part : found)
        list.insert(list.end(), part.begin(), part.end());
    return list;
}

}  // namespace tz
