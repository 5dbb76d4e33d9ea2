/*
 * Drives ExportPanels, which opens at most one ClipExportDialog per owner window, through the
 * dialog's file name field, its format pop-up and QDialog's accept. The export itself runs on the
 * global thread pool, and its result appears as a file in the scratch folder plus a banner text in
 * Store::message(). The fixture's helpers find a clip's open dialog by clip id. After an accept,
 * the pool must be drained and events processed before a test checks results, because the write's
 * report arrives through the event loop.
 */
#include "QtPrinters.h"
#include "TestImages.h"
#include "core/TestClips.h"
#include "core/Store.h"
#include "platform/Defaults.h"
#include "platform/Pasteboard.h"
#include "platform/TypeIdentifier.h"
#include "shell/ClipExportDialog.h"
#include "shell/ExportPanels.h"
#include "shell/FormatSelector.h"
#include "interface/InterfaceFont.h"
#include "interface/Palette.h"
#include "interface/Surface.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

namespace tz {
namespace {

using TestClips::bareClip;
using TestClips::payload;

QByteArray png()
{
    return TestImages::filled(QSize(3, 2), Qt::red, "png");
}

class ClipExportDialogTest : public ::testing::Test {
protected:
    ~ClipExportDialogTest() override
    {
        // The destructor body runs before any member is destroyed, so queued writes finish and
        // report while the store, panels and scratch folder still exist.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    QString name(const Clip& clip) const
    {
        ClipExportDialog* dialog = panels.panel(clip.id);
        // With no dialog open for the clip this yields an empty string rather than dereferencing
        // null.
        return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text() : QString();
    }

    void choose(const Clip& clip, int index) const
    {
        ClipExportDialog* dialog = panels.panel(clip.id);
        dialog->selector()->popUp()->setCurrentIndex(index);
        // QComboBox::setCurrentIndex does not emit activated, which Qt sends only on user choice,
        // so the signal is raised by hand to make the selector react as if clicked.
        emit dialog->selector()->popUp()->activated(index);
    }

    // Saves as `fileName` in the scratch folder; the write starts on the pool.
    void accept(const Clip& clip, const QString& fileName)
    {
        ClipExportDialog* dialog = panels.panel(clip.id);
        dialog->setDirectory(dir.path());
        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(fileName);
        // This returns once the write is queued, so files and messages are not yet final here;
        // tests needing the outcome call save instead.
        static_cast<QDialog*>(dialog)->accept();  // QFileDialog's own accept, through the public slot
    }

    // Saves and waits for the write's report.
    void save(const Clip& clip, const QString& fileName)
    {
        accept(clip, fileName);
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }

    // Declared first so it is destroyed last: the store's defaults file and every export target
    // live inside it.
    QTemporaryDir dir;
    QWidget owner;
    ExportPanels panels;
    // Built after dir, whose path it uses for its defaults file, and destroyed first of all
    // members.
    Store store{Store::Mode::Transient, Pasteboard::withName(QStringLiteral("ClipExportDialogTest")),
                std::make_shared<Defaults>(dir.filePath(QStringLiteral("defaults.conf")))};
};

TEST_F(ClipExportDialogTest, NameFieldFollowsTheChosenFormat)
{
    const Clip image = bareClip({payload({{Type::png, png()}})});
    panels.present(image, &owner, store);
    ASSERT_NE(panels.panel(image.id), nullptr);
    // Index 0 is the original PNG, so the suggested name takes its suffix.
    EXPECT_EQ(name(image), QStringLiteral("Tezmorin.png"));

    choose(image, 2);
    EXPECT_EQ(name(image), QStringLiteral("Tezmorin.jpg"));
    EXPECT_EQ(panels.panel(image.id)->nameFilters(), QStringList{QStringLiteral("JPEG (*.jpg)")});
    EXPECT_EQ(panels.panel(image.id)->defaultSuffix(), QStringLiteral("jpg"));

    panels.panel(image.id)
        ->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QStringLiteral("Trip.v2.jpg"));
    // Only the last suffix is swapped: "Trip.v2.jpg" becomes "Trip.v2.webp", not "Trip.webp".
    choose(image, 3);
    EXPECT_EQ(name(image), QStringLiteral("Trip.v2.webp"));
    panels.cancel({image.id});
}

// Qt's own "Files of type" chooser gives way to ours; the dialog wears the
// owner's theme and the interface font.
TEST_F(ClipExportDialogTest, OneFormatChooserInTheThemeAndFont)
{
    const Clip image = bareClip({payload({{Type::png, png()}})});
    panels.present(image, &owner, store);
    ClipExportDialog* dialog = panels.panel(image.id);
    ASSERT_NE(dialog, nullptr);
    QStringList shown;
    // Every visible combo except the folder chooser is collected by its first item, so exactly one
    // entry proves Qt's type chooser is hidden.
    for (const QComboBox* box : dialog->findChildren<QComboBox*>())
        if (box->isVisibleTo(dialog) && box->objectName() != QLatin1String("lookInCombo"))
            shown << box->itemText(0);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Original (PNG)")});
    const auto* label = dialog->findChild<QLabel*>(QStringLiteral("fileTypeLabel"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->buddy(), dialog->selector()->popUp());
    EXPECT_TRUE(label->isVisibleTo(dialog));
    EXPECT_EQ(dialog->font().family(), InterfaceFont::family());
    // Converted with toRgb because QColor equality also compares the colour spec.
    EXPECT_EQ(dialog->palette().color(QPalette::Window), Palette().panel().toRgb());
    EXPECT_EQ(dialog->palette().color(QPalette::Highlight), Palette().accent());
    choose(image, 2);
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("JPEG (*.jpg)")});
    panels.cancel({image.id});
}

// In either appearance the lists of the dialog's pop-ups and its question
// whether to replace a file wear the owner's theme and the interface font,
// never the toolkit's own white menu with its blue highlight.
TEST_F(ClipExportDialogTest, ItsListsAndQuestionsWearTheOwnersThemeAndFont)
{
    QWidget themedOwner;
    // Gives the owner the store's theme, which the dialog is expected to take over.
    Surface::fill(&themedOwner, &store, false, false);
    // An empty existing file, so accepting "kept.txt" later raises the replace question.
    QFile existing(dir.filePath(QStringLiteral("kept.txt")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    for (const bool dark : {false, true}) {
        Preferences prefs = store.prefs();
        prefs.appearance = dark ? Appearance::Dark : Appearance::Light;
        store.setPrefs(prefs);
        const Palette theme{prefs.theme, dark};
        const char* appearance = dark ? "dark" : "light";
        const Clip text = bareClip({payload({{Type::string, "text"}})});
        panels.present(text, &themedOwner, store);
        ClipExportDialog* dialog = panels.panel(text.id);
        ASSERT_NE(dialog, nullptr);
        dialog->show();
        for (QComboBox* box : dialog->findChildren<QComboBox*>()) {
            if (!box->isVisibleTo(dialog))
                continue;
            box->showPopup();
            QAbstractItemView* list = box->view();
            // The chosen item is drawn highlighted; the others on the list's ground.
            const QImage shown = list->viewport()->grab().toImage();
            const QRect chosen = list->visualRect(list->model()->index(box->currentIndex(), 0));
            // Compares against row 1 when the current row is 0, else row 0, so each checked pop-up
            // needs at least two items.
            const QRect other = list->visualRect(list->model()->index(box->currentIndex() == 0 ? 1 : 0, 0));
            // Samples four pixels inside the chosen row's right edge, clamped so the point never
            // lies past the grabbed image.
            const int x = std::min(chosen.right(), shown.width() - 1) - 4;
            EXPECT_EQ(shown.pixelColor(x, chosen.center().y()), theme.accent())
                << appearance << " " << box->objectName().toStdString();
            // Unchosen rows must be dark exactly when the appearance is dark.
            EXPECT_EQ(shown.pixelColor(x, other.center().y()).lightness() < 128, dark)
                << appearance << " " << box->objectName().toStdString();
            EXPECT_EQ(QFontInfo(list->font()).family(), InterfaceFont::family());
            box->hidePopup();
        }
        // The question comes up inside the save; it is answered No once seen.
        QColor questionGround;
        QString questionFont;
        QTimer answer;
        // The question runs its own modal loop inside accept, so this 10 ms timer still fires
        // while accept blocks and finds the box as the active modal widget.
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* question = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questionGround = question->palette().color(QPalette::Window);
                questionFont = QFontInfo(question->font()).family();
                // Answering No leaves kept.txt untouched and ends the nested loop so accept can
                // return.
                question->button(QMessageBox::No)->click();
            }
        });
        answer.start(10);
        accept(text, QStringLiteral("kept.txt"));
        answer.stop();
        EXPECT_EQ(questionGround, theme.panel()) << appearance;
        EXPECT_EQ(questionFont, InterfaceFont::family()) << appearance;
        panels.cancel({text.id});
        // Lets the cancelled dialog's deferred deletion happen before the next appearance opens a
        // new one.
        QCoreApplication::processEvents();
    }
}

// The dialog starts at home, then in the folder of the last export while that exists.
TEST_F(ClipExportDialogTest, StartsInTheLastExportFolderElseHome)
{
    // A defaults file of its own, so no export folder is remembered at the start.
    auto defaults = std::make_shared<Defaults>(dir.filePath(QStringLiteral("folders.conf")));
    ExportPanels remembering(defaults);
    const Clip text = bareClip({payload({{Type::string, "text"}})});
    // Opens a dialog and reads its starting folder, or an empty string if none opened.
    const auto startsIn = [&] {
        remembering.present(text, &owner, store);
        ClipExportDialog* dialog = remembering.panel(text.id);
        const QString folder = dialog ? dialog->directory().absolutePath() : QString();
        return folder;
    };
    EXPECT_EQ(startsIn(), QDir::homePath());
    ClipExportDialog* dialog = remembering.panel(text.id);
    QDir(dir.path()).mkdir(QStringLiteral("exports"));
    dialog->setDirectory(dir.filePath(QStringLiteral("exports")));
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("kept.txt"));
    // Unlike the fixture's accept, this keeps the "exports" folder chosen above so that folder is
    // what gets remembered.
    static_cast<QDialog*>(dialog)->accept();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("exports/kept.txt"))));
    EXPECT_EQ(startsIn(), QDir(dir.filePath(QStringLiteral("exports"))).absolutePath());
    remembering.cancel({text.id});
    QCoreApplication::processEvents();

    QDir(dir.filePath(QStringLiteral("exports"))).removeRecursively();
    // Once the remembered folder no longer exists, the dialog falls back to home.
    EXPECT_EQ(startsIn(), QDir::homePath()) << "a folder that is gone";
    remembering.cancel({text.id});
}

TEST_F(ClipExportDialogTest, FileCopyIsNamedAfterItsSource)
{
    const Clip file = bareClip({payload({{Type::fileURL, "file:///tmp/Quarterly%20report.pdf"}})});
    panels.present(file, &owner, store);
    // The URL's percent escape is decoded, so "%20" becomes a space in the suggested name.
    EXPECT_EQ(name(file), QStringLiteral("Quarterly report.pdf"));
    // For a file copy the current name "other.txt" is ignored and the source's name is kept.
    EXPECT_EQ(FormatSelector::nameFor(ClipExport::formats(file).front(), QStringLiteral("other.txt")),
              QStringLiteral("Quarterly report.pdf"));
    panels.cancel({file.id});
    // A folder's URL ends in a slash; its name is still its last component.
    const Clip folder = bareClip({payload({{Type::fileURL, "file:///tmp/Holiday%20photos/"}})});
    panels.present(folder, &owner, store);
    EXPECT_EQ(name(folder), QStringLiteral("Holiday photos"));
    panels.cancel({folder.id});
}

TEST_F(ClipExportDialogTest, OneDialogPerWindow)
{
    const Clip first = bareClip({payload({{Type::string, "first"}})});
    const Clip second = bareClip({payload({{Type::string, "second"}})});
    panels.present(first, &owner, store);
    panels.present(second, &owner, store);
    EXPECT_NE(panels.panel(first.id), nullptr);
    // The second clip shares the owner while the first dialog is open, so no panel opens for it.
    EXPECT_EQ(panels.panel(second.id), nullptr);
    panels.cancel({first.id});
}

TEST_F(ClipExportDialogTest, CancelClosesTheDialogAndWritesNothing)
{
    const Clip text = bareClip({payload({{Type::string, "text"}})});
    panels.present(text, &owner, store);
    ClipExportDialog* dialog = panels.panel(text.id);
    ASSERT_NE(dialog, nullptr);
    dialog->setDirectory(dir.path());

    // An id with no open dialog in the list is passed over without effect.
    panels.cancel({text.id, QUuid::createUuid()});
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    EXPECT_EQ(panels.panel(text.id), nullptr);
    EXPECT_EQ(store.message(), QString());
    // Hidden files are listed too, and only the fixture's own defaults file is set aside, so any
    // stray file fails the check.
    QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    files.removeAll(QStringLiteral("defaults.conf"));
    EXPECT_EQ(files, QStringList());
    panels.present(text, &owner, store);  // the window takes a new sheet again
    EXPECT_NE(panels.panel(text.id), nullptr);
    panels.cancel({text.id});
}

TEST_F(ClipExportDialogTest, NothingToOfferShowsTheMessageWithoutDialog)
{
    const Clip object = bareClip({payload({{QStringLiteral("com.example.object"), QByteArray(1, '\x01')}})});
    panels.present(object, &owner, store);
    EXPECT_EQ(panels.panel(object.id), nullptr);
    EXPECT_EQ(store.message(), QStringLiteral("This item has no supported complete export format."));
}

TEST_F(ClipExportDialogTest, SaveReportsTheOutcomeInTheBanner)
{
    const Clip text = bareClip({payload({{Type::string, "saved text"}})});
    panels.present(text, &owner, store);
    choose(text, 1);
    // Index 1 is the Markdown format: "note" gains ".md" and the banner reads "Exported".
    save(text, QStringLiteral("note"));
    QFile written(dir.filePath(QStringLiteral("note.md")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("saved text"));
    EXPECT_EQ(store.message(), QStringLiteral("Exported"));

    // Another extension typed over the chosen format's gets the format's added.
    panels.present(text, &owner, store);
    choose(text, 1);
    save(text, QStringLiteral("draft.txt"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("draft.txt.md"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("draft.txt"))));

    const QString source = dir.filePath(QStringLiteral("source.bin"));
    // An empty source file, so the clip is offered as a file copy when presented.
    QFile(source).open(QIODevice::WriteOnly);
    const Clip file = bareClip({payload({{Type::fileURL, QUrl::fromLocalFile(source).toEncoded()}})});
    panels.present(file, &owner, store);
    // Removed after the dialog opened but before saving, so the copy fails and leaves no partial
    // "copy.bin".
    QFile::remove(source);
    save(file, QStringLiteral("copy.bin"));
    EXPECT_EQ(store.message(), QStringLiteral("Export failed. Check the destination and source availability."));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("copy.bin"))));
}

TEST_F(ClipExportDialogTest, QuittingDuringAnExportLeavesTheFreedStoreAlone)
{
    // One pool thread, held busy, so that the write runs only after the store is gone.
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    // With one thread, the blocking task below runs first and the export is queued behind it.
    pool->setMaxThreadCount(1);
    QSemaphore release;
    // acquire waits because the semaphore starts at zero, keeping the only thread busy until
    // release.
    pool->start([&release] { release.acquire(); });

    auto quitting = std::make_unique<Store>(Store::Mode::Transient, Pasteboard::withName(QStringLiteral("ClipExportDialogTest.quit")),
                                            std::make_shared<Defaults>(dir.filePath(QStringLiteral("quit.conf"))));
    const Clip text = bareClip({payload({{Type::string, "late"}})});
    panels.present(text, &owner, *quitting);
    accept(text, QStringLiteral("late.txt"));
    // The store the dialog reports to is destroyed while the write is still queued.
    quitting.reset();
    // Frees the thread; the blocker ends, then the write runs and reports without a store.
    release.release();
    pool->waitForDone();
    QCoreApplication::processEvents();
    // Restores the thread count so later tests get the full pool.
    pool->setMaxThreadCount(threads);

    QFile written(dir.filePath(QStringLiteral("late.txt")));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << "the write itself still completes";
    EXPECT_EQ(written.readAll(), QByteArray("late"));
}

}  // namespace
}  // namespace tz
