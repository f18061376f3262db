// The chat text views: link colouring and clicking, the chat input's keys, history and nick
// completion, and users dropped on the log and the input.
#include "GuiWait.h"
#include "chat/ChatLogView.h"
#include "chat/ChatUtils.h"
#include "engine/PrivateChatMessages.h"
#include "kit/FourCC.h"
#include "store/HPrefs.h"
#include "widgets/HUserList.h"
#include "widgets/MLTextControl.h"
#include "widgets/ShowURL.h"
#include "widgets/URLTextView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Delivers at once, on the caller's thread, and can act on what arrives (as a window would).
class SyncTarget : public kit::MessageTarget {
public:
    std::vector<kit::Message> got;
    std::function<void(const kit::Message&)> onDeliver;
    bool Deliver(kit::Message message) override
    {
        got.push_back(message);
        if (onDeliver) onDeliver(message);
        return true;
    }
};

constexpr int32_t kUrlColour = 0x1234AB;

class ChatViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("kob-views-" + std::to_string(getpid()));
        fs::remove_all(m_dir);
        prefs = std::make_unique<HPrefs>("Kobaltrine-Prefs", "", HPrefs::Environment{}, m_dir);
        prefs->SetData("url_color", kUrlColour);
        target = std::make_shared<SyncTarget>();
    }
    void TearDown() override
    {
        prefs.reset();
        fs::remove_all(m_dir);
    }
    kit::Messenger Messenger() { return kit::Messenger(target); }

    std::unique_ptr<HPrefs> prefs;
    std::shared_ptr<SyncTarget> target;

private:
    fs::path m_dir;
};

// The characters of the view drawn in the link colour, in order.
QString LinkColoured(const QTextEdit& view)
{
    QString out;
    const QColor link((kUrlColour >> 16) & 0xFF, (kUrlColour >> 8) & 0xFF, kUrlColour & 0xFF);
    const QString text = view.toPlainText();
    QTextCursor c(view.document());
    for (int i = 0; i < text.size(); ++i) {
        c.setPosition(i + 1);  // the format of the character before the cursor
        if (c.charFormat().foreground().color() == link) out += text[i];
    }
    return out;
}

std::unique_ptr<QMimeData> UserDrag(const std::string& nick)
{
    kit::Message m(HUserList::kUserDragCode);
    m.AddInt32("sock", 7);
    m.AddInt64("old_window", 1);
    m.AddString("nick", nick);
    auto mime = std::make_unique<QMimeData>();
    const std::string flat = m.Flatten();
    mime->setData(QLatin1String(HUserList::kMessageMimeType),
                  QByteArray(flat.data(), qsizetype(flat.size())));
    return mime;
}

// As a real drop arrives: entering first (Qt delivers no drop to a widget the drag never
// entered), then the drop. False when the view refused the drag.
bool Drop(QAbstractScrollArea& view, const QMimeData& mime, QPoint at)
{
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &drop);
    return drop.isAccepted();
}

// The middle of character `pos` of the view, in viewport coordinates.
QPoint CharMiddle(const QTextEdit& view, int pos)
{
    QTextCursor c(view.document());
    c.setPosition(pos);
    const QRect left = view.cursorRect(c);
    c.setPosition(pos + 1);
    const QRect right = view.cursorRect(c);
    return {(left.x() + right.x()) / 2, left.center().y()};
}

}  // namespace

TEST_F(ChatViews, LinksAreColouredFromTheFifteenthByteOnly)
{
    struct Case {
        const char* text;
        const char* coloured;
    };
    const Case cases[] = {
        {"0123456789http://a.com/x more", ""},               // starts at byte 10
        {"012345678http://a.com/x", ""},                     // inside 0..13 at its start
        {"01234567890123http://a.com/x", "http://a.com/x"},  // starts at byte 14
        {"\n        alice:  see http://a.com/x. then ftp://b.org",
         "http://a.com/x.ftp://b.org"},  // "." belongs, space ends
        {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"
         "file:///tmp/a b",
         "file:///tmp/a"},  // 14 bytes are 7 characters
    };
    for (const Case& c : cases) {
        ChatLogView log(*prefs, Messenger());
        log.InsertText(c.text);
        EXPECT_EQ(LinkColoured(log), QString::fromUtf8(c.coloured)) << c.text;
    }
}

TEST_F(ChatViews, TheScrollBackLimitDropsTheOldestLinesAndKeepsTheNewest)
{
    EXPECT_EQ(prefs->GetInt32("chat_scrollback_lines"), 10000);
    prefs->SetData("chat_scrollback_lines", int32_t(5));
    ChatLogView log(*prefs, Messenger());
    for (int i = 1; i <= 12; ++i) log.InsertText("\n        alice:  line " + std::to_string(i));
    EXPECT_EQ(log.document()->blockCount(), 5);
    const QString text = log.toPlainText();
    EXPECT_FALSE(text.contains(QStringLiteral("line 7\n")) ||
                 text.endsWith(QStringLiteral("line 7")));
    for (int i = 8; i <= 12; ++i) EXPECT_TRUE(text.contains(QStringLiteral("line %1").arg(i))) << i;

    // Raised (0: no limit), the log keeps what comes from then on.
    prefs->SetData("chat_scrollback_lines", int32_t(0));
    for (int i = 13; i <= 20; ++i) log.InsertText("\n        alice:  line " + std::to_string(i));
    EXPECT_EQ(log.document()->blockCount(), 13);
}

TEST_F(ChatViews, EveryChatLineIsAParagraphAndABurstGoesInSlices)
{
    ChatLogView log(*prefs, Messenger());
    const QColor nick(Qt::red), text(Qt::darkGreen);
    // Without the line break a chat line should begin with, and with it.
    constexpr size_t kBurst = ChatLogView::kLinesPerSlice + 500;
    for (size_t i = 0; i < kBurst; ++i) {
        const std::string line = "line " + std::to_string(i);
        log.InsertChatLine(i % 2 ? "\n" + line : line, nick, text);
    }
    // The first few are in; the rest wait for the event loop, which has its turn between
    // slices.
    EXPECT_EQ(log.document()->blockCount(), int(1 + ChatLogView::kLinesAtOnce));
    EXPECT_EQ(log.PendingLines(), kBurst - ChatLogView::kLinesAtOnce);
    QCoreApplication::sendPostedEvents();
    QApplication::processEvents();
    EXPECT_GE(log.PendingLines(), kBurst - ChatLogView::kLinesAtOnce - ChatLogView::kLinesPerSlice);
    ASSERT_TRUE(guitest::WaitFor([&] { return log.PendingLines() == 0; }));

    ASSERT_EQ(log.document()->blockCount(), int(1 + kBurst));
    QTextBlock block = log.document()->begin();
    EXPECT_TRUE(block.text().isEmpty());
    for (size_t i = 0; i < kBurst; ++i) {
        block = block.next();
        EXPECT_EQ(block.text().toStdString(), "line " + std::to_string(i));
    }
    // A speaker's line without its break keeps the nick's colour up to its colon.
    log.Clear();
    log.InsertChatLine("        alice:  hi", nick, text);
    EXPECT_EQ(log.toPlainText(), QStringLiteral("\n        alice:  hi"));
    QTextCursor c(log.document());
    c.setPosition(14);
    EXPECT_EQ(c.charFormat().foreground().color(), nick);
    c.setPosition(17);
    EXPECT_EQ(c.charFormat().foreground().color(), text);
    // Clearing drops the lines that wait too.
    for (size_t i = 0; i < kBurst; ++i) log.InsertChatLine("x", nick, text);
    log.Clear();
    EXPECT_EQ(log.PendingLines(), 0u);
    guitest::Settle(20);
    EXPECT_TRUE(log.toPlainText().isEmpty());
}

TEST_F(ChatViews, ABurstBeyondTheScrollBackHoldsNoMoreThanItShows)
{
    prefs->SetData("chat_scrollback_lines", int32_t(50));
    ChatLogView log(*prefs, Messenger());
    const QColor nick(Qt::red), text(Qt::darkGreen);
    for (int i = 0; i < 20; ++i) log.InsertChatLine("old " + std::to_string(i), nick, text);
    for (int i = 0; i < 5000; ++i) {
        log.InsertChatLine("line " + std::to_string(i), nick, text);
        ASSERT_LE(log.PendingLines(), 50u) << "a line the scroll-back cuts is not kept";
    }
    ASSERT_TRUE(guitest::WaitFor([&] { return log.PendingLines() == 0; }));
    const QString shown = log.toPlainText();
    EXPECT_FALSE(shown.contains(QStringLiteral("old "))) << "cut as the burst filled the log";
    EXPECT_FALSE(shown.contains(QStringLiteral("line 4949\n")));
    for (int i = 4950; i < 5000; ++i) EXPECT_TRUE(shown.contains(QStringLiteral("line %1").arg(i)));
    EXPECT_LE(log.document()->blockCount(), 51 + 5);

    // A slower stream still keeps the earlier lines it has room for.
    log.Clear();
    for (int i = 0; i < 30; ++i) log.InsertChatLine("kept " + std::to_string(i), nick, text);
    ASSERT_TRUE(guitest::WaitFor([&] { return log.PendingLines() == 0; }));
    for (int i = 0; i < 30; ++i) log.InsertChatLine("new " + std::to_string(i), nick, text);
    ASSERT_TRUE(guitest::WaitFor([&] { return log.PendingLines() == 0; }));
    EXPECT_TRUE(log.toPlainText().contains(QStringLiteral("kept 29")));
    EXPECT_TRUE(log.toPlainText().contains(QStringLiteral("new 29")));
}

// A slice into a full log cuts the top as an edit of its own: in the slice's edit the change
// would run from the top to the end, and the whole scroll-back would be laid out again for
// every cut (over 100 ms a time at the default 10,000 lines).
TEST_F(ChatViews, ABurstIntoAFullLogNeverLaysTheWholeLogOutAgain)
{
    constexpr int kLimit = 3000;
    prefs->SetData("chat_scrollback_lines", int32_t(kLimit));
    ChatLogView log(*prefs, Messenger());
    for (int i = 0; i < kLimit; ++i)
        log.InsertChatLine("old " + std::to_string(i), Qt::red, Qt::black);
    ASSERT_TRUE(guitest::WaitFor([&] { return log.PendingLines() == 0; }, 60000));

    int wholeLog = 0, cuts = 0;
    QObject::connect(log.document(), &QTextDocument::contentsChange, &log,
                     [&](int from, int removed, int added) {
                         if (from == 0 && removed > 0 && added > 0) ++wholeLog;
                         if (from == 0 && removed > 0 && added == 0) ++cuts;
                     });
    constexpr int kBurst = kLimit * 4 / 5;  // waits in full: nothing of it is left out
    for (int i = 0; i < kBurst; ++i)
        log.InsertChatLine("new " + std::to_string(i), Qt::red, Qt::black);
    ASSERT_TRUE(guitest::WaitFor([&] { return log.PendingLines() == 0; }, 60000));
    EXPECT_GT(cuts, 0);
    EXPECT_EQ(wholeLog, 0) << "a cut went into the same edit as new lines";

    EXPECT_LE(log.document()->blockCount(), kLimit + kLimit / 10);
    QTextBlock block = log.document()->lastBlock();
    for (int i = kBurst - 1; i >= 0; --i, block = block.previous())
        ASSERT_EQ(block.text().toStdString(), "new " + std::to_string(i));
}

// A scroll-back that keeps everything still holds a bounded number of lines waiting for their
// slice, and the newest of them are the ones that get in.
TEST_F(ChatViews, LinesWaitingForTheirSliceAreBoundedWhenTheScrollBackKeepsAll)
{
    prefs->SetData("chat_scrollback_lines", int32_t(0));
    ChatLogView log(*prefs, Messenger());
    const size_t most = ChatLogView::kMostWaitingLines;
    const size_t flood = most + ChatLogView::kLinesPerSlice + 1000;
    for (size_t i = 1; i <= flood; ++i)
        log.InsertChatLine("\nline " + std::to_string(i), Qt::red, Qt::black);
    EXPECT_EQ(log.PendingLines(), most);
    ASSERT_TRUE(guitest::WaitFor([&] { return log.PendingLines() == 0; }, 60000));
    EXPECT_EQ(log.document()->lastBlock().text().toStdString(), "line " + std::to_string(flood));
    EXPECT_FALSE(log.toPlainText().contains(QStringLiteral("line %1\n").arg(flood - most - 1)));
}

// Every form of an action line, the same as the terminal client takes them.
TEST(ChatCommands, EveryFormOfMe)
{
    struct Case {
        const char* typed;
        bool emote;
        const char* sent;
    };
    const Case cases[] = {
        {"/me waves", true, "waves"},
        {"/me  waves twice", true, " waves twice"},
        {"/me", false, "/me"},
        {"/me ", false, "/me "},
        {"/mewaves", false, "/mewaves"},
        {"/ME waves", false, "/ME waves"},
        {" /me waves", false, " /me waves"},
        {"say /me waves", false, "say /me waves"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.typed);
        EXPECT_EQ(ChatUtils::TakeEmote(text), c.emote) << c.typed;
        EXPECT_EQ(text.toStdString(), c.sent) << c.typed;
    }
}

TEST_F(ChatViews, LinkColourKeepsTheRunsFontAndEachRunItsColour)
{
    ChatLogView log(*prefs, Messenger());
    QTextCharFormat nick;
    nick.setForeground(Qt::red);
    QTextCharFormat body;
    body.setForeground(Qt::darkGreen);
    body.setFontWeight(QFont::Bold);
    log.InsertText("first line\n", {{0, body}});
    const std::string line = "\n        alice:  go http://x.org/ now";
    log.InsertText(line, {{0, nick}, {15, body}});

    const int base = int(QStringLiteral("first line\n").size());
    QTextCursor c(log.document());
    c.setPosition(base + 14);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::red)) << "the colon is the nick's";
    c.setPosition(base + 17);
    EXPECT_EQ(c.charFormat().foreground().color(), QColor(Qt::darkGreen));
    const int link = base + int(line.find("http"));
    c.setPosition(link + 1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(LinkColoured(log), QStringLiteral("http://x.org/"));
    EXPECT_TRUE(log.toPlainText().endsWith(QStringLiteral("go http://x.org/ now")));
}

TEST_F(ChatViews, AClickOpensALinkFromItsSecondCharacterOn)
{
    URLTextView view;
    QStringList opened;
    view.SetOpener([&](const QString& url) {
        opened << url;
        return true;
    });
    view.resize(600, 200);
    view.SetText(QStringLiteral("see http://example.com/page now\nends http://a.org/x."));
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const int start = 4;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CharMiddle(view, start));
    EXPECT_TRUE(opened.isEmpty()) << "the first character selects, it does not open";
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CharMiddle(view, start + 1));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QStringLiteral("http://example.com/page"));
    EXPECT_EQ(view.textCursor().selectedText(), opened[0]) << "the link is highlighted";

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CharMiddle(view, start + 24));
    EXPECT_EQ(opened.size(), 1) << "a click after the link is ordinary";

    // A link at the end of a line leaves a trailing full stop out.
    const int second = int(view.document()->findBlockByNumber(1).position()) + 5;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, CharMiddle(view, second + 3));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[1], QStringLiteral("http://a.org/x"));
}

TEST_F(ChatViews, EnterSendsAndUpDownWalkTheHistory)
{
    MLTextControl input(kit::FourCC("CHIC"), Messenger());
    // The window reads and clears the input when it hears of the line.
    QStringList sent;
    target->onDeliver = [&](const kit::Message&) {
        sent << input.Text();
        input.clear();
    };
    input.show();
    for (const char* line : {"one", "two", "three"}) {
        QTest::keyClicks(&input, QString::fromLatin1(line));
        QTest::keyClick(&input, Qt::Key_Return);
    }
    QTest::keyClick(&input, Qt::Key_Return);
    EXPECT_EQ(sent, (QStringList{"one", "two", "three"})) << "an empty Enter sends nothing";
    for (const kit::Message& m : target->got) EXPECT_EQ(m.what, kit::FourCC("CHIC"));

    QTest::keyClicks(&input, QStringLiteral("draft"));
    const char* expected[] = {"three", "two", "three", "draft"};
    const Qt::Key keys[] = {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down};
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&input, keys[i]);
        EXPECT_EQ(input.Text(), QString::fromLatin1(expected[i])) << "step " << i;
    }
    EXPECT_EQ(input.textCursor().position(), 5) << "the caret ends the restored text";
    QTest::keyClick(&input, Qt::Key_Down);
    EXPECT_EQ(input.Text(), QStringLiteral("draft")) << "nothing after the last entry";

    EXPECT_EQ(input.HistoryAt(0), QStringLiteral("one"));
    EXPECT_FALSE(input.HistoryAt(3));
    EXPECT_FALSE(input.HistoryAt(-1));
    input.EmptyHistory();
    QTest::keyClick(&input, Qt::Key_Up);
    EXPECT_EQ(input.Text(), QStringLiteral("draft"));
}

TEST_F(ChatViews, ShiftEnterBreaksTheLineAndEnterSends)
{
    // Either Shift key: the platform may tell them apart or not (offscreen tells nothing).
    for (quint32 scanCode : {50u, 62u, 0u}) {
        target->got.clear();
        MLTextControl input(kit::FourCC("CHIC"), Messenger());
        input.show();
        QTest::keyClicks(&input, QStringLiteral("a"));
        QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier, scanCode, 0, 0);
        QApplication::sendEvent(&input, &shift);
        QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier, scanCode, 0, 0);
        QApplication::sendEvent(&input, &release);
        EXPECT_TRUE(target->got.empty()) << scanCode;
        EXPECT_EQ(input.Text(), QStringLiteral("a\n"));
        QTest::keyClick(&input, Qt::Key_Return);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(target->got.size(), 1u) << scanCode;
    }
}

TEST_F(ChatViews, AGrowingInputTakesOneLineToItsLimitThenScrolls)
{
    MLTextControl input(kit::FourCC("SMSM"), Messenger());
    input.resize(200, 100);
    input.SetGrowsToLines(3);
    input.show();
    const int one = input.height();
    QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
    const int two = input.height();
    EXPECT_GT(two, one);
    for (int i = 0; i < 6; ++i) QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
    const int most = input.height();
    EXPECT_GT(most, two);
    QTest::keyClick(&input, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(input.height(), most) << "past the limit it scrolls";
    input.clear();
    EXPECT_EQ(input.height(), one);
}

TEST_F(ChatViews, TabCompletesAUniqueCaseSensitivePrefix)
{
    struct Case {
        const char* typed;
        int caret;  // -1: at the end
        const char* after;
    };
    const Case cases[] = {
        {"Al", -1, "Al"},  // Alice and Albert: ambiguous
        {"Ali", -1, "Alice"},
        {"alice", -1, "alice"},       // case matters
        {"hi Alb", -1, "hi Albert"},  // the word after the last space
        {"Ali there", 3, "Alice there"},
        {"hi ", -1, "hi "},  // empty word
    };
    for (const Case& c : cases) {
        MLTextControl input(kit::FourCC("CHIC"), Messenger());
        input.SetNickSource([] { return QStringList{"Alice", "Albert", "bob"}; });
        input.show();
        input.SetText(QString::fromLatin1(c.typed));
        QTextCursor cursor = input.textCursor();
        cursor.setPosition(c.caret < 0 ? int(input.Text().size()) : c.caret);
        input.setTextCursor(cursor);
        QTest::keyClick(&input, Qt::Key_Tab);
        EXPECT_EQ(input.Text(), QString::fromLatin1(c.after)) << c.typed;
    }
    MLTextControl input(kit::FourCC("CHIC"), Messenger());
    input.SetNickSource([] { return QStringList{"Alice"}; });
    EXPECT_FALSE(input.FindNick(QString()));
}

TEST_F(ChatViews, AUserDroppedOnTheLogIsGreetedInItsChat)
{
    ChatLogView log(*prefs, Messenger());
    log.setReadOnly(true);
    log.resize(300, 100);
    const QRegularExpression greeting(QStringLiteral("^(Hi|Howdy|Hello|Hey) Alice\\.$"));

    EXPECT_TRUE(Drop(log, *UserDrag("Alice"), {20, 20}));
    ASSERT_EQ(target->got.size(), 1u);
    EXPECT_EQ(target->got[0].what, kit::FourCC("CHIC"));
    EXPECT_TRUE(greeting.match(QString::fromStdString(target->got[0].GetString("text"))).hasMatch())
        << target->got[0].GetString("text");
    EXPECT_TRUE(log.toPlainText().isEmpty()) << "the log itself does not change";

    // With the wire encoding ISO-8859-1 both greetings stay UTF-8: the engine converts them.
    prefs->SetData("encoding", int32_t(1));
    EXPECT_TRUE(Drop(log, *UserDrag("Zo\xC3\xAB"), {20, 20}));
    ASSERT_EQ(target->got.size(), 2u);
    EXPECT_EQ(target->got[1].what, kit::FourCC("CHIC"));
    EXPECT_TRUE(target->got[1].GetString("text").ends_with(" Zo\xC3\xAB."));
    log.SetPrivateChatReference(42);
    EXPECT_TRUE(Drop(log, *UserDrag("Zo\xC3\xAB"), {20, 20}));
    ASSERT_EQ(target->got.size(), 3u);
    EXPECT_EQ(target->got[2].what, kit::FourCC("PCSM"));
    const auto* line = target->got[2].Body<hl::PrivateChatSend>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->room, 42u);
    EXPECT_TRUE(line->text.ends_with(" Zo\xC3\xAB.")) << line->text;

    kit::Message noNick(HUserList::kUserDragCode);
    noNick.AddInt32("sock", 3);
    EXPECT_FALSE(log.WhenDropped(noNick));
    EXPECT_EQ(target->got.size(), 3u);
}

TEST_F(ChatViews, AUserDroppedOnTheInputInsertsTheNickAtTheDropPoint)
{
    MLTextControl input(kit::FourCC("CHIC"), Messenger());
    input.resize(300, 60);
    input.SetText(QStringLiteral("hello world"));
    input.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&input));
    QTextCursor at(input.document());
    at.setPosition(5);
    EXPECT_TRUE(Drop(input, *UserDrag("Alice"), input.cursorRect(at).center()));
    EXPECT_EQ(input.Text(), QStringLiteral("helloAlice world"));
    EXPECT_TRUE(target->got.empty());
}

TEST_F(ChatViews, ChangesAreStoredOnceWhenTheViewLosesTheFocus)
{
    struct Counting : CTextView {
        int stores = 0;
        void StoreChange() override { ++stores; }
    };
    QWidget window;
    auto* view = new Counting;
    auto* other = new QTextEdit;
    view->setParent(&window);
    other->setParent(&window);
    other->move(0, 120);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    view->SetText(QStringLiteral("loaded"));
    EXPECT_FALSE(view->HasBeenModified()) << "SetText is no change of the user's";
    view->setFocus();
    view->moveCursor(QTextCursor::End);
    QTest::keyClick(view, Qt::Key_Backspace);
    EXPECT_TRUE(view->HasBeenModified()) << "a deletion is a change too";
    other->setFocus();
    EXPECT_EQ(view->stores, 1);
    EXPECT_FALSE(view->HasBeenModified());
    view->setFocus();
    other->setFocus();
    EXPECT_EQ(view->stores, 1) << "nothing changed since";
}

TEST(ShowURL, RefusesWhatIsNoWebOrFileLink)
{
    // Refusals never reach the desktop, so nothing is launched here.
    for (const char* url :
         {"javascript:alert(1)", "mailto:a@b.c", "", "http://exa mple.com/", "sh -c 'rm -rf ~'"})
        EXPECT_FALSE(ShowURL(QString::fromLatin1(url))) << url;
}
