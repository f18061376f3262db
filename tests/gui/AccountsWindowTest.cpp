// The accounts window and the broadcast dialog fed as the engine feeds them: what they show,
// the requests they post (a password only when one was typed, the rights the boxes say, a
// delete only after its confirmation), the server's refusal or silence under the editor, and
// commands that follow the user's access bits.

#include "GuiWait.h"
#include "MessageRecorder.h"
#include "TypedMessages.h"

#include "accounts/HAccountEditor.h"
#include "accounts/HAccountsWindow.h"
#include "accounts/HBroadcastWindow.h"
#include "engine/AccountMessages.h"
#include "engine/HLMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr uint64_t kGuest = 0x2060180000000000u;  // download, read and send chat, messages, news

// The typed body a posted request carries (an empty one when it carries another).
template <class T>
T Body(const kit::Message& message)
{
    const T* body = message.Body<T>();
    EXPECT_TRUE(body) << "the request carries no body of its type";
    return body ? *body : T{};
}

class AccountsWindowTest : public ::testing::Test {
protected:
    void SetUp() override { Open(); }

    void Open()
    {
        window.reset(
            new HAccountsWindow(AccountsContext{engine->Messenger(), [this] { return access; }}));
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->show();
    }

    // The next request the window posted, of this kind.
    kit::Message Posted(uint32_t what)
    {
        auto m = engine->Next(what, std::chrono::milliseconds(1000));
        EXPECT_TRUE(m) << "nothing posted";
        return m ? *m : kit::Message();
    }

    void Answer(const kit::Message& request, bool error = false, const std::string& text = {})
    {
        window->MessageReceived(
            testing_support::Done(request.ticket, error ? text : std::string()));
    }

    void ListTwo()
    {
        hl::AccountList accounts;
        for (const auto& [login, name] : {std::pair{"admin", "Administrator"}, {"guest", "guest"}})
            accounts.accounts.push_back({login, name, kGuest, true});
        const kit::Message list = kit::Message::Of(MSG_ACCOUNT_LIST_RECEIVED, accounts);
        const bool first = window->List()->count() == 0;
        window->MessageReceived(list);
        if (first) {
            // The first list opens with its first account selected and read.
            EXPECT_EQ(window->List()->currentRow(), 0);
            EXPECT_TRUE(window->List()->currentItem()->isSelected());
            EXPECT_EQ(Body<hl::AccountGet>(Posted(MSG_ACCOUNT_GET)).login, "admin");
        }
    }

    // Selects the row and answers its read with the guest's record.
    void SelectGuest()
    {
        window->List()->setCurrentRow(1);
        const kit::Message read = Posted(MSG_ACCOUNT_GET);
        EXPECT_EQ(Body<hl::AccountGet>(read).login, "guest");
        // kGuest | 1: a bit no box shows
        window->MessageReceived(kit::Message::Of(
            MSG_ACCOUNT_RECEIVED, hl::AccountRead{{"guest", "Guest", kGuest | 1, false}}));
        Answer(read);
    }

    QCheckBox* Box(AccessBits::Bit bit) { return window->Editor()->RightBox(bit); }
    QLineEdit* Field(const char* name)
    {
        return window->Editor()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }

    std::shared_ptr<kobtest::MessageRecorder> engine = kobtest::MessageRecorder::Create();
    std::optional<AccessBits> access;
    std::unique_ptr<HAccountsWindow> window;
};

TEST_F(AccountsWindowTest, AnAccountIsListedReadEditedAndSaved)
{
    Posted(MSG_ACCOUNT_LIST);
    ListTwo();
    ASSERT_EQ(window->List()->count(), 2);
    EXPECT_EQ(window->List()->item(0)->text(), QStringLiteral("admin  —  Administrator"));
    EXPECT_EQ(window->List()->item(1)->text(), QStringLiteral("guest"));
    SelectGuest();
    EXPECT_EQ(Field("login")->text(), QStringLiteral("guest"));
    EXPECT_TRUE(Field("login")->isReadOnly());
    EXPECT_EQ(Field("name")->text(), QStringLiteral("Guest"));
    EXPECT_TRUE(Field("password")->text().isEmpty()) << "the old password is never shown";
    EXPECT_TRUE(Box(AccessBits::DownloadFile)->isChecked());
    EXPECT_EQ(Box(AccessBits::DownloadFile)->text(), QStringLiteral("Download files"));
    EXPECT_FALSE(Box(AccessBits::UploadFile)->isChecked());

    Box(AccessBits::UploadFile)->setChecked(true);
    Box(AccessBits::SendChat)->setChecked(false);
    window->Button("save")->click();
    kit::Message save = Posted(MSG_ACCOUNT_SET);
    EXPECT_EQ(Body<hl::AccountSet>(save).login, "guest");
    EXPECT_EQ(Body<hl::AccountSet>(save).name, "Guest");
    EXPECT_EQ(Body<hl::AccountSet>(save).access, AccessBits(kGuest | 1)
                                                     .With(AccessBits::UploadFile, true)
                                                     .With(AccessBits::SendChat, false)
                                                     .Word());
    EXPECT_FALSE(Body<hl::AccountSet>(save).password)
        << "an empty field leaves the password as it is";
    Answer(save);
    EXPECT_EQ(window->Status()->text(), QStringLiteral("Saved guest."));
    Posted(MSG_ACCOUNT_LIST);

    Field("password")->setText(QStringLiteral("n3w"));
    window->Button("save")->click();
    save = Posted(MSG_ACCOUNT_SET);
    EXPECT_EQ(Body<hl::AccountSet>(save).password, std::optional<std::string>("n3w"));
}

TEST_F(AccountsWindowTest, TheServersRefusalOrSilenceIsShown)
{
    const kit::Message list = Posted(MSG_ACCOUNT_LIST);
    Answer(list, true, "the server does not answer this request");
    EXPECT_EQ(window->Status()->text(),
              QStringLiteral("Listing the accounts: the server does not answer this request."));
    window->Button("reload")->click();
    Posted(MSG_ACCOUNT_LIST);
    ListTwo();
    SelectGuest();
    window->Button("save")->click();
    Answer(Posted(MSG_ACCOUNT_SET), true, "You are not allowed to modify accounts.");
    EXPECT_EQ(window->Status()->text(),
              QStringLiteral("Saving guest: You are not allowed to modify accounts."));
    // Another window's ticket is not this window's business.
    const kit::Message other = testing_support::Done(5, "elsewhere");
    window->MessageReceived(other);
    EXPECT_FALSE(window->Status()->text().contains(QStringLiteral("elsewhere")));
}

TEST_F(AccountsWindowTest, ANewAccountIsTypedAndCreated)
{
    Posted(MSG_ACCOUNT_LIST);
    ListTwo();
    window->Button("new")->click();
    EXPECT_FALSE(Field("login")->isReadOnly());
    EXPECT_FALSE(window->Button("save")->isEnabled()) << "no login yet";
    EXPECT_FALSE(window->Button("delete")->isEnabled());
    QTest::keyClicks(Field("login"), QStringLiteral("bob"));
    Field("name")->setText(QStringLiteral("Bob"));
    Field("password")->setText(QStringLiteral("pw"));
    Box(AccessBits::ReadChat)->setChecked(true);
    ASSERT_TRUE(window->Button("save")->isEnabled());
    window->Button("save")->click();
    const kit::Message create = Posted(MSG_ACCOUNT_NEW);
    EXPECT_EQ(Body<hl::AccountNew>(create).login, "bob");
    EXPECT_EQ(Body<hl::AccountNew>(create).name, "Bob");
    EXPECT_EQ(Body<hl::AccountNew>(create).password, "pw");
    EXPECT_EQ(Body<hl::AccountNew>(create).access,
              AccessBits().With(AccessBits::ReadChat, true).Word());
    Answer(create);
    EXPECT_EQ(window->Status()->text(), QStringLiteral("Created bob."));
    Posted(MSG_ACCOUNT_LIST);
    // The new account comes selected and is read back.
    window->MessageReceived(
        kit::Message::Of(MSG_ACCOUNT_LIST_RECEIVED,
                         hl::AccountList{{{"admin", "", 0, false}, {"bob", "", 0, false}}}));
    EXPECT_EQ(window->List()->currentRow(), 1);
    EXPECT_EQ(Body<hl::AccountGet>(Posted(MSG_ACCOUNT_GET)).login, "bob");
}

TEST_F(AccountsWindowTest, DeletingAsksFirst)
{
    Posted(MSG_ACCOUNT_LIST);
    ListTwo();
    SelectGuest();
    for (const bool confirm : {false, true}) {
        window->Button("delete")->click();
        auto* box = window->findChild<QMessageBox*>(QStringLiteral("confirmdelete"));
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->text().contains(QStringLiteral("\"guest\"")));
        QAbstractButton* choice = box->button(QMessageBox::Cancel);
        if (confirm) {
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QStringLiteral("Delete")) choice = b;
        }
        choice->click();
        guitest::Settle();
        EXPECT_EQ(engine->Count(MSG_ACCOUNT_DELETE), confirm ? 1u : 0u);
    }
    const kit::Message del = Posted(MSG_ACCOUNT_DELETE);
    EXPECT_EQ(Body<hl::AccountDelete>(del).login, "guest");
    Answer(del);
    EXPECT_EQ(window->Status()->text(), QStringLiteral("Deleted guest."));
}

TEST_F(AccountsWindowTest, CommandsFollowTheAccessBits)
{
    // May read accounts, nothing else.
    access = AccessBits().With(AccessBits::OpenUser, true);
    Open();
    Posted(MSG_ACCOUNT_LIST);
    ListTwo();
    SelectGuest();
    for (const char* name : {"new", "delete", "save"}) {
        EXPECT_FALSE(window->Button(name)->isEnabled()) << name;
    }
    EXPECT_EQ(window->Button("new")->toolTip(),
              QStringLiteral("The server does not allow you to create accounts."));
    EXPECT_EQ(window->Button("save")->toolTip(),
              QStringLiteral("The server does not allow you to change accounts."));
    // May not even read them: nothing is asked, and the window says why.
    engine->Clear();
    access = AccessBits();
    Open();
    guitest::Settle();
    EXPECT_EQ(engine->Count(MSG_ACCOUNT_LIST), 0u);
    EXPECT_EQ(window->Status()->text(),
              QStringLiteral("The server does not allow you to read accounts."));
}

TEST(BroadcastWindowTest, SendsTheTypedTextAndShowsARefusal)
{
    auto engine = kobtest::MessageRecorder::Create();
    QPointer<HBroadcastWindow> dialog =
        new HBroadcastWindow(AccountsContext{engine->Messenger(), {}});
    dialog->show();
    EXPECT_FALSE(dialog->SendButton()->isEnabled());
    dialog->TextView()->setPlainText(QStringLiteral("Restart\nat noon"));
    ASSERT_TRUE(dialog->SendButton()->isEnabled());
    for (const bool refused : {true, false}) {
        dialog->SendButton()->click();
        auto sent = engine->Next(MSG_BROADCAST);
        ASSERT_TRUE(sent);
        EXPECT_EQ(Body<hl::Broadcast>(*sent).text, "Restart\nat noon");
        EXPECT_FALSE(dialog->SendButton()->isEnabled()) << "one broadcast at a time";
        const kit::Message done =
            testing_support::Done(sent->ticket, refused ? "You are not allowed to broadcast." : "");
        dialog->MessageReceived(done);
        if (refused) {
            EXPECT_EQ(dialog->Status()->text(),
                      QStringLiteral("Broadcasting: You are not allowed to broadcast."));
            EXPECT_TRUE(dialog->isVisible());
        }
    }
    EXPECT_TRUE(guitest::WaitFor([&] { return !dialog; })) << "taken: the dialog closes";
}

}  // namespace
