// The viewer's part of the application delegate: the controller and the
// requests that open it.
#include "AppDelegate.h"

#include "QuickLookController.h"
#include "core/Store.h"
#include "interface/HistoryListView.h"
#include "interface/MainView.h"
#include "platform/ShortcutManager.h"

namespace tz {

QuickLookController& AppDelegate::quickLook()
{
    if (!m_quickLook) {
        m_quickLook = std::make_unique<QuickLookController>();
        m_quickLook->setRecording(shortcutRecording());
    }
    return *m_quickLook;
}

void AppDelegate::showQuickLook(const Clip& clip, const std::optional<Payload>& payload, bool actualSize)
{
    quickLook().show(clip, payload, actualSize);
}

bool AppDelegate::viewerVisible() const { return m_quickLook && m_quickLook->isShown(); }

void AppDelegate::dismissViewer()
{
    if (m_quickLook)
        m_quickLook->dismiss(false);
}

void AppDelegate::installQuickLookInput()
{
    // The list and the viewer read their own keys; Space on the list asks for the viewer.
    connect(m_mainView, &MainView::viewerRequested, this,
            [this](const Clip& clip) { showQuickLook(clip, std::nullopt, false); });
    // While a shortcut is being recorded their keys pass on.
    connect(m_shortcut.get(), &ShortcutManager::recordingChanged, this, [this] {
        const bool recording = shortcutRecording();
        if (m_mainView)
            m_mainView->list()->setRecording(recording);
        if (m_quickLook)
            m_quickLook->setRecording(recording);
    });
}

}  // namespace tz
