// The real program against the fake server's folder tree, in both window forms: the main
// window opens the file window, folders list and expand, a double click downloads into the
// transfer list, a dropped desktop file uploads, a dragged row moves, "Caution!" deletes,
// HDialog makes a folder and a refused folder shows the server's reason.
#include "FakeFileTree.h"
#include "FakeHotlineServer.h"
#include "FileWindowsFixture.h"
#include "app/AppMessages.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "kit/NetEndpoint.h"
#include "transferui/HTaskView.h"
#include "transferui/HTaskWindow.h"
#include "widgets/HUserList.h"

#include <QAction>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <atomic>
#include <fstream>
#include <future>
#include <thread>

using kobtest::FakeFileTree;
using kobtest::FakeHotlineConnection;
using namespace filemsg;

namespace {

// The fake server on a thread: the login, then every file request answered from the tree.
class ServedTree {
public:
    ServedTree() : tree(FakeFileTree::Demo(50))
    {
        started = server.Start(true);
        thread = std::thread([this] { Run(); });
    }
    ~ServedTree()
    {
        done = true;
        thread.join();
    }

    FakeFileTree tree;
    kobtest::FakeHotlineServer server;
    bool started = false;
    // The login exchange is over: what the client sends now is served from the tree.
    std::atomic<bool> loggedIn{false};

private:
    void Run()
    {
        auto client = server.Accept(std::chrono::seconds(10));
        if (!client || !client->AcceptHandshake() || !client->ServeLogin({})) return;
        loggedIn = true;
        while (!done && client->IsOpen()) {
            auto t = client->ReadTransaction(std::chrono::milliseconds(50));
            if (t && !tree.Serve(*client, *t, false)) client->DropOrFail(*t, "a file request");
        }
    }

    std::atomic<bool> done{false};
    std::thread thread;
};

class FileBrowserEndToEnd : public FileWindowsFixture {
protected:
    // Connects a real application to the served tree and opens the file window.
    HFileWindow* Open(bool singleWindow)
    {
        EXPECT_TRUE(served.started);
        // The main window reads the form once, when it is built.
        m_prefs->SetData("single_window", singleWindow);
        m_prefs->StorePrefs();
        m_app = std::make_unique<HApp>(
            HApp::Options{m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}});
        m_app->Prefs().SetData("download_path", (m_dir / "Downloads").string());
        m_app->Start({QStringLiteral("hotline://127.0.0.1:%1/").arg(served.server.Port())});
        HWindow* main = m_app->MainWindow();
        if (!guitest::WaitFor([&] { return m_app->IsLoggedIn() && served.loggedIn; }, 10000))
            return nullptr;
        main->UpdateCommandStates();
        EXPECT_TRUE(main->Action(MainCommand::Files)->isEnabled());
        EXPECT_TRUE(main->Action(MainCommand::Files, CommandPlace::Toolbar)->isEnabled());
        main->Action(MainCommand::Files, CommandPlace::Toolbar)->trigger();
        guitest::WaitFor([&] { return main->FileWindow() != nullptr; });
        HFileWindow* files = main->FileWindow();
        if (files) guitest::WaitFor([&] { return files->List()->CountItems() == 9; }, 10000);
        return files;
    }
    void TearDown() override
    {
        m_app.reset();
        FileWindowsFixture::TearDown();
    }

    // Drags a payload over the list to a point and drops it there, as a desktop drag does.
    static void DropAt(HFileWindow& w, QMimeData& mime, QPoint at, Qt::DropAction action)
    {
        QWidget* viewport = w.List()->viewport();
        QDragEnterEvent enter(at, action, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, action, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(at), action, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        guitest::Settle(20);
    }

    // The next connection to the transfer port: its first 8 bytes as "HTXF ref n".
    std::string TransferRequest()
    {
        auto accepted = std::async(std::launch::async, [this]() -> std::string {
            auto peer = served.server.AcceptTransfer(std::chrono::seconds(10));
            if (!peer) return "no connection";
            uint8_t head[8];
            size_t got = 0;
            while (got < sizeof head && peer->WaitForData(std::chrono::seconds(5))) {
                const ssize_t n = peer->Receive(head + got, sizeof head - got);
                if (n <= 0) break;
                got += size_t(n);
            }
            if (got < sizeof head) return "short request";
            const uint32_t ref = uint32_t(head[4]) << 24 | uint32_t(head[5]) << 16 |
                                 uint32_t(head[6]) << 8 | head[7];
            return std::string(reinterpret_cast<char*>(head), 4) + " ref " + std::to_string(ref);
        });
        guitest::WaitFor(
            [&] { return accepted.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
            15000);
        return accepted.get();
    }

    bool Logged(const std::string& line)
    {
        return guitest::WaitFor([&] { return !served.tree.WaitForLog(line, {}).empty(); });
    }

    ServedTree served;
    std::unique_ptr<HApp> m_app;
};

}  // namespace

TEST_F(FileBrowserEndToEnd, TreeWindowBrowsesDownloadsUploadsMovesDeletesAndMakesFolders)
{
    HFileWindow* w = Open(false);
    ASSERT_TRUE(w);
    w->resize(800, 900);  // every row in view: a drag near an edge would scroll the list
    EXPECT_FALSE(qobject_cast<HSingleFileWindow*>(w));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Files"));
    EXPECT_FALSE(w->Caption()->IsBusy());

    // Expand Uploads, then double-click a file in it: the download reaches the transfer list
    // without a question, as nothing of that name is here yet.
    HFileItem* uploads = Top(*w, "Uploads");
    ASSERT_TRUE(uploads);
    w->List()->ToggleExpanded(uploads);
    ASSERT_TRUE(guitest::WaitFor([&] { return uploads->ChildCount() == 2; }));
    HFileItem* notes = Under(uploads, "notes.txt");
    ASSERT_TRUE(notes);
    const QPoint at = PointOf(*w, notes);
    // A double click is a click and a second press within the double-click time.
    QTest::mouseClick(w->List()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(w->List()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(Logged("download Uploads\\notes.txt offset 0"));
    EXPECT_FALSE(w->Question());
    EXPECT_TRUE(guitest::WaitFor([&] { return m_app->TaskWindow()->CountFileTrans() == 1; }));
    EXPECT_EQ(TransferRequest(), "HTXF ref 1000") << "the transfer list started the download";

    // A desktop file dropped onto Uploads goes up into it; once its last byte is in (told here
    // as the transfer list tells it), Uploads shows it, selected.
    const auto local = m_dir / "local.txt";
    std::ofstream(local) << "hello";
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(local.string()))});
    DropAt(*w, files, PointOf(*w, uploads), Qt::CopyAction);
    EXPECT_TRUE(Logged("upload Uploads\\local.txt resume 0"));
    EXPECT_EQ(TransferRequest(), "HTXF ref 1001") << "and the upload";
    ASSERT_TRUE(served.tree.Add("Uploads", {"local.txt", "TEXT", "ttxt", 5, 0, {}}));
    kit::Message finished(HTaskWindow::kUploadFinished);
    finished.AddString("remotepath", "Uploads\\local.txt");
    m_app->Messenger().SendMessage(finished);
    auto selectedName = [&] {
        HFileItem* s = w->List()->SelectedItem();
        return s ? s->DecodedName() : std::string();
    };
    ASSERT_TRUE(guitest::WaitFor([&] { return selectedName() == "local.txt"; })) << [&] {
        std::string all;
        for (const std::string& l : served.tree.Log()) all += l + "\n";
        HFileItem* u = Top(*w, "Uploads");
        all += "children " + std::to_string(u ? u->ChildCount() : -1) + " sel " + selectedName();
        return all;
    }();
    uploads = Top(*w, "Uploads");
    EXPECT_EQ(w->List()->SelectedItem()->Parent(), uploads);
    EXPECT_EQ(uploads->ChildCount(), 3);

    // Make folder through the dialog, inside the selected folder: it appears, selected.
    w->List()->SelectItem(uploads);
    w->MessageReceived(kit::Message(kMakeFolder));
    HDialog* dialog = w->findChild<HDialog*>();
    ASSERT_TRUE(dialog);
    dialog->TextField()->setText(QStringLiteral("New"));
    dialog->Button()->click();
    EXPECT_TRUE(Logged("mkdir Uploads\\New"));
    ASSERT_TRUE(guitest::WaitFor([&] { return selectedName() == "New"; }));
    EXPECT_EQ(Top(*w, "Uploads")->ChildCount(), 4);
    // Into a closed folder: it opens to show the new one.
    w->List()->SelectItem(Top(*w, "Software"));
    w->MessageReceived(kit::Message(kMakeFolder));
    dialog = w->findChild<HDialog*>();
    ASSERT_TRUE(dialog);
    dialog->TextField()->setText(QStringLiteral("Album"));
    dialog->Button()->click();
    ASSERT_TRUE(guitest::WaitFor([&] { return selectedName() == "Album"; }));
    EXPECT_TRUE(w->List()->IsExpanded(Top(*w, "Software")));
    w->List()->ToggleExpanded(Top(*w, "Software"));

    // A row dragged onto a folder row moves there once the question is answered: it leaves
    // the top level.
    HFileItem* readMe = Top(*w, "Read Me.txt");
    ASSERT_TRUE(readMe);
    QMimeData row;
    row.setData(QString::fromLatin1(HUserList::kMessageMimeType),
                QByteArray::fromStdString(w->List()->DragMessage(*readMe).Flatten()));
    DropAt(*w, row, PointOf(*w, Top(*w, "Pictures")), Qt::MoveAction);
    ASSERT_TRUE(Answer(*w, QStringLiteral("OK")));
    EXPECT_TRUE(Logged("move Read Me.txt from  to Pictures"));
    EXPECT_TRUE(guitest::WaitFor([&] { return !Top(*w, "Read Me.txt"); }));

    // Delete with its question: the row goes by itself, and the open folder stays open.
    w->List()->SelectItem(Top(*w, "server.hbm"));
    QTest::keyClick(w->List(), Qt::Key_Delete);
    ASSERT_TRUE(Answer(*w, QStringLiteral("Delete")));
    EXPECT_TRUE(Logged("delete server.hbm"));
    EXPECT_TRUE(guitest::WaitFor([&] { return !Top(*w, "server.hbm"); }));
    EXPECT_EQ(w->List()->CountItems() - Top(*w, "Uploads")->ChildCount(), 7)
        << "Read Me.txt moved away and server.hbm deleted";
    EXPECT_TRUE(guitest::WaitFor([&] {
        HFileItem* u = Top(*w, "Uploads");
        return u && w->List()->IsExpanded(u) && u->ChildCount() == 4;
    }));

    // A folder the server will not list: the indicator stops and the reason shows.
    HFileItem* dropBox = Top(*w, FakeFileTree::kRefusedFolder);
    ASSERT_TRUE(dropBox);
    w->List()->ToggleExpanded(dropBox);
    EXPECT_TRUE(guitest::WaitFor(
        [&] { return w->Caption()->Label() == QString::fromLatin1(FakeFileTree::kRefusedText); }));
    EXPECT_FALSE(w->Caption()->IsBusy());

    // A new connection closes the file window.
    m_app->MainWindow()->MessageReceived(kit::Message(appmsg::kCloseWindows));
    EXPECT_TRUE(guitest::WaitFor([&] { return m_app->MainWindow()->FileWindow() == nullptr; }));
}

TEST_F(FileBrowserEndToEnd, OneFolderWindowOpensFoldersAndGoesBack)
{
    HFileWindow* w = Open(true);
    ASSERT_TRUE(w);
    auto* single = qobject_cast<HSingleFileWindow*>(w);
    ASSERT_TRUE(single);
    w->List()->SelectItem(Top(*w, "Uploads"));
    QTest::keyClick(w->List(), Qt::Key_Return);
    ASSERT_TRUE(guitest::WaitFor([&] { return Top(*w, "Music") != nullptr; }));
    EXPECT_EQ(single->CurrentPath(), "Uploads\\");
    w->List()->SelectItem(Top(*w, "Music"));
    w->MessageReceived(kit::Message(kDownload));
    ASSERT_TRUE(guitest::WaitFor([&] { return Top(*w, "song.mp3") != nullptr; }));
    EXPECT_EQ(single->CurrentPath(), "Uploads\\Music\\");
    w->Button(filemsg::kParentFolder)->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return Top(*w, "notes.txt") != nullptr; }));
    EXPECT_EQ(single->CurrentPath(), "Uploads\\");

    // In the folder shown, a new folder appears selected and a deleted row goes; Backspace
    // goes up a level.
    w->MessageReceived(kit::Message(kMakeFolder));
    HDialog* dialog = w->findChild<HDialog*>();
    ASSERT_TRUE(dialog);
    dialog->TextField()->setText(QStringLiteral("Fresh"));
    dialog->Button()->click();
    ASSERT_TRUE(guitest::WaitFor([&] {
        HFileItem* s = w->List()->SelectedItem();
        return s && s->DecodedName() == "Fresh";
    }));
    w->List()->SelectItem(Top(*w, "notes.txt"));
    w->MessageReceived(kit::Message(kDelete));
    ASSERT_TRUE(Answer(*w, QStringLiteral("Delete")));
    EXPECT_TRUE(guitest::WaitFor([&] { return !Top(*w, "notes.txt"); }));
    EXPECT_TRUE(Top(*w, "Fresh"));
    w->List()->setFocus();
    QTest::keyClick(w->List(), Qt::Key_Backspace);
    ASSERT_TRUE(guitest::WaitFor([&] { return Top(*w, "Uploads") != nullptr; }));
    EXPECT_EQ(single->CurrentPath(), "");

    // "Show Files" again brings the same window forward.
    m_app->MainWindow()->Action(MainCommand::Files, CommandPlace::Toolbar)->trigger();
    guitest::Settle(50);
    EXPECT_EQ(m_app->MainWindow()->FileWindow(), w);
}

TEST_F(FileBrowserEndToEnd, TheOldStyleSwitchAppliesToTheNextFileWindow)
{
    HFileWindow* tree = Open(false);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(qobject_cast<HSingleFileWindow*>(tree), nullptr);
    // As the preferences' Apply leaves it, without a restart.
    m_app->Prefs().SetData("single_window", true);
    HWindow* main = m_app->MainWindow();
    main->Action(MainCommand::Files, CommandPlace::Toolbar)->trigger();
    guitest::Settle(50);
    EXPECT_EQ(main->FileWindow(), tree) << "the open window keeps its form";
    tree->close();
    ASSERT_TRUE(guitest::WaitFor([&] { return main->FileWindow() == nullptr; }));
    main->Action(MainCommand::Files, CommandPlace::Toolbar)->trigger();
    ASSERT_TRUE(guitest::WaitFor([&] { return main->FileWindow() != nullptr; }));
    EXPECT_NE(qobject_cast<HSingleFileWindow*>(main->FileWindow()), nullptr);
}
