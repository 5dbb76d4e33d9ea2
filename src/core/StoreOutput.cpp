// Store: writing clips to a pasteboard, copy again and stack copy. GUI thread; stacks are composed on the composition queue.
#include "Store.h"

#include "platform/MainThread.h"
#include "platform/Pasteboard.h"
#include "platform/SerialQueue.h"

namespace tz {

// Builds one pasteboard item per payload, copying each payload's entries in order, and hands them
// all to the target in a single write. A failure is logged and returned; callers choose their own
// message.
tl::expected<void, Failure> Store::write(const std::vector<Payload>& payloads,
                                         const std::shared_ptr<Pasteboard>& target)
{
    const std::shared_ptr<Pasteboard>& pasteboard = target ? target : m_pasteboard;
    // An empty list fails before the pasteboard is touched, so the target keeps what it held.
    if (payloads.empty())
        return failed(Failure::unsupported());
    std::vector<PasteboardItem> items;
    items.reserve(payloads.size());
    for (const Payload& payload : payloads) {
        PasteboardItem item;
        item.representations.assign(payload.entries().begin(), payload.entries().end());
        items.push_back(std::move(item));
    }
    tl::expected<void, Failure> written = pasteboard->write(items);
    // Our own change is never read back. A count the pasteboard shows was handed to
    // the watch first, so no other program's change is passed over here.
    if (pasteboard->name() == m_pasteboardName)
        markSeen(pasteboard->changeCount());
    if (!written)
        logFailure(lcCore(), QStringLiteral("Clipboard write"), written.error());
    return written;
}

void Store::setCopying(bool copying)
{
    m_copying = copying;
    emit copyingChanged();
}

void Store::recopy(const Clip& original)
{
    // Nothing is added to the history when the write fails, so the history never shows a copy the
    // clipboard does not hold.
    if (!write(original.payloads)) {
        setMessage(QStringLiteral("Could not write to the clipboard."));
        return;
    }
    // A fresh id and date make the copy a new clip at the newest end, while the original stays
    // where it was.
    Clip copy = original;
    copy.id = QUuid::createUuid();
    copy.date = referenceNow();
    copy.setSource(QStringLiteral("Tezmorin"));
    const QUuid id = copy.id;
    append(std::move(copy));
    setFocus(id);
    setMessage(QStringLiteral("Copied again \u00B7 added to history"));
    emit stackOrFocusChanged();
}

void Store::copyStack()
{
    // One composition at a time: a request while one runs is dropped, not queued.
    if (m_copying)
        return;
    std::vector<Clip> clips;
    std::vector<QUuid> stackedIds;
    // selected() skips stacked ids no longer in the history, so a stack whose clips are all gone
    // returns before any state changes.
    for (const Clip* stacked : selected()) {
        clips.push_back(*stacked);
        stackedIds.push_back(stacked->id);
    }
    if (clips.empty())
        return;
    const QString separator = m_prefs.separator;
    // The clips, separator, selection and generation are captured as values because the
    // composition runs off the GUI thread.
    const std::vector<QUuid> selectionIds = m_selection.ids;
    const int generation = m_privacyGeneration;
    // Recorded before the work starts, so finishStackCopy can tell whether the clipboard changed
    // while the stack was composed.
    m_changeCountBeforeStackCopy = m_pasteboard->changeCount();
    setCopying(true);
    m_work->async([this, clips = std::move(clips), separator, stackedIds, selectionIds, generation] {
        Composer::Outcome outcome = Composer::compose(clips, separator);
        onMainThread(this, [this, stackedIds, selectionIds, generation, outcome = std::move(outcome)]() mutable {
            finishStackCopy(stackedIds, selectionIds, generation, std::move(outcome));
        });
    });
}

void Store::finishStackCopy(const std::vector<QUuid>& stackedIds, const std::vector<QUuid>& selectionIds, int generation,
                            Composer::Outcome outcome)
{
    // Cleared first, so every early return below still ends the copying state.
    setCopying(false);
    // A result is dropped when the privacy generation moved since the request, or when any stacked
    // clip has left the history meanwhile.
    if (m_privacyGeneration != generation)
        return;
    for (const QUuid& id : stackedIds)
        if (!clip(id))
            return;
    if (!outcome) {
        setMessage(Composer::text(outcome.error()));
        return;
    }
    // A copy made while the stack was composed is the user's later word: it stays on
    // the clipboard, and the stack goes to the history only.
    const bool copiedMeanwhile = m_pasteboard->changeCount() != m_changeCountBeforeStackCopy;
    if (!copiedMeanwhile && !write(*outcome)) {
        setMessage(QStringLiteral("Could not copy stack. Your selection is preserved."));
        return;
    }
    // The selection is compared with its snapshot: it is cleared only when it was not edited
    // during composition.
    const bool unchanged = m_selection.ids == selectionIds;
    Clip stack = Clip::make(std::move(*outcome), QStringLiteral("Tezmorin"));
    stack.setKind(QStringLiteral("Stack"));
    // For example, three stacked clips give "Stack · 3 items".
    stack.setMetadata(QStringLiteral("Stack \u00B7 %1 items").arg(stackedIds.size()));
    const QUuid id = stack.id;
    append(std::move(stack));
    setFocus(id);
    if (unchanged)
        setSelection({});
    setMessage(copiedMeanwhile ? QStringLiteral("Stack added to history \u00B7 the clipboard keeps your later copy")
                               : QStringLiteral("Stack copied"));
    emit stackOrFocusChanged();
}

}  // namespace tz
