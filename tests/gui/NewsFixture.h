#pragma once

// The news windows over a settings store of their own, with recorders where the application,
// the engine and the main window would be: what the windows post is seen at once.

#include "MessageRecorder.h"
#include "engine/HLMessages.h"
#include "engine/NewsMessages.h"
#include "files/HDialog.h"
#include "kit/Message.h"
#include "news/NewsContext.h"
#include "store/HPrefs.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace newstest {

// A news path of names as a server sent them ("Board/General"); "" is the root.
inline hl::NewsPath P(std::string_view path)
{
    hl::NewsPath levels;
    size_t start = 0;
    while (start < path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string level(path.substr(start, end - start));
        if (!level.empty()) levels.push_back(hl::WireName{level, level});
        start = end + 1;
    }
    return levels;
}

// The path a news request names, whichever request it is; "?" when it carries none.
inline hl::NewsPath PathOf(const kit::Message& m)
{
    if (const auto* b = m.Body<hl::NewsFolderRequest>()) return b->path;
    if (const auto* b = m.Body<hl::NewsCategoryRequest>()) return b->path;
    if (const auto* b = m.Body<hl::NewsArticleRequest>()) return b->category;
    if (const auto* b = m.Body<hl::NewsArticlePost>()) return b->category;
    if (const auto* b = m.Body<hl::NewsCreate>()) return b->in;
    if (const auto* b = m.Body<hl::NewsArticleDelete>()) return b->category;
    if (const auto* b = m.Body<hl::NewsCategoryDelete>()) return b->path;
    return P("?");
}

// The index a folder request gives back with its answer; -1 for another message.
inline int32_t IndexOf(const kit::Message& m)
{
    const auto* b = m.Body<hl::NewsFolderRequest>();
    return b ? b->index : -1;
}

// The article an article request or a deletion names; 0xFFFF for another message.
inline uint16_t ArticleIdOf(const kit::Message& m)
{
    if (const auto* b = m.Body<hl::NewsArticleRequest>()) return b->article;
    if (const auto* b = m.Body<hl::NewsArticleDelete>()) return b->article;
    return 0xFFFF;
}

}  // namespace newstest

class NewsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("kob-news-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", HPrefs::Environment{}, m_dir);
        m_prefs->LoadPrefs();
    }
    void TearDown() override
    {
        std::vector<QPointer<QWidget>> left;
        for (QWidget* w : QApplication::topLevelWidgets()) left.emplace_back(w);
        for (QPointer<QWidget>& w : left) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_prefs.reset();
        std::filesystem::remove_all(m_dir);
    }

    NewsContext Context()
    {
        return NewsContext{
            *m_prefs,
            app->Messenger(),
            engine->Messenger(),
            owner->Messenger(),
            [this](const char* key, kit::Rect* r) { return m_prefs->GetData(key, r); },
            [this](const char* key, const kit::Rect& r) { m_prefs->SetData(key, r); },
            [this](AccessBits::Bit right) { return !denied.count(right); }};
    }

    // The visible top-level widget of type T whose title is title, or null.
    template <class T>
    static T* Shown(const QString& title = {})
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* t = qobject_cast<T*>(w);
            if (t && t->isVisible() && (title.isEmpty() || t->windowTitle() == title)) return t;
        }
        return nullptr;
    }

    // The "Caution" question a window asked, or null.
    static QMessageBox* Caution()
    {
        for (QWidget* w : QApplication::allWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (box && box->isVisible() && box->windowTitle() == QStringLiteral("Caution"))
                return box;
        }
        return nullptr;
    }

    static void Settle() { guitest::Settle(30); }

    HPrefs& Prefs() { return *m_prefs; }

    std::shared_ptr<kobtest::MessageRecorder> app = kobtest::MessageRecorder::Create();
    std::shared_ptr<kobtest::MessageRecorder> engine = kobtest::MessageRecorder::Create();
    std::shared_ptr<kobtest::MessageRecorder> owner = kobtest::MessageRecorder::Create();
    std::set<AccessBits::Bit> denied;

private:
    std::filesystem::path m_dir;
    std::unique_ptr<HPrefs> m_prefs;
};

// Sets the process's time zone for the life of the object.
class ScopedZone {
public:
    explicit ScopedZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone()
    {
        if (m_old.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_old.c_str(), 1);
        tzset();
    }

private:
    std::string m_old;
};
