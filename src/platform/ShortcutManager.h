#pragma once

#include "HotKey.h"
#include "KeyBinding.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

namespace tz {

class Defaults;

// The one owner of the global shortcut: loads it from the defaults ("shortcut",
// "shortcutCleared"), registers it as a hot key, stores every change, and
// publishes the binding, the recording flag and the last error text to the
// settings and the recorder. Main thread.
class ShortcutManager : public QObject {
    Q_OBJECT
public:
    static const QString unavailableText;
    // How often a shortcut that another program held is tried again.
    static constexpr int retryIntervalMs = 5000;
    // Signature and unanswered status of the hot-key handler.
    static constexpr uint32_t signature = 0x545A4D4E;  // 'TZMN'
    static constexpr int eventNotHandled = -9874;

    // With `registerGlobal`, the loaded binding is registered on `hotKeys` (the
    // system's when none) and presses are answered; without, nothing is
    // registered until replace().
    ShortcutManager(std::shared_ptr<Defaults> defaults, bool registerGlobal,
                    std::shared_ptr<HotKeyService> hotKeys = nullptr, QObject* parent = nullptr);
    ~ShortcutManager() override;

    const std::optional<KeyBinding>& binding() const { return m_binding; }
    bool isRecording() const { return m_recording; }
    QString feedback() const { return m_feedback; }
    uint32_t currentID() const { return m_currentID; }
    bool hasHotKey() const { return m_hotKey.has_value(); }
    // A shortcut is set and hot keys are used, but the desktop refused it (another
    // program holds it): it is tried again by retry() and every retryIntervalMs.
    bool isWaitingForKey() const { return m_registerGlobal && m_binding && !m_hotKey; }

    void setRecording(bool recording);
    void setFeedback(const QString& feedback);

    // Makes `binding` the shortcut: registered (the new one before the old is
    // released), stored, announced. False when the desktop refuses it; the
    // previous shortcut then stays in force and `feedback` says so.
    bool replace(const KeyBinding& binding);
    // Removes the shortcut; it stays removed at the next start.
    void clear();
    // Registers a shortcut that is waiting for its key, quietly: a refusal changes
    // nothing. True when it is in force afterwards. Not while recording.
    bool retry();

    // Answers a hot-key press: opens the window only for the registration in
    // force and not while recording. 0, or eventNotHandled without an id.
    int handleHotKey(std::optional<HotKeyID> id);

signals:
    void bindingChanged();
    void recordingChanged();
    void feedbackChanged();
    // The hot key was pressed: show the main window.
    void openRequested();
    // After every successful replace and after clear.
    void changed();
    // isWaitingForKey() changed.
    void waitingChanged();

private:
    void load();
    // Starts or stops the retries, and tells of a change of isWaitingForKey().
    void updateWaiting(bool wasWaiting);

    std::shared_ptr<Defaults> m_defaults;
    bool m_registerGlobal = false;
    QTimer m_retry;
    std::shared_ptr<HotKeyService> m_hotKeys;
    std::optional<KeyBinding> m_binding;
    bool m_recording = false;
    QString m_feedback;
    uint32_t m_currentID = 0;
    std::optional<HotKeyService::Registration> m_hotKey;
    QMetaObject::Connection m_handler;
};

}  // namespace tz
