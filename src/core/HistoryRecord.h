#pragma once

#include <QUuid>
#include <QtGlobal>

namespace tz {

// A record of the history file as the writer keeps it: where its bytes are until
// the next save writes them.
struct HistoryRecord {
    enum class State : quint8 {
        // Bytes [offset, offset + length) of the file the last save left, as the
        // encoder writes them: a save copies them from there.
        Saved,
        // A clip not saved yet: its encoding waits in memory for the next save.
        Encoded,
        // Bytes [offset, offset + length) of the file a launch loaded, spelled
        // otherwise than the encoder spells the clip: the next save writes the
        // clip's encoding instead.
        Respelled,
    };

    QUuid id;
    qint64 offset = 0;
    // A history of a million records is kept in memory: the state takes two bits
    // of the length's, which no record comes near, so a record stays 32 bytes.
    qint64 length : 62 = 0;
    State state : 2 = State::Encoded;

    // A record that lies in a file, Saved or Respelled.
    static HistoryRecord inFile(const QUuid& id, qint64 offset, qint64 length, State state = State::Saved)
    {
        HistoryRecord record;
        record.id = id;
        record.offset = offset;
        record.length = length;
        record.state = state;
        return record;
    }
    static HistoryRecord encoded(const QUuid& id)
    {
        HistoryRecord record;
        record.id = id;
        return record;
    }
};
static_assert(sizeof(HistoryRecord) == 32);

}  // namespace tz
