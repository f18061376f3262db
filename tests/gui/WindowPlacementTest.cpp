// Where the real windows open: a first window at a size that shows its content, a step from
// the window the user works in and wholly on the screen; a frame the user chose kept (and
// brought back onto the screen); a second conversation or room beside the first, not over it.
#include "ChatWindowsFixture.h"
#include "app/HApp.h"
#include "app/HWindow.h"
#include "files/FileContext.h"
#include "files/HFileWindow.h"
#include "news/HNews15Window.h"
#include "news/HNewsWindow.h"
#include "store/HPrefs.h"
#include "transferui/HTaskWindow.h"
#include "widgets/WindowPlacement.h"

#include <QScreen>

namespace {

class WindowPlacementTest : public ChatWindowsFixture {
protected:
    void SetUp() override
    {
        ChatWindowsFixture::SetUp();
        m_main = m_app->MainWindow();
        m_main->setGeometry(10, 10, 400, 300);
        m_main->show();
        m_main->activateWindow();
        QApplication::setActiveWindow(m_main);
    }
    void TearDown() override
    {
        for (QPointer<QWidget>& w : m_opened) delete w.data();
        ChatWindowsFixture::TearDown();
    }
    template <typename W>
    W* Keep(W* window)
    {
        m_opened.emplace_back(window);
        window->show();
        return window;
    }
    FileContext Files()
    {
        return FileContext{
            Prefs(), m_app->Messenger(), m_engine->Messenger(), m_main->Messenger(), {}};
    }
    static QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static bool WhollyOnScreen(const QWidget& w) { return Screen().contains(w.geometry()); }

    HWindow* m_main = nullptr;
    std::vector<QPointer<QWidget>> m_opened;
};

}  // namespace

TEST_F(WindowPlacementTest, FirstWindowsShowTheirContentFromTheMainWindowWhollyOnTheScreen)
{
    auto* files = Keep(new HFileWindow(Files(), QStringLiteral("Files"), false));
    EXPECT_GE(files->width(), 700);
    EXPECT_GE(files->height(), 450);
    EXPECT_TRUE(WhollyOnScreen(*files)) << "the stored default frame is not a chosen one";
    EXPECT_NE(files->pos(), QPoint(100, 100));

    // Larger than this screen: as large as it holds, and all of it on it.
    for (QWidget* news : {static_cast<QWidget*>(
                              Keep(new HNews15Window(m_app->MakeNewsContext(m_main->Messenger())))),
                          static_cast<QWidget*>(Keep(
                              new HNewsWindow(m_app->MakeNewsContext(m_main->Messenger()))))}) {
        EXPECT_TRUE(WhollyOnScreen(*news));
        EXPECT_GE(news->width(), std::min(900, Screen().width() - 20));
        EXPECT_GE(news->height(), std::min(600, Screen().height() - 60));
    }

    // The task list is wide enough for a name and its bar.
    EXPECT_GE(m_app->TaskWindow()->width(), 400);
    EXPECT_TRUE(WhollyOnScreen(*m_app->TaskWindow()));
}

TEST_F(WindowPlacementTest, AChosenFrameIsKeptAndOneOffTheScreenComesBackOntoIt)
{
    const struct {
        kit::Rect stored;
        bool keptAsIs;
    } cases[] = {{{60, 70, 760, 540}, true},
                 {{100, 500, 900, 1000}, false},  // hangs off the bottom
                 {{-400, 40, 300, 500}, false}};  // and off the left
    for (const auto& c : cases) {
        Prefs().SetData("file_rect", c.stored);
        auto* files = Keep(new HFileWindow(Files(), QStringLiteral("Files"), false));
        EXPECT_TRUE(WhollyOnScreen(*files)) << c.stored.top;
        if (c.keptAsIs) {
            EXPECT_EQ(files->geometry(), QRect(60, 70, 700, 470));
        }
        files->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(WindowPlacementTest, ASecondConversationOrRoomStepsAsideInsteadOfCoveringTheFirst)
{
    auto* first = Keep(new HMsgChatWindow(Context(), QStringLiteral("bob"), 5, 128));
    auto* second = Keep(new HMsgChatWindow(Context(), QStringLiteral("carol"), 6, 128));
    EXPECT_GE((second->pos() - first->pos()).manhattanLength(), 16);
    EXPECT_TRUE(WhollyOnScreen(*second));

    auto* room = Keep(new HPrvChatWindow(Context(), 1));
    auto* other = Keep(new HPrvChatWindow(Context(), 2));
    EXPECT_GE((other->pos() - room->pos()).manhattanLength(), 16);
    EXPECT_TRUE(WhollyOnScreen(*room));
    EXPECT_TRUE(WhollyOnScreen(*other));
}

TEST_F(WindowPlacementTest, TheTaskWindowOpensBesideTheMainWindowOrCascadedNeverOverItsCorner)
{
    const QRect s = Screen();
    HTaskWindow* tasks = m_app->TaskWindow();
    const QSize size = tasks->size();
    const struct {
        const char* where;
        QRect main;
        bool beside;  // false: no side has room, so a step from the main window's top left
    } cases[] = {
        {"room on the right", QRect(s.left(), s.top() + 40, s.width() / 3, s.height() / 2), true},
        {"room on the left",
         QRect(s.right() - s.width() / 3, s.top() + 40, s.width() / 3, s.height() / 2), true},
        {"room below", QRect(s.left() + 20, s.top() + 40, s.width() - 40, s.height() / 4), true},
        {"centred, large",
         QRect(s.left() + s.width() / 8, s.top() + s.height() / 8, s.width() * 3 / 4,
               s.height() * 3 / 4),
         false},
    };
    for (const auto& c : cases) {
        m_main->setGeometry(c.main);
        tasks->setGeometry(QRect(c.main.topRight() - QPoint(size.width() / 2, 0), size));
        WindowPlacement::PlaceBeside(*tasks, *m_main);
        EXPECT_TRUE(WhollyOnScreen(*tasks)) << c.where;
        if (c.beside) {
            EXPECT_FALSE(tasks->frameGeometry().intersects(m_main->frameGeometry())) << c.where;
        } else {
            EXPECT_EQ(tasks->pos(), m_main->pos() + QPoint(32, 32)) << c.where;
        }
    }
}
