#pragma once

#include "core/Clip.h"
#include "shell/LoadedQuickLook.h"

#include <QString>

class QWidget;

#include <memory>

namespace tz {

class Pasteboard;
class QuickLookController;
class Store;

// The viewer's part of the window checks: its key rules, zoom, content loads,
// the panel with a picture, long and opaque text, and its snapshots. Later
// steps reuse earlier fixtures, so one object carries them through the run.
class WindowValidationViewer {
public:
    explicit WindowValidationViewer(QString snapshotFolder);
    ~WindowValidationViewer();

    void rules();         // the request lock, the key table, fit and frame
    void contentLoads();  // original, oriented and corrupt pictures
    void panel();         // the picture in the panel, zoom, dismissal
    void longText();      // whole literal text, scrolling to its end; text-viewer snapshot
    void opaqueContent();
    void snapshot();      // image-viewer snapshot; the panel stays hidden
    void cleanUp();

    // The window-tests store and the viewer's panel, made by panel().
    Store& store() const { return *m_store; }
    QWidget* viewerPanel() const;

private:
    QString m_folder;
    Clip m_picture;
    Payload m_picturePayload;
    std::optional<LoadedQuickLook> m_firstLoad;
    QString m_pasteboardName;
    std::shared_ptr<Pasteboard> m_pasteboard;
    std::unique_ptr<Store> m_store;
    std::unique_ptr<QuickLookController> m_viewer;
};

}  // namespace tz
