// The server's access bits on the commands of the user list and the private chat window, and
// what a user refuses shown beside the name.

#include "ChatWindowsFixture.h"

#include "chat/ChatMessages.h"
#include "chat/HPrvChatList.h"
#include "chat/HPrvChatWindow.h"
#include "engine/AccessBits.h"
#include "engine/HLMessages.h"
#include "engine/HLProtocol.h"
#include "engine/PrivateChatMessages.h"
#include "kit/FourCC.h"
#include "widgets/HUserItem.h"
#include "widgets/HUserList.h"
#include "widgets/UserEmblems.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTest>
#include <QTimer>

namespace {

class AccessRightsTest : public ChatWindowsFixture {
protected:
    HUserItem* Item(uint16_t sock, uint16_t flags, const char* nick)
    {
        return new HUserItem(Prefs(), {}, sock, 128, flags, nick);
    }
};

// Strong red pixels right of x: the bar across a refused picture.
int RedPixelsFrom(const QImage& image, int x0)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = x0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += c.red() > 170 && c.green() < 90 && c.blue() < 90;
        }
    return n;
}

TEST_F(AccessRightsTest, WhatAUserRefusesShowsBesideTheNameWithATip)
{
    struct Case {
        uint16_t flags;
        const char* tip;
    };
    const Case cases[] = {
        {0, ""},
        {hl::kUserFlagAway, "Away"},
        {hl::kUserFlagRefusesMessages, "Refuses private messages"},
        {hl::kUserFlagRefusesChat, "Refuses private chat"},
        {hl::kUserFlagAdmin | hl::kUserFlagRefusesMessages | hl::kUserFlagRefusesChat,
         "Administrator\nRefuses private messages\nRefuses private chat"},
    };
    int redOfOne = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        std::unique_ptr<HUserItem> item(Item(1, c.flags, "bob"));
        EXPECT_EQ(item->toolTip(), QString::fromUtf8(c.tip));
        QImage row(240, HUserItem::kRowHeight, QImage::Format_ARGB32);
        row.fill(Qt::white);
        QPainter painter(&row);
        QPalette palette;
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Text, Qt::black);
        item->DrawItem(&painter, row.rect(), false, palette);
        painter.end();
        // Beside the name, not at the far end of the row.
        const int nameEnd =
            HUserItem::kNickLeft + QFontMetrics(UserIcon::NameFont()).horizontalAdvance("bob");
        const int red = RedPixelsFrom(row, nameEnd);
        const int refusals = (c.flags & hl::kUserFlagRefusesMessages ? 1 : 0) +
                             (c.flags & hl::kUserFlagRefusesChat ? 1 : 0);
        EXPECT_EQ(UserEmblems::Width(c.flags), refusals * (UserEmblems::kSize + UserEmblems::kGap));
        if (refusals == 0) {
            EXPECT_EQ(red, 0);
        } else {
            EXPECT_GT(red, 0);
            EXPECT_EQ(RedPixelsFrom(row, nameEnd + UserEmblems::Width(c.flags) + 2), 0);
        }
        if (refusals == 1) redOfOne = red;
        if (refusals == 2) {
            EXPECT_GT(red, redOfOne);
        }
    }
}

TEST_F(AccessRightsTest, TheUserListMenuDisablesWhatTheServerForbidsAndSaysWhy)
{
    std::optional<AccessBits> access;
    HUserList list{kit::Messenger()};
    list.SetAccessSource([&access] { return access; });
    list.resize(200, 100);
    list.AddUserItem(Item(3, 0, "Alice"));
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const QPoint row = list.visualItemRect(list.item(0)).center();
    // The menu's choices: label, enabled, tool tip.
    auto menuOnRow = [&] {
        std::vector<std::tuple<QString, bool, QString>> seen;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            EXPECT_TRUE(menu->toolTipsVisible());
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    seen.emplace_back(QString(a->text()).remove(QLatin1Char('&')), a->isEnabled(),
                                      a->toolTip());

            menu->close();
        });
        QTest::mouseClick(list.viewport(), Qt::RightButton, {}, row);
        return seen;
    };

    // No bits from the server: everything is offered.
    for (const auto& [label, enabled, tip] : menuOnRow())
        EXPECT_TRUE(enabled) << label.toStdString();

    access =
        AccessBits::All().With(AccessBits::DisconnectUser, false).With(AccessBits::OpenChat, false);
    const auto seen = menuOnRow();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], std::make_tuple(QStringLiteral("Send Message…"), true,
                                       QStringLiteral("Send Message…")));
    EXPECT_EQ(seen[1], std::make_tuple(
                           QStringLiteral("Create Private Chat"), false,
                           QStringLiteral("The server does not allow you to open private chats.")));
    EXPECT_TRUE(std::get<1>(seen[2])) << "Get Info";
    EXPECT_EQ(seen[3], std::make_tuple(
                           QStringLiteral("Kick User…"), false,
                           QStringLiteral("The server does not allow you to disconnect users.")));
}

TEST_F(AccessRightsTest, ThePrivateChatWindowFollowsTheAccessBits)
{
    auto* window = new HPrvChatWindow(Context(), 0x2A);
    window->show();
    window->AddMembers(hl::PrivateChatMembers{0x2A, {{5, 128, 0, "bob"}}, {}, {}});
    window->MemberList()->setCurrentRow(0);
    auto update = [&] { window->MessageReceived(kit::Message(chatmsg::kUpdateToolbarButton)); };
    update();
    QAction* msg = window->Button(chatmsg::kMessageMember);
    QAction* info = window->Button(chatmsg::kMemberInfo);
    ASSERT_TRUE(msg && info);
    EXPECT_TRUE(msg->isEnabled());
    EXPECT_TRUE(info->isEnabled());

    m_access = AccessBits::All().With(AccessBits::SendMessage, false);
    update();
    EXPECT_FALSE(msg->isEnabled());
    EXPECT_EQ(msg->toolTip(),
              QStringLiteral("The server does not allow you to send private messages."));
    EXPECT_TRUE(info->isEnabled());
    const auto menu = window->MemberList()->MakeMenu();
    ASSERT_GE(menu->actions().size(), 2);
    EXPECT_FALSE(menu->actions()[0]->isEnabled());
    EXPECT_TRUE(menu->actions()[1]->isEnabled());

    // A later 354 that allows it again gives the button back with its own tip.
    m_access = AccessBits::All();
    update();
    EXPECT_TRUE(msg->isEnabled());
    EXPECT_EQ(msg->toolTip(), QStringLiteral("Send Message"));
}

}  // namespace
