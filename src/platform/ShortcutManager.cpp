/*
 * Keeps one global hot key in step with the stored shortcut. load() reads the binding; replace()
 * registers a new one before releasing the old and writes it back; clear() releases it and marks
 * it cleared. A timer calls retry() while a set binding lacks its registration. Each successful
 * registration takes the id m_currentID + 1 and only then advances the counter, and clear()
 * advances it too. handleHotKey() therefore answers only presses that carry the id of the
 * registration in force.
 */
#include "ShortcutManager.h"

#include "Defaults.h"

namespace tz {
namespace {

const QString shortcutKey = QStringLiteral("shortcut");
const QString clearedKey = QStringLiteral("shortcutCleared");

}  // namespace

const QString ShortcutManager::unavailableText = QStringLiteral("Shortcut unavailable. Choose another combination.");

ShortcutManager::ShortcutManager(std::shared_ptr<Defaults> defaults, bool registerGlobal,
                                 std::shared_ptr<HotKeyService> hotKeys, QObject* parent)
    : QObject(parent), m_defaults(std::move(defaults)), m_hotKeys(std::move(hotKeys))
{
    load();
    // Without global registration no handler is connected and the retry timer stays unconfigured,
    // so isWaitingForKey() stays false.
    if (!registerGlobal)
        return;
    if (!m_hotKeys)
        m_hotKeys = HotKeyService::system();
    m_handler = connect(m_hotKeys.get(), &HotKeyService::pressed, this,
                        [this](HotKeyID id) { handleHotKey(id); });
    m_retry.setInterval(retryIntervalMs);
    connect(&m_retry, &QTimer::timeout, this, &ShortcutManager::retry);
    m_registerGlobal = true;
    // m_registerGlobal is set first so that isWaitingForKey() holds inside replace(). A refusal
    // there returns before updateWaiting(), which is why the call below is still needed to start
    // the retries.
    if (m_binding)
        replace(*m_binding);
    updateWaiting(false);
}

void ShortcutManager::updateWaiting(bool wasWaiting)
{
    const bool waiting = isWaitingForKey();
    // The timer is started only when it is idle, so repeated calls do not push the next attempt
    // back by another interval.
    if (waiting && !m_retry.isActive())
        m_retry.start();
    else if (!waiting)
        m_retry.stop();
    if (waiting != wasWaiting)
        emit waitingChanged();
}

bool ShortcutManager::retry()
{
    // While recording, or with nothing waiting, nothing is registered; the result then just
    // reports whether a hot key is held.
    if (!isWaitingForKey() || m_recording)
        return m_hotKey.has_value();
    const std::optional<HotKeyService::Registration> registration =
        m_hotKeys->registerHotKey(m_binding->key, m_binding->modifiers, {signature, m_currentID + 1});
    if (!registration)
        return false;
    ++m_currentID;
    m_hotKey = registration;
    // The refusal shown at the start is out of date now.
    if (m_feedback == unavailableText)
        setFeedback(QString());
    updateWaiting(true);
    emit changed();
    return true;
}

ShortcutManager::~ShortcutManager()
{
    disconnect(m_handler);
    // m_hotKeys can be null when nothing was ever registered; m_hotKey is then empty as well, so
    // it is not dereferenced.
    if (m_hotKey)
        m_hotKeys->unregisterHotKey(*m_hotKey);
}

void ShortcutManager::load()
{
    // A cleared shortcut leaves m_binding empty instead of falling back to the standard binding.
    if (m_defaults->boolean(clearedKey).value_or(false))
        return;
    std::optional<KeyBinding> stored;
    if (const std::optional<QByteArray> data = m_defaults->data(shortcutKey))
        stored = KeyBinding::fromRecord(*data);
    // A stored binding that no recording could have made (a bare key, Shift
    // alone, unknown modifier bits) would take a key from every program.
    m_binding = stored && stored->isAcceptable() ? *stored : KeyBinding::standard();
}

void ShortcutManager::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    emit recordingChanged();
}

void ShortcutManager::setFeedback(const QString& feedback)
{
    if (m_feedback == feedback)
        return;
    m_feedback = feedback;
    emit feedbackChanged();
}

bool ShortcutManager::replace(const KeyBinding& binding)
{
    // The same binding is already registered: only recording and feedback are reset, nothing is
    // stored and no signal is sent.
    if (m_binding == binding && m_hotKey) {
        setRecording(false);
        setFeedback(QString());
        return true;
    }
    // Registration runs without the handler too; its presses then go unanswered.
    if (!m_hotKeys)
        m_hotKeys = HotKeyService::system();
    const std::optional<HotKeyService::Registration> registration =
        m_hotKeys->registerHotKey(binding.key, binding.modifiers, {signature, m_currentID + 1});
    if (!registration) {
        setFeedback(unavailableText);
        return false;
    }
    // Released only now that the new one holds, so a refusal keeps the old shortcut.
    if (m_hotKey)
        m_hotKeys->unregisterHotKey(*m_hotKey);
    ++m_currentID;
    m_hotKey = registration;
    const bool bindingChanges = m_binding != binding;
    const bool wasWaiting = isWaitingForKey();
    m_binding = binding;
    setRecording(false);
    setFeedback(QString());
    m_defaults->setData(shortcutKey, binding.record());
    m_defaults->setBoolean(clearedKey, false);
    if (bindingChanges)
        emit bindingChanged();
    updateWaiting(wasWaiting);
    emit changed();
    return true;
}

void ShortcutManager::clear()
{
    const bool wasWaiting = isWaitingForKey();
    if (m_hotKey)
        m_hotKeys->unregisterHotKey(*m_hotKey);
    m_hotKey.reset();
    // Advancing the id even without a registration means a press still in flight for the released
    // key no longer matches.
    ++m_currentID;
    const bool bindingChanges = m_binding.has_value();
    m_binding.reset();
    setRecording(false);
    setFeedback(QString());
    m_defaults->remove(shortcutKey);
    m_defaults->setBoolean(clearedKey, true);
    if (bindingChanges)
        emit bindingChanged();
    updateWaiting(wasWaiting);
    emit changed();
}

int ShortcutManager::handleHotKey(std::optional<HotKeyID> id)
{
    if (!id)
        return eventNotHandled;
    // The press is taken either way, so recording never lets it through.
    if (!m_recording && id->signature == signature && id->id == m_currentID)
        emit openRequested();
    return 0;
}

}  // namespace tz
