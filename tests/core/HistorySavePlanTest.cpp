#include "core/HistorySavePlan.h"

#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <string>

namespace tz {
namespace {

// The descriptor the plan's copies name; no file is opened.
constexpr int previousFile = 7;

QUuid idOf(QChar letter)
{
    return QUuid(uint(letter.toUpper().unicode()), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

QByteArray recordOf(QChar letter)
{
    return QStringLiteral(R"({"id":"%1"})").arg(letter).toUtf8();
}

// Records as a table row spells them: "A" lies saved in `previous`, "+E" is an
// encoding held in memory, "~B" lies in `previous` spelled otherwise and is
// encoded anew (as "b").
class Records {
public:
    const QByteArray previous = R"([{"id":"A"},{"id":"B"},{"id":"C"},{"id":"D"}])";
    std::deque<HistoryRecord> records;
    QHash<QUuid, QByteArrayView> encoded;
    std::vector<QByteArrayView> respelled;
    // Each record as the written file is to hold it.
    QList<QByteArray> expected;

    explicit Records(const QString& row)
    {
        // The views below point into these: room for every row, so they never move.
        m_held.reserve(1024);
        m_anew.reserve(1024);
        for (const QString& token : row.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QChar letter = token.back();
            const QByteArray record = recordOf(letter);
            if (token.startsWith(QLatin1Char('+'))) {
                m_held += record;
                encoded.insert(idOf(letter), QByteArrayView(m_held).last(record.size()));
                records.push_back(HistoryRecord::encoded(idOf(letter)));
                expected.push_back(record);
                continue;
            }
            const bool anew = token.startsWith(QLatin1Char('~'));
            const qint64 offset = previous.indexOf(recordOf(letter.toUpper()));
            records.push_back(HistoryRecord::inFile(idOf(letter), offset, record.size(),
                                                    anew ? HistoryRecord::State::Respelled : HistoryRecord::State::Saved));
            respelled.resize(records.size());
            if (anew) {
                m_anew += ',' + recordOf(letter.toLower());
                respelled.back() = QByteArrayView(m_anew).last(record.size() + 1);
            }
            expected.push_back(anew ? recordOf(letter.toLower()) : record);
        }
    }

    // Each piece as the file gets it, records shortened to their letters: "copy A,B"
    // for a run copied from `previous`, the bytes themselves for the others.
    QStringList described(const HistorySavePlan& plan) const
    {
        static const QRegularExpression record(QStringLiteral(R"re(\{"id":"(\w)"\})re"));
        QStringList pieces;
        for (const HistoryFile::Piece& piece : plan.pieces()) {
            const QString bytes = QString::fromUtf8(piece.source == previousFile ? previous.mid(piece.offset, piece.length)
                                                                                 : piece.bytes.toByteArray());
            pieces << (piece.source == previousFile ? QStringLiteral("copy ") : QString())
                    + QString(bytes).replace(record, QStringLiteral("\\1"));
        }
        return pieces;
    }

    QByteArray written(const HistorySavePlan& plan) const
    {
        QByteArray file;
        for (const HistoryFile::Piece& piece : plan.pieces())
            file += piece.source == previousFile ? previous.mid(piece.offset, piece.length) : piece.bytes.toByteArray();
        return file;
    }

private:
    QByteArray m_held;
    QByteArray m_anew;
};

// The file a plan writes holds the records in order in the compact layout, each
// where the plan says; saved records are copied in as few runs as they lie in, and
// encodings made anew one after the other go as one piece.
TEST(HistorySavePlanTest, WritesTheRecordsInOrderInAsFewPiecesAsTheyLieIn)
{
    const struct {
        const char* name;
        const char* records;
        QStringList pieces;
    } cases[] = {
        {"empty history", "", {"[", "]"}},
        {"all saved and contiguous", "A B C D", {"[", "copy A,B,C,D", "]"}},
        {"fresh at the end", "A B C D +E +F", {"[", "copy A,B,C,D", ",", "E", ",", "F", "]"}},
        {"removals in the middle", "A B D", {"[", "copy A,B", ",", "copy D", "]"}},
        {"the first and last removed", "B C", {"[", "copy B,C", "]"}},
        {"reordered", "C A B", {"[", "copy C", ",", "copy A,B", "]"}},
        {"fresh first", "+E A B", {"[", "E", ",", "copy A,B", "]"}},
        {"only fresh", "+E +F", {"[", "E", ",", "F", "]"}},
        {"respelled records", "~A ~B C +E ~D", {"[", "a,b", ",", "copy C", ",", "E", ",d", "]"}},
        {"respelled last", "A B ~C", {"[", "copy A,B", ",c", "]"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const Records given(QString::fromUtf8(row.records));
        const std::optional<HistorySavePlan> plan =
            HistorySavePlan::make(given.records, previousFile, given.encoded, given.respelled);
        ASSERT_TRUE(plan);
        EXPECT_EQ(given.described(*plan), row.pieces);
        const QByteArray file = given.written(*plan);
        EXPECT_EQ(file, '[' + given.expected.join(',') + ']');
        EXPECT_EQ(plan->size(), file.size());
        for (size_t i = 0; i < given.records.size(); ++i)
            EXPECT_EQ(file.mid(plan->offsetOf(i), plan->lengthOf(i)), given.expected[qsizetype(i)]) << "record " << i;
    }
}

// A record whose bytes are not given cannot be written: no plan, rather than a
// file that lacks it.
TEST(HistorySavePlanTest, NoPlanWhenARecordsBytesAreNotGiven)
{
    const struct {
        const char* name;
        const char* records;
        int previous;
        bool planned;
    } cases[] = {
        {"saved records without the previous file", "A +E", -1, false},
        {"fresh records without the previous file", "+E +F", -1, true},
        {"respelled without its encoding", "A ~B", previousFile, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        Records given(QString::fromUtf8(row.records));
        given.respelled.resize(1);  // none for the second record
        EXPECT_EQ(HistorySavePlan::make(given.records, row.previous, given.encoded, given.respelled).has_value(),
                  row.planned);
    }
    Records fresh(QStringLiteral("A +E"));
    fresh.encoded.clear();
    EXPECT_FALSE(HistorySavePlan::make(fresh.records, previousFile, fresh.encoded, fresh.respelled)) << "an encoding missing";
}

}  // namespace
}  // namespace tz
