// The tree and the one-folder file windows with stand-ins for the application, the engine and
// the main window: listings, expanding, the questions, uploads by drop, moves by drag, folder
// creation, refused listings, the one-folder window's path and what closing stores.
#include "FileWindowsFixture.h"
#include "TypedMessages.h"

#include "files/HSingleFileWindow.h"
#include "kit/AlertRequest.h"
#include "widgets/HUserList.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <fstream>

namespace fs = std::filesystem;

using namespace filemsg;
using testing_support::BodyOf;

namespace {

// The content does not matter, only the length: offsets checked below are sizes of files written
// here. The stream is a temporary, so it is flushed and closed at the end of the statement and the
// size is on disk before the next line runs. Missing parent folders are not created.
void WriteFile(const std::filesystem::path& path, size_t bytes)
{
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

}  // namespace

// Follows the index that ties an answer to its row. A request carries the index of the row being
// opened, the answer repeats it, and index 1 stands for the root. The later steps answer with
// indexes whose row has gone or has been closed, and check that the list does not change.
TEST_F(FileWindowsFixture, TreeListsTheRootAndExpandsFolders)
{
    HFileWindow w(Context(), QStringLiteral("Files"), true);
    w.show();
    EXPECT_TRUE(w.Caption()->IsBusy());
    // A row is written as type, name and number, split by colons; for a file the number is its
    // size. The first argument is the index the answer is for, here the root.
    w.MessageReceived(Listing(1, {"fldr:Uploads:2", "TEXT:Read Me.txt:42", "fldr:Pics:0"}, 100));
    ASSERT_EQ(w.List()->CountItems(), 3);
    EXPECT_FALSE(w.Caption()->IsBusy());
    HFileItem* uploads = Top(w, "Uploads");
    ASSERT_TRUE(uploads);
    EXPECT_TRUE(w.List()->Model()->hasChildren(w.List()->Model()->IndexOf(uploads)))
        << "a folder shows its expander before it is listed";

    w.List()->ToggleExpanded(uploads);
    auto request = Take(*app, kFileListRequest);
    ASSERT_TRUE(request);
    EXPECT_EQ(Joined(BodyOf<hl::FileListRequest>(*request).folder), "Uploads");
    // The index is kept because the answer below must carry the same one; that is how the window
    // finds the row to fill.
    const int32_t index = BodyOf<hl::FileListRequest>(*request).index;
    EXPECT_EQ(uint32_t(index), uploads->Index());
    EXPECT_TRUE(w.Caption()->IsBusy());
    w.MessageReceived(Listing(index, {"fldr:Music:1", "TEXT:a.txt:1"}));
    EXPECT_EQ(uploads->ChildCount(), 2);
    // Three root rows plus the two now under the open Uploads folder.
    EXPECT_EQ(w.List()->CountItems(), 5);

    // Expanding again lists again and drops the old rows first.
    HFileItem* music = Under(uploads, "Music");
    w.List()->ToggleExpanded(music);
    auto musicRequest = Take(*app, kFileListRequest);
    ASSERT_TRUE(musicRequest);
    EXPECT_EQ(Joined(BodyOf<hl::FileListRequest>(*musicRequest).folder), "Uploads\\Music");
    // From here on music must not be used, because opening Uploads again drops its rows. The late
    // answer below therefore takes its index from the saved request and not from the row.
    w.List()->ToggleExpanded(uploads);  // collapse
    w.List()->ToggleExpanded(uploads);  // expand: Music's row is gone
    auto again = Take(*app, kFileListRequest);
    ASSERT_TRUE(again);
    EXPECT_EQ(uploads->ChildCount(), 0);
    // The answer for the Music row that went away belongs nowhere.
    w.MessageReceived(
        Listing(BodyOf<hl::FileListRequest>(*musicRequest).index, {"MP3 :song.mp3:9"}));
    // Uploads is open but still empty, so only the three root rows count. Had the late answer been
    // placed anywhere, song.mp3 would make it four.
    EXPECT_EQ(w.List()->CountItems(), 3);
    w.MessageReceived(Listing(BodyOf<hl::FileListRequest>(*again).index, {"TEXT:b.txt:1"}));
    EXPECT_EQ(uploads->ChildCount(), 1);

    // A listing for a folder the user closed meanwhile is dropped too.
    HFileItem* pics = Top(w, "Pics");
    w.List()->ToggleExpanded(pics);
    auto picsRequest = Take(*app, kFileListRequest);
    ASSERT_TRUE(picsRequest);
    // Toggling a second time closes Pics while its request is still unanswered.
    w.List()->ToggleExpanded(pics);
    w.MessageReceived(Listing(BodyOf<hl::FileListRequest>(*picsRequest).index, {"PNGf:x.png:1"}));
    EXPECT_EQ(pics->ChildCount(), 0);

    // A second root listing replaces the rows rather than doubling them.
    w.MessageReceived(Listing(1, {"TEXT:only.txt:1"}));
    EXPECT_EQ(w.List()->CountItems(), 1);
    // Refresh empties the list at once, before an answer comes, and asks for the root again with
    // the empty path and index 1.
    w.MessageReceived(kit::Message(kRefresh));
    EXPECT_EQ(w.List()->CountItems(), 0);
    auto refresh = Take(*app, kFileListRequest);
    ASSERT_TRUE(refresh);
    EXPECT_EQ(Joined(BodyOf<hl::FileListRequest>(*refresh).folder), "");
    EXPECT_EQ(BodyOf<hl::FileListRequest>(*refresh).index, 1);
}

// A download has three outcomes, depending on what the download folder holds: nothing of that name
// starts at offset 0, a lone .hpf file continues at its size, and a file under the final name
// brings up the question. The last part covers folder rows, where kDownload and kDownloadCommand
// differ.
TEST_F(FileWindowsFixture, DownloadGoesAtOnceAndAFileAlreadyHereAsksResumeReplaceOrKeepBoth)
{
    // Shorter than the 5000 bytes the server lists for part.zip, so there is something left to
    // resume.
    WriteFile(m_dir / "Downloads" / "part.zip", 1000);
    HFileWindow w(Context(), QStringLiteral("Files"), false);
    w.show();
    // The second name holds markup characters and a slash, so it exercises both the plain text
    // handling and the spelling of the name on disk.
    w.MessageReceived(Listing(1, {"fldr:pub:1", "ZIPx:<b>a&b</b>:5"}));
    HFileItem* pub = Top(w, "pub");
    w.List()->ToggleExpanded(pub);
    auto request = Take(*app, kFileListRequest);
    ASSERT_TRUE(request);
    w.MessageReceived(Listing(BodyOf<hl::FileListRequest>(*request).index, {"ZIPx:part.zip:5000"}));

    // Nothing of that name here: the download goes without a question.
    w.List()->SelectItem(Top(w, "<b>a&b</b>"));
    w.MessageReceived(kit::Message(kDownload));
    EXPECT_FALSE(w.Question());
    auto fresh = Take(*engine, MSG_FILE_GET);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(int32_t(BodyOf<hl::FileGet>(*fresh).dataOffset), 0) << "nothing held yet";

    // Only the partial file of an earlier download: it goes on from there, without a question.
    WriteFile(m_dir / "Downloads" / "<b>a&b<_b>.hpf", 3);  // the name made safe, "/" to "_"
    w.MessageReceived(kit::Message(kDownload));
    EXPECT_FALSE(w.Question());
    auto resumed = Take(*engine, MSG_FILE_GET);
    ASSERT_TRUE(resumed);
    // The offset is the length of the .hpf file written above, 3 bytes. The path in the request
    // still has the name as the server gave it; the spelling with "_" is used to find the partial
    // file.
    EXPECT_EQ(BodyOf<hl::FileGet>(*resumed).dataOffset, 3u);
    EXPECT_EQ(BodyOf<hl::FileGet>(*resumed).localPath,
              (m_dir / "Downloads" / "<b>a&b</b>").string());

    // A part of it here: each answer does what its button says.
    const fs::path here = m_dir / "Downloads";
    // For each button: how many requests go out, to which local path, and from which offset.
    // Resume starts at the 1000 bytes already here, Replace writes the same path from 0, and Keep
    // Both starts at 0 under the new name "part (2).zip".
    const struct {
        const char* answer;
        size_t sent;
        fs::path local;
        int32_t dataSize;
    } answers[] = {{"Cancel", 0, {}, 0},
                   {"Resume", 1, here / "part.zip", 1000},
                   {"Replace", 1, here / "part.zip", 0},
                   {"Keep Both", 1, here / "part (2).zip", 0}};
    for (const auto& a : answers) {
        // Count includes messages that Take has already handed out, so each round compares with
        // the number at its own start.
        const size_t before = engine->Count(MSG_FILE_GET);
        w.List()->SelectItem(Under(pub, "part.zip"));
        w.MessageReceived(kit::Message(kDownload));
        ASSERT_TRUE(w.Question());
        EXPECT_EQ(w.Question()->windowTitle(), QStringLiteral("File Exists"));
        EXPECT_EQ(w.Question()->textFormat(), Qt::PlainText) << "names are never markup";
        EXPECT_EQ(w.Question()->text(),
                  QString::fromUtf8("\u201Cpart.zip\u201D is already in the download folder."));
        EXPECT_EQ(w.Question()->defaultButton()->text(), QStringLiteral("Resume"));
        ASSERT_TRUE(Answer(w, QString::fromLatin1(a.answer)));
        // Cancel is expected to send nothing, which a count can show only after a wrongly sent
        // request has had time to arrive.
        guitest::Settle(20);
        ASSERT_EQ(engine->Count(MSG_FILE_GET), before + a.sent) << a.answer;
        if (a.sent == 0) continue;
        auto get = Take(*engine, MSG_FILE_GET);
        ASSERT_TRUE(get);
        EXPECT_EQ(Joined(BodyOf<hl::FileGet>(*get).remote), "pub\\part.zip");
        EXPECT_EQ(BodyOf<hl::FileGet>(*get).localPath, a.local.string()) << a.answer;
        EXPECT_EQ(int32_t(BodyOf<hl::FileGet>(*get).dataOffset), a.dataSize) << a.answer;
    }

    // Opening a folder row expands it; the Download command asks for the whole folder.
    w.List()->SelectItem(pub);
    // pub has been open since it was listed at the start, so opening the row again closes it. No
    // file request may come of it: the count stays at 5, two for the first file and one each for
    // Resume, Replace and Keep Both.
    w.MessageReceived(kit::Message(kDownload));
    guitest::Settle(20);
    EXPECT_FALSE(w.List()->IsExpanded(pub));
    EXPECT_EQ(engine->Count(MSG_FILE_GET), 5u);
    w.List()->SelectItem(pub);
    // On the same row this command does not touch the expander. It asks first, and OK sends one
    // MSG_FOLDER_GET for the folder instead of file requests for its contents.
    w.MessageReceived(kit::Message(kDownloadCommand));
    ASSERT_TRUE(w.Question());
    EXPECT_EQ(w.Question()->text(), QStringLiteral("Folder: pub"));
    ASSERT_TRUE(Answer(w, QStringLiteral("OK")));
    auto folder = Take(*engine, MSG_FOLDER_GET);
    ASSERT_TRUE(folder);
    EXPECT_EQ(Joined(BodyOf<hl::FolderGet>(*folder).remote), "pub");
    EXPECT_EQ(BodyOf<hl::FolderGet>(*folder).localPath, (m_dir / "Downloads" / "pub").string());
    EXPECT_EQ(engine->Count(MSG_FILE_GET), 5u);
}

// A deletion runs in two steps: the request goes out with a ticket, and the row stays until an
// answer with that ticket comes back. Success leads to a new listing, while a refusal leads to an
// alert and leaves the list as it was.
TEST_F(FileWindowsFixture, DeleteInfoAndMakeFolder)
{
    HFileWindow w(Context(), QStringLiteral("Files"), false);
    w.show();
    w.MessageReceived(Listing(1, {"fldr:Uploads:0", "TEXT:old.txt:1"}));

    w.List()->SelectItem(Top(w, "old.txt"));
    for (const char* answer : {"Cancel", "Delete"}) {
        // The Delete key asks as the button does.
        QTest::keyClick(w.List(), Qt::Key_Delete);
        guitest::Settle(20);
        ASSERT_TRUE(w.Question());
        EXPECT_EQ(w.Question()->windowTitle(), QStringLiteral("Delete"));
        EXPECT_EQ(w.Question()->text(), QString::fromUtf8("Delete \u201Cold.txt\u201D?"));
        EXPECT_TRUE(w.Question()->informativeText().contains(QStringLiteral("cannot be undone")));
        EXPECT_EQ(w.Question()->icon(), QMessageBox::Warning);
        // Enter presses the default button, so an Enter typed too early keeps the file.
        EXPECT_EQ(w.Question()->defaultButton()->text(), QStringLiteral("Cancel"));
        ASSERT_TRUE(Answer(w, QString::fromLatin1(answer)));
    }
    guitest::Settle(20);
    ASSERT_EQ(engine->Count(H_DELETE_FILE), 1u) << "Cancel sends nothing";
    // The whole message is kept, not just its body, because the answer must carry its ticket.
    const kit::Message deleted = *Take(*engine, H_DELETE_FILE);
    EXPECT_EQ(Joined(BodyOf<hl::FileDelete>(deleted).path), "old.txt");
    EXPECT_EQ(w.List()->CountItems(), 2) << "rows change once the server has taken it";
    // Taken: the folder is listed again. Refused: the reason is told.
    const kit::Message done = testing_support::Done(deleted.ticket);
    // Done without a text means success. The row was at the top level, so it is the root that gets
    // listed again, with the empty path and index 1.
    w.MessageReceived(done);
    auto relist = Take(*app, kFileListRequest);
    ASSERT_TRUE(relist);
    EXPECT_EQ(Joined(BodyOf<hl::FileListRequest>(*relist).folder), "");
    EXPECT_EQ(BodyOf<hl::FileListRequest>(*relist).index, 1);
    // The same answer is sent a second time. The first one used up the ticket, so this one must
    // not ask for another listing.
    const size_t lists = app->Count(kFileListRequest);
    w.MessageReceived(done);
    guitest::Settle(20);
    EXPECT_EQ(app->Count(kFileListRequest), lists) << "a ticket ends once";
    EXPECT_FALSE(w.List()->SelectedItem()) << "the deleted row is no selection to keep";
    // The new listing was asked for but not answered, so the old row is still there and can be
    // selected again for the refused case.
    w.List()->SelectItem(Top(w, "old.txt"));
    QTest::keyClick(w.List(), Qt::Key_Delete);
    ASSERT_TRUE(Answer(w, QStringLiteral("Delete")));
    // A text in the answer makes it a refusal. The ticket comes from the second deletion, since
    // the first has already ended.
    const kit::Message refused = testing_support::Done(Take(*engine, H_DELETE_FILE)->ticket,
                                                       "You are not allowed to delete files.");
    w.MessageReceived(refused);
    auto alert = Take(*app, kit::kAlertRequest);
    ASSERT_TRUE(alert);
    EXPECT_EQ(kit::AlertOf(*alert).text,
              "Could not delete \u201Cold.txt\u201D.\n\nYou are not allowed to delete files.");
    // A refusal changed nothing on the server, so no new listing is asked for.
    EXPECT_EQ(app->Count(kFileListRequest), lists);

    // old.txt is still selected after the refused deletion, and that selection decides which file
    // the info request names.
    w.MessageReceived(kit::Message(kInfo));
    auto info = Take(*engine, H_FILE_INFO_REQUEST);
    ASSERT_TRUE(info);
    EXPECT_EQ(Joined(BodyOf<hl::FileInfoRequest>(*info).path), "old.txt");

    // Make folder: at the root without a selection, inside a selected folder otherwise.
    const struct {
        const char* selected;
        const char* path;
    } cases[] = {{nullptr, ""}, {"Uploads", "Uploads"}};
    for (const auto& c : cases) {
        const size_t before = engine->Count(H_MAKE_FOLDER);
        // A null item clears the selection, which makes the root the place for the new folder.
        w.List()->SelectItem(c.selected ? Top(w, c.selected) : nullptr);
        w.MessageReceived(kit::Message(kMakeFolder));
        HDialog* dialog = w.findChild<HDialog*>();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("New Folder"));
        EXPECT_EQ(dialog->Button()->text(), QStringLiteral("Create"));
        // The first click comes before anything is typed, to show that an empty name neither sends
        // a request nor closes the dialog. The second click, with a name, does send.
        dialog->Button()->click();
        guitest::Settle(20);
        EXPECT_EQ(engine->Count(H_MAKE_FOLDER), before) << "an empty name does nothing";
        ASSERT_EQ(w.findChild<HDialog*>(), dialog) << "and the dialog stays";
        dialog->TextField()->setText(QStringLiteral("New"));
        dialog->Button()->click();
        auto make = Take(*engine, H_MAKE_FOLDER);
        ASSERT_TRUE(make);
        // The parent path and the new name travel in separate fields, so the name is not part of
        // the path.
        EXPECT_EQ(Joined(BodyOf<hl::NewFolder>(*make).folder), c.path);
        EXPECT_EQ(BodyOf<hl::NewFolder>(*make).name, "New");
        guitest::Settle(20);
        // Runs the deferred deletion of the closed dialog now. Otherwise findChild in the next
        // round could return the old dialog instead of the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Cancel closes the dialog and makes nothing, whatever was typed.
    const size_t before = engine->Count(H_MAKE_FOLDER);
    w.MessageReceived(kit::Message(kMakeFolder));
    // A QPointer turns null when its object is deleted, which is how the check below sees that
    // Cancel closed the dialog without touching freed memory.
    QPointer<HDialog> dialog = w.findChild<HDialog*>();
    ASSERT_TRUE(dialog);
    dialog->TextField()->setText(QStringLiteral("Unwanted"));
    ASSERT_TRUE(dialog->CancelButton());
    dialog->CancelButton()->click();
    guitest::Settle(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(engine->Count(H_MAKE_FOLDER), before);
}

// Dropped files and paths from the upload panel end in the same requests. Plain files go out as
// MSG_FILE_PUT and real folders as MSG_FOLDER_PUT; links to folders, dangling links and vanished
// paths send nothing and leave their reason in the caption.
TEST_F(FileWindowsFixture, DroppedDesktopFilesUploadIntoTheSelectedFolder)
{
    WriteFile(m_dir / "song.mp3", 10);
    WriteFile(m_dir / "new.txt", 10);
    std::filesystem::create_directories(m_dir / "a folder");
    HFileWindow w(Context(), QStringLiteral("Files"), false);
    w.show();
    w.MessageReceived(Listing(1, {"fldr:Uploads:1"}));
    HFileItem* uploads = Top(w, "Uploads");
    w.List()->ToggleExpanded(uploads);
    auto request = Take(*app, kFileListRequest);
    ASSERT_TRUE(request);
    // This listing is how the window learns that the server holds part of song.mp3: a row named
    // like the upload plus .hpf makes it a resume. new.txt has no such row and starts from the
    // beginning.
    w.MessageReceived(
        Listing(BodyOf<hl::FileListRequest>(*request).index, {"HTft:song.mp3.hpf:5"}));
    w.List()->SelectItem(uploads);

    // Through the list's own drop handling, as the desktop delivers it.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString((m_dir / "song.mp3").string())),
                  QUrl::fromLocalFile(QString::fromStdString((m_dir / "new.txt").string())),
                  QUrl::fromLocalFile(QString::fromStdString((m_dir / "a folder").string()))});
    const QPoint at = PointOf(w, uploads);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // The event goes to the viewport, because a Qt item view gets its drag and drop events through
    // it and not on the list widget itself.
    QApplication::sendEvent(w.List()->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.List()->viewport(), &drop);
    // Waits for the two expected files first; the pause after it then gives a wrong third one the
    // chance to show up.
    ASSERT_TRUE(Arrived(*engine, MSG_FILE_PUT, 2));
    guitest::Settle(20);
    EXPECT_EQ(engine->Count(MSG_FILE_PUT), 2u) << "a folder is no file upload";
    auto folder = Take(*engine, MSG_FOLDER_PUT);
    ASSERT_TRUE(folder) << "a folder goes whole";
    EXPECT_EQ(Joined(BodyOf<hl::FolderPut>(*folder).remote), "Uploads\\a folder");
    EXPECT_EQ(BodyOf<hl::FolderPut>(*folder).localPath, (m_dir / "a folder").string());
    // Take picks by message type, so the folder request taken above does not disturb the order
    // here: the files come out in the order of the dropped URLs.
    auto first = Take(*engine, MSG_FILE_PUT);
    auto second = Take(*engine, MSG_FILE_PUT);
    EXPECT_EQ(Joined(BodyOf<hl::FilePut>(*first).remote), "Uploads\\song.mp3");
    EXPECT_EQ(BodyOf<hl::FilePut>(*first).resume, 1) << "the server holds song.mp3.hpf";
    EXPECT_EQ(BodyOf<hl::FilePut>(*first).localPath, (m_dir / "song.mp3").string());
    EXPECT_EQ(Joined(BodyOf<hl::FilePut>(*second).remote), "Uploads\\new.txt");
    EXPECT_EQ(BodyOf<hl::FilePut>(*second).resume, 0);

    // The upload panel's choice goes the same way; a choice without files only beeps.
    w.List()->SelectItem(nullptr);
    kit::Message refs(kRefsReceived);
    refs.AddString("refs", (m_dir / "new.txt").string());
    w.MessageReceived(refs);
    auto root = Take(*engine, MSG_FILE_PUT);
    ASSERT_TRUE(root);
    EXPECT_EQ(Joined(BodyOf<hl::FilePut>(*root).remote), "new.txt");
    // No "refs" at all, as when nothing was chosen. The count stays at 3: two files from the drop
    // and new.txt.
    w.MessageReceived(kit::Message(kRefsReceived));
    guitest::Settle(20);
    EXPECT_EQ(engine->Count(MSG_FILE_PUT), 3u);

    // "Upload Folder…" chooses a folder the same way; a link to a folder is not followed.
    std::filesystem::create_directory_symlink(m_dir / "a folder", m_dir / "link");
    for (const char* name : {"a folder", "link"}) {
        kit::Message chosen(kRefsReceived);
        chosen.AddString("refs", (m_dir / name).string());
        w.MessageReceived(chosen);
    }
    auto top = Take(*engine, MSG_FOLDER_PUT);
    ASSERT_TRUE(top);
    EXPECT_EQ(Joined(BodyOf<hl::FolderPut>(*top).remote), "a folder");
    guitest::Settle(20);
    // One folder from the drop and one from this loop; the link added neither a folder nor a file
    // request.
    EXPECT_EQ(engine->Count(MSG_FOLDER_PUT), 2u);
    EXPECT_EQ(engine->Count(MSG_FILE_PUT), 3u);
    // The status line says why the link went nowhere, naming it.
    EXPECT_EQ(w.Caption()->Label(),
              QString::fromUtf8("\u201Clink\u201D is a link to a folder; links to folders are not "
                                "followed, so it was not uploaded."));
    // The same for a link that leads nowhere, and for a path gone before the drop came.
    std::filesystem::create_symlink(m_dir / "nothing", m_dir / "dangling");
    for (const auto& [name, said] :
         {std::pair{"dangling",
                    "\u201Cdangling\u201D is a link to nothing that is there, so it "
                    "was not uploaded."},
          std::pair{"gone.txt",
                    "\u201Cgone.txt\u201D is not there any more, so it was not "
                    "uploaded."}}) {
        kit::Message chosen(kRefsReceived);
        chosen.AddString("refs", (m_dir / name).string());
        w.MessageReceived(chosen);
        // Checked straight after the call, because the caption is set while the message is being
        // handled, and the next name would overwrite it.
        EXPECT_EQ(w.Caption()->Label(), QString::fromUtf8(said)) << name;
    }
    guitest::Settle(20);
    EXPECT_EQ(engine->Count(MSG_FILE_PUT), 3u);
}

// The row under the pointer decides where a dragged row goes: a folder takes it in, a file row
// stands for the folder that holds it, and empty space means the top level. Drops that would
// change nothing, or would put a folder inside itself, bring up no question.
TEST_F(FileWindowsFixture, DraggingARowOntoAFolderMovesItThere)
{
    HFileWindow w(Context(), QStringLiteral("Files"), false);
    w.resize(400, 300);
    w.show();
    w.MessageReceived(Listing(1, {"fldr:Uploads:1", "fldr:Music:0", "TEXT:a.txt:1"}));
    HFileItem* uploads = Top(w, "Uploads");
    w.List()->ToggleExpanded(uploads);
    auto request = Take(*app, kFileListRequest);
    ASSERT_TRUE(request);
    w.MessageReceived(Listing(BodyOf<hl::FileListRequest>(*request).index, {"TEXT:b.txt:1"}));

    // Packs the row into the list's own drag format and sends the enter and drop events by hand,
    // so the real drop handling runs without a drag by mouse.
    auto dropRow = [&](HFileItem* dragged, QPoint at) {
        QMimeData mime;
        mime.setData(QString::fromLatin1(HUserList::kMessageMimeType),
                     QByteArray::fromStdString(w.List()->DragMessage(*dragged).Flatten()));
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.List()->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.List()->viewport(), &drop);
        guitest::Settle(20);
    };
    // Five pixels above the lower edge of the viewport. The window was sized to 400 by 300 so that
    // its four rows end well above this point.
    const QPoint empty(20, w.List()->viewport()->height() - 5);
    struct Case {
        const char* what;
        HFileItem* dragged;
        QPoint at;
        const char* filePath;  // the folder it leaves; null: nothing is asked
        const char* destPath;  // the folder it goes into, "" for the top
    };
    // Rows and points are worked out once for the whole table. That holds because the moves are
    // never answered here, so the list stays as it is from case to case. Example: b.txt dropped on
    // a.txt leaves "Uploads" and goes to "", the folder a.txt is in.
    const Case cases[] = {
        {"a file onto a folder", Top(w, "a.txt"), PointOf(w, Top(w, "Music")), "", "Music"},
        {"a nested file onto empty space", Under(uploads, "b.txt"), empty, "Uploads", ""},
        {"a nested file onto a file row", Under(uploads, "b.txt"), PointOf(w, Top(w, "a.txt")),
         "Uploads", ""},
        {"a top-level row onto empty space", Top(w, "a.txt"), empty, nullptr, nullptr},
        {"a row onto itself", Top(w, "Music"), PointOf(w, Top(w, "Music")), nullptr, nullptr},
        {"a folder into its own child", uploads, PointOf(w, Under(uploads, "b.txt")), nullptr,
         nullptr},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.dragged) << c.what;
        dropRow(c.dragged, c.at);
        if (!c.filePath) {
            EXPECT_FALSE(w.Question()) << c.what;
            continue;
        }
        ASSERT_TRUE(w.Question()) << c.what;
        EXPECT_EQ(w.Question()->windowTitle(), QStringLiteral("Would you like to move it?"));
        EXPECT_EQ(w.Question()->text(), c.dragged->Text(HFileItem::kNameColumn));
        ASSERT_TRUE(Answer(w, QStringLiteral("OK")));
        auto move = Take(*engine, H_MOVE_FILE);
        ASSERT_TRUE(move) << c.what;
        const auto moved = BodyOf<hl::FileMove>(*move);
        // Needed before the next two checks: back() and end() - 1 are undefined on an empty path.
        ASSERT_FALSE(moved.item.empty()) << c.what;
        EXPECT_EQ(moved.item.back().wire, c.dragged->Name()) << c.what;
        // The item is the full path with the name last. For Uploads\b.txt the last part is b.txt,
        // and what remains, "Uploads", is the folder it leaves.
        EXPECT_EQ(Joined(hl::WirePath(moved.item.begin(), moved.item.end() - 1)), c.filePath)
            << c.what;
        EXPECT_EQ(Joined(moved.destination), c.destPath) << c.what;
    }
}

TEST_F(FileWindowsFixture, RefusedListingStopsWaitingAndShowsWhy)
{
    HFileWindow w(Context(), QStringLiteral("Files"), false);
    w.show();
    w.MessageReceived(Listing(1, {"fldr:Drop Box:3"}));
    HFileItem* box = Top(w, "Drop Box");
    w.List()->ToggleExpanded(box);
    auto request = Take(*app, kFileListRequest);
    ASSERT_TRUE(request);
    ASSERT_TRUE(w.Caption()->IsBusy());
    // The refusal repeats the index of the request, as a listing does, so the window knows which
    // row to close.
    w.MessageReceived(kit::Message::Of(
        MSG_FILE_LIST_FAILED, hl::FileListFailed{BodyOf<hl::FileListRequest>(*request).index,
                                                 "You are not allowed to view the drop box."}));
    EXPECT_FALSE(w.Caption()->IsBusy());
    EXPECT_EQ(w.Caption()->Label(), QStringLiteral("You are not allowed to view the drop box."));
    EXPECT_FALSE(w.List()->IsExpanded(box)) << "closed again, so opening it asks again";
}

TEST_F(FileWindowsFixture, EscapeAndCtrlWCloseEitherForm)
{
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        Qt::Key key;
        bool single;
    };
    for (const Case& c : {Case{"Escape", Qt::NoModifier, Qt::Key_Escape, false},
                          Case{"Ctrl+W", Qt::ControlModifier, Qt::Key_W, false},
                          Case{"Escape, one folder", Qt::NoModifier, Qt::Key_Escape, true}}) {
        SCOPED_TRACE(c.name);
        QPointer<HFileWindow> w =
            c.single ? new HSingleFileWindow(Context(), QStringLiteral("Files"), false)
                     : new HFileWindow(Context(), QStringLiteral("Files"), false);
        w->show();
        w->activateWindow();
        // Qt delivers shortcuts to the active window, so the key press must wait until this window
        // is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        // The key goes to the list, where the focus usually is, and must still close the window
        // around it.
        QTest::keyClick(w->List(), c.key, c.modifiers);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        // Does nothing when the window closed as expected, since the pointer is then null; it
        // frees the window when the check above fails.
        delete w.data();
    }
}

// A button depends both on the selected row and on the rights. With a folder selected, Delete is
// on because only the right for files is missing; with a file selected, New Folder and Upload are
// off and Info is on.
TEST_F(FileWindowsFixture, ButtonsFollowTheSelectionAndTheRights)
{
    // Without the right to delete files, only folders can be deleted.
    const AccessBits access = AccessBits::All().With(AccessBits::DeleteFile, false);
    HFileWindow w(Context(access), QStringLiteral("Files"), false);
    w.show();
    w.MessageReceived(Listing(1, {"fldr:dir:0", "TEXT:a.txt:1"}));
    EXPECT_FALSE(w.Button(filemsg::kParentFolder)) << "the tree has no parent button";
    const struct {
        const char* selected;
        std::vector<uint32_t> enabled;
    } cases[] = {
        {nullptr, {kMakeFolder, kUpload, kRefresh}},
        {"dir", {kMakeFolder, kUpload, kDownloadCommand, kRefresh, kDelete}},
        {"a.txt", {kDownloadCommand, kRefresh, kInfo}},
    };
    for (const auto& c : cases) {
        w.List()->SelectItem(c.selected ? Top(w, c.selected) : nullptr);
        w.UpdateButtons();
        std::vector<uint32_t> enabled;
        // The order matters: the vectors are compared element by element, so the expected lists
        // follow this same order.
        for (const uint32_t what :
             {kMakeFolder, kUpload, kDownloadCommand, kRefresh, kInfo, kDelete})
            if (w.Button(what)->isEnabled()) enabled.push_back(what);
        EXPECT_EQ(enabled, c.enabled) << (c.selected ? c.selected : "none");
    }
    // The last round left a.txt selected, so the tip explains the missing right to delete files.
    EXPECT_EQ(w.Button(filemsg::kDelete)->toolTip().toStdString(),
              access.WhyNot(AccessBits::DeleteFile));
    // Sends the command past the disabled button, as a key could. The handler must check the right
    // itself and ask nothing.
    w.MessageReceived(kit::Message(kDelete));
    EXPECT_FALSE(w.Question());
}

// This form shows one folder at a time. Opening a folder changes the current path, empties the
// list and asks for the new folder, all before the answer arrives. The path ends in a backslash
// below the root and is empty at the root.
TEST_F(FileWindowsFixture, OneFolderWindowWalksDownAndUp)
{
    HSingleFileWindow w(Context(), QStringLiteral("Files"), false);
    w.show();
    EXPECT_EQ(w.CurrentPath(), "");
    EXPECT_FALSE(w.Button(filemsg::kParentFolder)->isEnabled());
    w.MessageReceived(Listing(1, {"fldr:Uploads:1", "TEXT:a.txt:1"}));
    ASSERT_EQ(w.List()->CountItems(), 2);
    EXPECT_FALSE(w.List()->Model()->hasChildren(w.List()->Model()->IndexOf(Top(w, "Uploads"))))
        << "no expanders here";

    auto open = [&](const char* name, const std::vector<std::string>& rows) {
        w.List()->SelectItem(Top(w, name));
        w.MessageReceived(kit::Message(kDownload));
        auto request = Take(*app, kFileListRequest);
        EXPECT_TRUE(request);
        // Stops before the empty result is read; the failed check above does not end the test.
        if (!request) return;
        // CurrentPath ends in a backslash while the joined folder of a request does not, so both
        // go through the same path form before they are compared.
        EXPECT_EQ(Joined(BodyOf<hl::FileListRequest>(*request).folder),
                  Joined(testing_support::WirePathOf(w.CurrentPath())));
        EXPECT_EQ(w.List()->CountItems(), 0);
        w.MessageReceived(Listing(BodyOf<hl::FileListRequest>(*request).index, rows));
    };
    open("Uploads", {"fldr:Music:1", "TEXT:b.txt:1"});
    EXPECT_EQ(w.CurrentPath(), "Uploads\\");
    EXPECT_TRUE(w.Button(filemsg::kParentFolder)->isEnabled());
    open("Music", {"MP3 :song.mp3:1"});
    EXPECT_EQ(w.CurrentPath(), "Uploads\\Music\\");
    // Shown with "/", as every remote path the program shows.
    EXPECT_EQ(w.PathLabel()->text(), QStringLiteral("/Uploads/Music"));
    EXPECT_EQ(w.RemotePathOf(*Top(w, "song.mp3")), "Uploads\\Music\\song.mp3");

    w.MessageReceived(kit::Message(kParentFolder));
    EXPECT_EQ(w.CurrentPath(), "Uploads\\");
    EXPECT_EQ(w.PathLabel()->text(), QStringLiteral("/Uploads"));
    auto up = Take(*app, kFileListRequest);
    ASSERT_TRUE(up);
    EXPECT_EQ(Joined(BodyOf<hl::FileListRequest>(*up).folder), "Uploads");
    // An answer for the folder just left changes nothing.
    w.MessageReceived(Listing(BodyOf<hl::FileListRequest>(*up).index - 1, {"MP3 :stale.mp3:1"}));
    EXPECT_EQ(w.List()->CountItems(), 0);
    w.MessageReceived(
        Listing(BodyOf<hl::FileListRequest>(*up).index, {"fldr:Music:1", "TEXT:b.txt:1"}));
    // Music is opened again with a partial song.mp3 in its rows, which makes the upload below a
    // resume.
    open("Music", {"HTft:song.mp3.hpf:1"});
    EXPECT_EQ(w.CurrentPath(), "Uploads\\Music\\");

    // Uploads and moves are relative to the current folder; a partly uploaded file resumes.
    WriteFile(m_dir / "song.mp3", 3);
    kit::Message refs(kRefsReceived);
    refs.AddString("refs", (m_dir / "song.mp3").string());
    w.MessageReceived(refs);
    auto put = Take(*engine, MSG_FILE_PUT);
    ASSERT_TRUE(put);
    EXPECT_EQ(Joined(BodyOf<hl::FilePut>(*put).remote), "Uploads\\Music\\song.mp3");
    std::filesystem::create_directories(m_dir / "Album");
    kit::Message folder(kRefsReceived);
    folder.AddString("refs", (m_dir / "Album").string());
    w.MessageReceived(folder);
    auto putFolder = Take(*engine, MSG_FOLDER_PUT);
    ASSERT_TRUE(putFolder);
    EXPECT_EQ(Joined(BodyOf<hl::FolderPut>(*putFolder).remote), "Uploads\\Music\\Album");
    EXPECT_EQ(BodyOf<hl::FilePut>(*put).resume, 1);
    // A backslash in a local name is no folder on the server.
    WriteFile(m_dir / "a\\b.txt", 1);
    kit::Message odd(kRefsReceived);
    odd.AddString("refs", (m_dir / "a\\b.txt").string());
    w.MessageReceived(odd);
    auto oddPut = Take(*engine, MSG_FILE_PUT);
    ASSERT_TRUE(oddPut);
    EXPECT_EQ(Joined(BodyOf<hl::FilePut>(*oddPut).remote), "Uploads\\Music\\a_b.txt");
    EXPECT_EQ(BodyOf<hl::FilePut>(*oddPut).resume, 0);

    w.MessageReceived(kit::Message(kParentFolder));
    w.MessageReceived(kit::Message(kParentFolder));
    EXPECT_EQ(w.CurrentPath(), "");
    EXPECT_FALSE(w.Button(filemsg::kParentFolder)->isEnabled());
}

TEST_F(FileWindowsFixture, ClosingStoresTheFrameAndTellsTheOwner)
{
    // Made with new because closing deletes the window. For the same reason the column width is
    // read before close, and w is not used after it.
    auto* w = new HFileWindow(Context(), QStringLiteral("Files"), false);
    w->setGeometry(120, 130, 420, 330);
    w->show();
    // The name takes the room the size leaves.
    QHeaderView* header = w->List()->header();
    const int name = header->sectionSize(HFileItem::kNameColumn);
    // The two columns together fill the viewport, give or take 2 pixels.
    EXPECT_GE(name + header->sectionSize(HFileItem::kSizeColumn),
              w->List()->viewport()->width() - 2);
    w->close();
    ASSERT_TRUE(Take(*owner, kFileWindowClosed));
    EXPECT_FLOAT_EQ(m_prefs->GetFloat("file_column_width"), float(name));
    kit::Rect frame;
    ASSERT_TRUE(m_prefs->GetData("file_rect", &frame));
    // Only the size is compared, since the window system may place a window somewhere other than
    // where it was asked to be.
    EXPECT_FLOAT_EQ(frame.Width(), 420);
    EXPECT_FLOAT_EQ(frame.Height(), 330);
}

// Long listings are turned into rows on a thread, so answers can overtake each other or outlive
// the folder they were meant for. PendingListings counts those still being built, and rows are put
// in place only if their answer is still the wanted one.
TEST_F(FileWindowsFixture, LargeListingsAreBuiltAwayFromTheWindowAndTheNewestWins)
{
    auto entries = [](size_t n, const char* stem) {
        std::vector<std::string> e;
        for (size_t i = 0; i < n; ++i)
            e.push_back(std::string("TEXT:") + stem + std::to_string(i) + ":" + std::to_string(i));
        return e;
    };
    HFileWindow w(Context(), QStringLiteral("Files"), false);
    w.show();
    w.MessageReceived(Listing(1, {"fldr:Big:0"}));
    HFileItem* big = Top(w, "Big");
    w.List()->ToggleExpanded(big);
    auto request = Take(*app, kFileListRequest);
    ASSERT_TRUE(request);
    const int32_t index = BodyOf<hl::FileListRequest>(*request).index;

    // Two answers for the same folder: whichever thread ends first, the later answer shows.
    w.MessageReceived(Listing(index, entries(1500, "old")));
    w.MessageReceived(Listing(index, entries(1200, "new")));
    // The short listings in the other tests show their rows as soon as MessageReceived returns;
    // these are long enough to take the other way.
    EXPECT_EQ(big->ChildCount(), 0) << "built on a thread, not in the handler";
    ASSERT_TRUE(guitest::WaitFor([&] { return w.PendingListings() == 0; }));
    EXPECT_EQ(big->ChildCount(), 1200);
    EXPECT_EQ(big->ChildAt(0)->DecodedName(), "new0") << "sorted by name";
    EXPECT_FALSE(w.Caption()->IsBusy());

    // An answer whose folder is closed before its rows are ready goes nowhere.
    w.List()->ToggleExpanded(big);
    w.List()->ToggleExpanded(big);
    auto again = Take(*app, kFileListRequest);
    ASSERT_TRUE(again);
    w.MessageReceived(Listing(BodyOf<hl::FileListRequest>(*again).index, entries(1500, "late")));
    w.List()->ToggleExpanded(big);
    // The thread still ends and reports; its rows are dropped then.
    ASSERT_EQ(w.PendingListings(), 1u);
    ASSERT_TRUE(guitest::WaitFor([&] { return w.PendingListings() == 0; }));
    EXPECT_EQ(big->ChildCount(), 0);
    EXPECT_EQ(w.List()->CountItems(), 1);
}

TEST_F(FileWindowsFixture, DownloadToAChosenFolderAsksNothing)
{
    const auto chosen = m_dir / "Elsewhere";
    std::filesystem::create_directories(chosen);
    // The same name is already in the chosen folder. With kDownload this would bring up the
    // question; here the download continues at 7 of the 100 bytes listed.
    WriteFile(chosen / "a.txt", 7);
    HFileWindow w(Context(), QStringLiteral("Files"), false);
    w.show();
    w.MessageReceived(Listing(1, {"TEXT:a.txt:100"}));
    w.List()->SelectItem(Top(w, "a.txt"));
    w.MessageReceived(kit::Message(kDownloadTo));
    ASSERT_TRUE(w.FolderPanel());
    // Emits the panel's signal directly, in place of a user picking the folder.
    w.FolderPanel()->fileSelected(QString::fromStdString(chosen.string()));
    auto get = Take(*engine, MSG_FILE_GET);
    ASSERT_TRUE(get);
    EXPECT_FALSE(w.Question());
    EXPECT_EQ(Joined(BodyOf<hl::FileGet>(*get).remote), "a.txt");
    EXPECT_EQ(BodyOf<hl::FileGet>(*get).localPath, (chosen / "a.txt").string());
    EXPECT_EQ(int32_t(BodyOf<hl::FileGet>(*get).dataOffset), 7) << "resumes what that folder holds";
}

// The order must survive in two ways: within a window when its rows are replaced, and through the
// preferences into a window opened later. Both forms are checked, because either could lose it on
// its own.
TEST_F(FileWindowsFixture, TheSortOrderChosenStaysThroughARefreshAndInTheNextWindow)
{
    const auto shown = [](HFileWindow& w) {
        std::vector<std::string> names;
        const HFileItem* root = w.List()->Model()->Root();
        for (int i = 0; i < root->ChildCount(); ++i)
            names.push_back(root->ChildAt(i)->DecodedName());
        return names;
    };
    // By size downwards: 900, 50, 1. By name upwards it would be a.txt, big.bin, mid.txt, so a
    // lost order cannot pass unnoticed.
    const std::vector<std::string> bySizeDown{"big.bin", "mid.txt", "a.txt"};
    const auto make = [this](bool tree) -> std::unique_ptr<HFileWindow> {
        if (tree) return std::make_unique<HFileWindow>(Context(), QStringLiteral("Files"), false);
        return std::make_unique<HSingleFileWindow>(Context(), QStringLiteral("Files"), false);
    };
    for (const bool tree : {true, false}) {
        SCOPED_TRACE(tree ? "tree" : "one folder");
        // Back to name order before each form. Without this the second round would start with the
        // order the tree stored, and would pass even if the one-folder window stored nothing.
        m_prefs->SetData("file_sort_column", int32_t(HFileItem::kNameColumn));
        m_prefs->SetData("file_sort_order", int32_t(Qt::AscendingOrder));
        {
            auto w = make(tree);
            w->show();
            w->MessageReceived(Listing(1, {"TEXT:a.txt:1", "BINA:big.bin:900", "TEXT:mid.txt:50"}));
            w->List()->sortByColumn(HFileItem::kSizeColumn, Qt::DescendingOrder);
            EXPECT_EQ(shown(*w), bySizeDown);
            w->MessageReceived(kit::Message(kRefresh));
            auto refresh = Take(*app, kFileListRequest);
            ASSERT_TRUE(refresh);
            // The same rows in another order, so the right result cannot come from keeping them as
            // they arrived.
            w->MessageReceived(Listing(BodyOf<hl::FileListRequest>(*refresh).index,
                                       {"TEXT:mid.txt:50", "TEXT:a.txt:1", "BINA:big.bin:900"}));
            EXPECT_EQ(shown(*w), bySizeDown) << "after Refresh";
            EXPECT_EQ(w->List()->header()->sortIndicatorSection(), int(HFileItem::kSizeColumn));
            EXPECT_EQ(w->List()->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        }
        // The first window is gone by now and nothing sorts this one, so its order can come only
        // from the stored preferences.
        auto next = make(tree);
        next->show();
        next->MessageReceived(Listing(1, {"TEXT:a.txt:1", "BINA:big.bin:900", "TEXT:mid.txt:50"}));
        EXPECT_EQ(shown(*next), bySizeDown) << "the next window";
        // Drops messages left over from this round, so that Take in the next one cannot pick up an
        // old request.
        app->Clear();
    }
}
