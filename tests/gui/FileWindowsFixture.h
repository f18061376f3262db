#pragma once

// The file windows over temporary settings, with recorders standing in for the application,
// the engine and the main window, and helpers to answer the windows' questions.

#include "MessageRecorder.h"
#include "TypedMessages.h"
#include "engine/FileMessages.h"
#include "engine/HLMessages.h"
#include "files/FileContext.h"
#include "files/FileMessages.h"
#include "files/HDialog.h"
#include "files/HFileCaption.h"
#include "files/HFileItem.h"
#include "files/HFileList.h"
#include "files/HFileListModel.h"
#include "files/HFileWindow.h"
#include "files/HSingleFileWindow.h"
#include "kit/Message.h"
#include "store/HPrefs.h"

#include "GuiWait.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class FileWindowsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("kob-filewin-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "Downloads");
        HPrefs::Environment env;
        env.downloadPath = (m_dir / "Downloads").string();
        m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", env, m_dir / "config");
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

    FileContext Context(std::optional<AccessBits> access = std::nullopt)
    {
        return FileContext{*m_prefs, app->Messenger(), engine->Messenger(), owner->Messenger(),
                           [access] { return access; }};
    }

    // A listing as the engine delivers it: "type:name:size" per entry, each name's text its
    // bytes.
    static kit::Message Listing(int32_t index, const std::vector<std::string>& entries,
                                uint32_t modified = 0)
    {
        hl::FileList list{index, {}, modified != 0};
        for (const std::string& e : entries) {
            const size_t a = e.find(':'), b = e.rfind(':');
            const std::string name = e.substr(a + 1, b - a - 1);
            list.entries.push_back(hl::FileEntry{hl::WireName{name, name}, e.substr(0, a), "KOBA",
                                                 uint32_t(std::stoul(e.substr(b + 1))), modified});
        }
        return kit::Message::Of(H_FILE_LIST_RECEIVED, std::move(list));
    }
    // The path a command names, as the window keeps paths (levels joined by backslashes).
    static std::string Joined(const hl::WirePath& path)
    {
        std::string joined;
        for (const hl::WireName& level : path) {
            if (!joined.empty()) joined += '\\';
            joined += level.FromServer() ? level.wire : level.text;
        }
        return joined;
    }

    // The top-level row shown as name, or null.
    static HFileItem* Top(HFileWindow& w, const std::string& name)
    {
        const HFileItem* root = w.List()->Model()->Root();
        for (int i = 0; i < root->ChildCount(); ++i)
            if (root->ChildAt(i)->DecodedName() == name) return root->ChildAt(i);
        return nullptr;
    }
    static HFileItem* Under(HFileItem* parent, const std::string& name)
    {
        for (int i = 0; parent && i < parent->ChildCount(); ++i)
            if (parent->ChildAt(i)->DecodedName() == name) return parent->ChildAt(i);
        return nullptr;
    }

    // Answers the open question with the button of that text; false without a question.
    static bool Answer(HFileWindow& w, const QString& button)
    {
        if (!guitest::WaitFor([&w] { return w.Question() != nullptr; }, 2000)) return false;
        QMessageBox* box = w.Question();
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == button) {
                b->click();
                guitest::Settle(10);
                return true;
            }
        }
        return false;
    }

    // Runs the event loop until the recorder holds n messages of this code in all (what the
    // windows post travels through the event loop).
    static bool Arrived(kobtest::MessageRecorder& r, uint32_t what, size_t n = 1)
    {
        return guitest::WaitFor([&] { return r.Count(what) >= n; }, 5000);
    }
    // The next message of this code, once it has arrived.
    static std::optional<kit::Message> Take(kobtest::MessageRecorder& r, uint32_t what)
    {
        guitest::WaitFor([&] { return r.Count(what) > 0; }, 5000);
        for (int i = 0; i < 250; ++i) {
            if (auto m = r.Next(what, std::chrono::milliseconds(0))) return m;
            guitest::Settle(20);
        }
        return std::nullopt;
    }

    // The point in the list's viewport at the middle of a row, scrolled into view.
    static QPoint PointOf(HFileWindow& w, const HFileItem* item)
    {
        const QModelIndex index = w.List()->Model()->IndexOf(item);
        w.List()->scrollTo(index);
        return w.List()->visualRect(index).center();
    }

    std::filesystem::path m_dir;
    std::unique_ptr<HPrefs> m_prefs;
    std::shared_ptr<kobtest::MessageRecorder> app = kobtest::MessageRecorder::Create();
    std::shared_ptr<kobtest::MessageRecorder> engine = kobtest::MessageRecorder::Create();
    std::shared_ptr<kobtest::MessageRecorder> owner = kobtest::MessageRecorder::Create();
};
