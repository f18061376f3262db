#include "MessageRecorder.h"
#include "chat/ChatMessages.h"
#include "chat/HAgreeWindow.h"
#include "chat/HInfoWindow.h"
#include "store/HPrefs.h"
#include "widgets/AboutBox.h"
#include "widgets/URLTextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

class InfoWindowsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-info-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_prefs = std::make_unique<HPrefs>(HPrefs::kFileName, "", HPrefs::Environment{}, m_dir);
    }
    void TearDown() override
    {
        for (QPointer<QWidget>& w : m_windows) delete w.data();
        fs::remove_all(m_dir);
    }
    template <typename W>
    W* Keep(W* window)
    {
        m_windows.emplace_back(window);
        return window;
    }

    fs::path m_dir;
    std::unique_ptr<HPrefs> m_prefs;
    std::vector<QPointer<QWidget>> m_windows;
};

TEST_F(InfoWindowsTest, AgreementShowsLineFeedsAndOneMoreInTheFixedFont)
{
    HAgreeWindow* w = Keep(HAgreeWindow::Agreement(*m_prefs, "Welcome\nRules: none\n\x8E"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agreement"));
    EXPECT_EQ(w->size(), QSize(350, 300));
    EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
    URLTextView* view = w->findChild<URLTextView*>(QStringLiteral("agreeview"));
    ASSERT_EQ(view, w->View());
    EXPECT_TRUE(view->isReadOnly());
    // The stray 0x8E is not valid UTF-8: it shows as the replacement character.
    EXPECT_EQ(view->toPlainText(), QStringLiteral("Welcome\nRules: none\n\uFFFD\n"));
    ASSERT_NE(QFontDatabase::systemFont(QFontDatabase::FixedFont),
              QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    EXPECT_EQ(view->font(), QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto* ok = w->findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_TRUE(ok->isDefault());
}

// The server's text in an 8-bit encoding is shown in the plain font, UTF-8 in the fixed one.
TEST_F(InfoWindowsTest, AdministratorMessageIsShownInThePlainFont)
{
    m_prefs->SetData("encoding", int32_t(11));  // MacRoman
    HAgreeWindow* w = Keep(HAgreeWindow::AdminMessage(*m_prefs, "Caf\xc3\xa9\nclosed"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Administrator message"));
    EXPECT_EQ(w->size(), QSize(300, 200));
    EXPECT_EQ(w->View()->toPlainText(), QString::fromUtf8("Caf\xc3\xa9\nclosed\n"));
    EXPECT_EQ(w->View()->font(), QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    w->InsertAgreeMessage("more");
    EXPECT_EQ(w->View()->toPlainText(), QString::fromUtf8("Caf\xc3\xa9\nclosed\nmore\n"));
}

TEST_F(InfoWindowsTest, EnterInTheAgreementClosesIt)
{
    QPointer<HAgreeWindow> w = HAgreeWindow::Agreement(*m_prefs, "text");
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

// A later server waits for the answer: the window asks for one and takes no other way out.
TEST_F(InfoWindowsTest, AgreementToAnswerSendsTheChosenAnswerAndCloses)
{
    struct Case {
        const char* button;
        uint32_t answer;
    };
    for (const Case& c : {Case{"agree", chatmsg::kAgree}, Case{"disagree", chatmsg::kDisagree}}) {
        SCOPED_TRACE(c.button);
        auto answers = kobtest::MessageRecorder::Create();
        QPointer<HAgreeWindow> w =
            HAgreeWindow::AgreementToAnswer(*m_prefs, "Rules\nhere", answers->Messenger());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Agreement"));
        EXPECT_EQ(w->View()->toPlainText(), QStringLiteral("Rules\nhere\n"));
        EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("ok")), nullptr);
        auto* agree = w->findChild<QPushButton*>(QStringLiteral("agree"));
        auto* disagree = w->findChild<QPushButton*>(QStringLiteral("disagree"));
        ASSERT_TRUE(agree && disagree);
        EXPECT_EQ(agree->text(), QStringLiteral("Agree"));
        EXPECT_EQ(disagree->text(), QStringLiteral("Disagree"));
        EXPECT_TRUE(agree->isDefault());
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));

        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(w->isVisible()) << "Escape left the server without an answer";
        EXPECT_TRUE(answers->All().empty());

        QTest::mouseClick(c.button == std::string("agree") ? agree : disagree, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull());
        EXPECT_EQ(answers->Codes(), std::vector<uint32_t>{c.answer});
    }
}

TEST_F(InfoWindowsTest, UserInfoShowsTheNickInItsTitleAndTheText)
{
    HInfoWindow* w = Keep(HInfoWindow::UserInfo("Ren\xc3\xa9", "Name: Ren\xc3\xa9\nIdle"));
    EXPECT_EQ(w->windowTitle(), QString::fromUtf8("User Info: Ren\xc3\xa9"));
    EXPECT_EQ(w->size(), QSize(300, 300));
    EXPECT_TRUE(w->isWindow());
    ASSERT_EQ(w->findChild<CTextView*>(QStringLiteral("infoview")), w->View());
    EXPECT_TRUE(w->View()->isReadOnly());
    EXPECT_EQ(w->View()->toPlainText(), QString::fromUtf8("Name: Ren\xc3\xa9\nIdle"));

    HInfoWindow* file = Keep(HInfoWindow::FileInfo(
        *m_prefs, "File name: a\nSize: 3\nCreated: Modified: Comment:\nhi\n"));
    EXPECT_EQ(file->windowTitle(), QStringLiteral("File information"));
    EXPECT_EQ(file->size(), QSize(300, 300));
    EXPECT_EQ(file->View()->toPlainText(),
              QStringLiteral("File name: a\nSize: 3\nCreated: Modified: Comment:\nhi\n"));
}

}  // namespace

namespace {

TEST(AboutBoxTest, SaysWhatTheProgramIsAndFitsItsText)
{
    QApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    QWidget parent;
    AboutBox* box = AboutBox::Open(&parent);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_EQ(box->windowTitle(), QStringLiteral("About Kobaltrine"));
    EXPECT_EQ(AboutBox::Open(&parent), box) << "one box at a time";

    QStringList shown;
    for (QLabel* label : box->findChildren<QLabel*>()) {
        shown << label->text();
        // Nothing cut off: each wrapped paragraph is as tall as its text needs.
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << label->text().toStdString();
        }
        EXPECT_TRUE(box->rect().contains(label->geometry())) << label->text().toStdString();
    }
    const QString all = shown.join(QLatin1Char('\n'));
    for (const QString& part :
         {QStringLiteral("Kobaltrine"), QStringLiteral("Version 1.2.3"), AboutBox::Description(),
          AboutBox::Licence(), AboutBox::Credits(), QString::fromLatin1(AboutBox::kHomePage)})
        EXPECT_TRUE(all.contains(part)) << part.toStdString();
    EXPECT_TRUE(AboutBox::Licence().contains(QStringLiteral("GNU General Public License")));
    EXPECT_TRUE(AboutBox::Credits().contains(QStringLiteral("icons")));
    EXPECT_TRUE(AboutBox::Credits().contains(QStringLiteral("sounds")));
    // No larger than its text: a fixed size, the layout's own.
    EXPECT_EQ(box->size(), box->sizeHint());
    box->close();
}

}  // namespace
