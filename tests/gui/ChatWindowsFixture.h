#pragma once

// A real application over temporary folders for the message and private chat window tests:
// what reaches the application is seen through its observer, and what the windows post
// straight to the engine goes to a stand-in engine messenger of the test's own.

#include "app/HApp.h"
#include "chat/ChatContext.h"
#include "chat/HMsgChatWindow.h"
#include "chat/HMsgWindow.h"
#include "chat/HPrvChatWindow.h"
#include "chat/HSendMsgWindow.h"
#include "chat/InvitationWindow.h"
#include "files/HDialog.h"
#include "kit/Message.h"
#include "store/HPrefs.h"
#include "widgets/MessageBridge.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class ChatWindowsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("kob-chatwin-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "data");
        m_app = std::make_unique<HApp>(
            HApp::Options{m_dir / "config", m_dir / "Bookmarks", m_dir / "data", {}});
        m_app->SetObserver([this](const kit::Message& m) { m_toApp.push_back(m); });
        // Fixed colours, whatever the desktop's palette makes the defaults.
        m_app->Prefs().SetData("font_color", kit::Color{0, 255, 0, 255});
        m_app->Prefs().SetData("nick_color", kit::Color{255, 0, 0, 255});
        m_engine = std::make_unique<MessageBridge>(
            [this](const kit::Message& m) { m_toEngine.push_back(m); });
    }
    void TearDown() override
    {
        // Windows that the test left open (or that the windows opened) go before the app.
        std::vector<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (IsChatWindow(w)) left.emplace_back(w);
        for (QPointer<QWidget>& w : left) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_engine.reset();
        m_app.reset();
        std::filesystem::remove_all(m_dir);
    }

    static bool IsChatWindow(QWidget* w)
    {
        return qobject_cast<HMsgWindow*>(w) || qobject_cast<HSendMsgWindow*>(w) ||
               qobject_cast<HMsgChatWindow*>(w) || qobject_cast<HPrvChatWindow*>(w) ||
               qobject_cast<InvitationWindow*>(w) || qobject_cast<HDialog*>(w);
    }

    ChatContext Context()
    {
        HApp* app = m_app.get();
        return ChatContext{app->Prefs(),
                           app->Messenger(),
                           m_engine->Messenger(),
                           [app](int n) { return app->GetIcon(n); },
                           false,
                           [this] { return m_access; }};
    }
    HPrefs& Prefs() { return m_app->Prefs(); }

    // Lets posted messages arrive and closed windows go.
    void Settle(int ms = 30)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 10);
        // A busy machine may give the loop no time at all: deliver what was posted anyway.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static int Count(const std::vector<kit::Message>& seen, uint32_t what)
    {
        int n = 0;
        for (const auto& m : seen) n += m.what == what;
        return n;
    }
    // The last message of that code, or an empty one (code 0).
    static kit::Message Last(const std::vector<kit::Message>& seen, uint32_t what)
    {
        for (auto it = seen.rbegin(); it != seen.rend(); ++it)
            if (it->what == what) return *it;
        return kit::Message();
    }
    template <typename W>
    static std::vector<W*> OpenWindows()
    {
        std::vector<W*> found;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* typed = qobject_cast<W*>(w); typed && typed->isVisible())
                found.push_back(typed);
        return found;
    }
    // The colour of the character at a position of a text view (LF counts as one).
    static QColor ColourAt(const QTextEdit* view, int position)
    {
        QTextCursor c(view->document());
        c.setPosition(position + 1);
        return c.charFormat().foreground().color();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<HApp> m_app;
    std::unique_ptr<MessageBridge> m_engine;
    std::vector<kit::Message> m_toApp;
    std::vector<kit::Message> m_toEngine;
    std::optional<AccessBits> m_access;  // what the windows take the server to allow
};

// The colours the fixture sets.
inline const QColor kNickColour(255, 0, 0);
inline const QColor kTextColour(0, 255, 0);
constexpr int32_t kMacRoman = 11;  // "encoding" value; 0x8E is é
