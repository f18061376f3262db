// The news windows fed with the engine's events: the tree and its rows, threads, sorting and
// dates, what the windows ask for and post, stale and refused replies, and flat news.

#include "NewsFixture.h"
#include "NewsTreeRows.h"
#include "news/HArticleItem.h"
#include "news/HArticleList.h"
#include "news/HArticleView.h"
#include "news/HCategoryItem.h"
#include "news/HCategoryList.h"
#include "news/HNews15Window.h"
#include "news/HNewsCaption.h"
#include "news/HNewsWindow.h"
#include "news/HPostNewsDialog.h"
#include "news/HPostThreadWindow.h"
#include "news/NewsMessages.h"
#include "news/NewsToolBar.h"
#include "widgets/URLTextView.h"

#include <QAction>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidgetItemIterator>

#include <tuple>

using namespace newsmsg;

namespace {

using newstest::ArticleIdOf;
using newstest::IndexOf;
using newstest::P;
using newstest::PathOf;
using newstest::RowNamed;
using newstest::Rows;

struct Entry {
    std::string name;
    int16_t type;
    int16_t posted;
};

kit::Message FolderReply(int32_t index, std::initializer_list<Entry> entries)
{
    hl::NewsFolder folder{index, {}};
    for (const Entry& e : entries)
        folder.entries.push_back({{e.name, e.name}, uint16_t(e.type), uint16_t(e.posted)});
    return kit::Message::Of(H_NEWS_FOLDER_RECEIVED, std::move(folder));
}

struct Post {
    std::string subject;
    int32_t parent;
    int16_t index;
    int32_t time = 1000;
    std::string sender = "ann";
};

kit::Message CategoryReply(const std::string& category, const std::vector<Post>& posts)
{
    hl::NewsArticleList list{P(category), {}};
    for (const Post& p : posts) {
        list.articles.push_back(
            {p.subject, p.sender, uint32_t(p.time), uint32_t(p.parent), uint16_t(p.index)});
    }
    return kit::Message::Of(H_NEWS_CATEGORY_RECEIVED, std::move(list));
}

kit::Message ArticleReply(const std::string& category, int16_t thread, const std::string& subject)
{
    return kit::Message::Of(
        H_NEWS_ARTICLE_RECEIVED,
        hl::NewsArticle{P(category), uint16_t(thread), subject, "<i>Ann</i>",
                        "Mon Jan  1 00:00:05 2001\n", "Line one\nLine <b>two</b>"});
}

void Click(QTreeWidget& tree, QTreeWidgetItem* item)
{
    tree.scrollToItem(item);
    const QRect row = tree.visualItemRect(item);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {},
                      QPoint(row.left() + 10, row.center().y()));
}

class NewsWindowTest : public NewsFixture {
protected:
    HNews15Window* Open()
    {
        auto* w = new HNews15Window(Context());
        w->show();
        return w;
    }
    // A window whose tree holds the bundle "Board" with the category "General" open in it.
    HNews15Window* OpenOnGeneral()
    {
        HNews15Window* w = Open();
        w->MessageReceived(FolderReply(0, {{"Board", 2, 1}}));
        QTreeWidgetItem* board = w->CategoryList()->topLevelItem(0);
        w->CategoryList()->expandItem(board);
        const auto index = static_cast<HCategoryItem*>(board)->Index();
        w->MessageReceived(FolderReply(int32_t(index), {{"General", 3, 5}}));
        w->CategoryList()->setCurrentItem(board->child(0));
        Settle();  // the list empties before the answer comes, as with a real server
        return w;
    }
};

}  // namespace

TEST_F(NewsWindowTest, TreeShowsCountsAsksForBundlesAndForgetsClosedOnes)
{
    HNews15Window* w = Open();
    HCategoryList* tree = w->CategoryList();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("News"));
    EXPECT_EQ(w->Caption()->Label(), QStringLiteral("Getting News Categories…"));
    EXPECT_TRUE(w->Caption()->IsBusy());

    w->MessageReceived(FolderReply(0, {{"Board", 2, 2}, {"General", 3, 3}}));
    EXPECT_EQ(Rows(*tree), (QStringList{"Board   (2)", "General   (3)"}));
    EXPECT_FALSE(w->Caption()->IsBusy());
    EXPECT_EQ(w->Caption()->Label(), QString());

    auto* board = static_cast<HCategoryItem*>(tree->topLevelItem(0));
    EXPECT_EQ(board->Path(), P("Board"));
    tree->expandItem(board);
    auto asked = app->Next(kFolderRequest);
    ASSERT_TRUE(asked);
    EXPECT_EQ(PathOf(*asked), P("Board"));
    EXPECT_EQ(IndexOf(*asked), int32_t(board->Index()));
    EXPECT_EQ(w->Caption()->Label(), QStringLiteral("Getting News Categories…"));

    const auto index = int32_t(board->Index());
    w->MessageReceived(FolderReply(index, {{"Games", 3, 4}, {"Inner", 2, 0}}));
    // The same answer twice (the bundle opened, closed and opened again quickly) fills it once.
    w->MessageReceived(FolderReply(index, {{"Games", 3, 4}, {"Inner", 2, 0}}));
    EXPECT_EQ(Rows(*tree),
              (QStringList{"Board   (2)", "  Games   (4)", "  Inner   (0)", "General   (3)"}));
    EXPECT_EQ(static_cast<HCategoryItem*>(board->child(1))->Path(), P("Board/Inner"));
    const auto inner = int32_t(static_cast<HCategoryItem*>(board->child(1))->Index());

    tree->collapseItem(board);
    EXPECT_EQ(board->childCount(), 0) << "closing forgets the contents";
    EXPECT_EQ(tree->CountAll(), 2u);
    // A late answer for a row that went with them finds no row to fill, not even a new one.
    w->MessageReceived(FolderReply(inner, {{"Lost", 3, 1}}));
    w->MessageReceived(FolderReply(12345, {{"Nowhere", 3, 1}}));
    EXPECT_EQ(Rows(*tree), (QStringList{"Board   (2)", "General   (3)"}));

    tree->expandItem(board);
    EXPECT_TRUE(app->Next(kFolderRequest)) << "opening again asks again";
    w->MessageReceived(FolderReply(index, {{"Games", 3, 4}}));
    EXPECT_EQ(Rows(*tree), (QStringList{"Board   (2)", "  Games   (4)", "General   (3)"}));

    app->Clear();
    tree->expandItem(board->child(0));
    EXPECT_EQ(app->Count(kFolderRequest), 0u) << "a category has nothing to open";
    w->MessageReceived(FolderReply(0, {{"Fresh", 3, 0}}));
    EXPECT_EQ(Rows(*tree), (QStringList{"Fresh   (0)"})) << "a top-level answer is the whole tree";
}

TEST_F(NewsWindowTest, ArticlesNestUnderTheArticleTheyAnswerAtAnyDepthAndOpenExpanded)
{
    struct Case {
        const char* name;
        std::vector<Post> posts;
        QStringList rows;
    };
    const Case cases[] = {
        {"a reply to a reply goes one deeper",
         {{"A", 0, 1}, {"B", 1, 2}, {"C", 2, 3}, {"D", 0, 4}, {"E", 4, 5}},
         {"A", "  B", "    C", "D", "  E"}},
        {"four levels, and a second reply at the first level",
         {{"A", 0, 1}, {"B", 1, 2}, {"C", 2, 3}, {"F", 3, 6}, {"G", 1, 7}},
         {"A", "  B", "    C", "      F", "  G"}},
        {"a first article with a parent", {{"R", 9, 7}, {"S", 0, 8}}, {"R", "S"}},
        {"a reply listed after another thread",
         {{"A", 0, 1}, {"D", 0, 4}, {"C", 2, 3}, {"B", 1, 2}},
         {"A", "  B", "    C", "D"}},
        {"a reply to an article the list lacks goes to the thread before it",
         {{"A", 0, 1}, {"B", 1, 2}, {"X", 77, 9}},
         {"A", "  B", "  X"}},
        {"parents that name each other end the loop", {{"P", 2, 1}, {"Q", 1, 2}}, {"Q", "  P"}},
    };
    HNews15Window* w = OpenOnGeneral();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->ArticleList()->sortByColumn(HArticleItem::kSubjectColumn, Qt::AscendingOrder);
        w->MessageReceived(CategoryReply("Board/General", c.posts));
        EXPECT_EQ(Rows(*w->ArticleList()), c.rows);
        for (QTreeWidgetItemIterator it(w->ArticleList()); *it; ++it)
            EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded())
                << (*it)->text(0).toStdString();
    }
}

TEST_F(NewsWindowTest, SubjectTakesTheSpareWidthAndTheDateIsNeverCut)
{
    HNews15Window* w = OpenOnGeneral();
    w->resize(1200, 700);
    Settle();
    QHeaderView* header = w->ArticleList()->header();
    const int subject = header->sectionSize(HArticleItem::kSubjectColumn);
    EXPECT_GT(subject, header->sectionSize(HArticleItem::kSenderColumn));
    EXPECT_GT(subject, header->sectionSize(HArticleItem::kDateColumn));
    const int all = subject + header->sectionSize(HArticleItem::kSenderColumn) +
                    header->sectionSize(HArticleItem::kDateColumn);
    EXPECT_GE(all, w->ArticleList()->viewport()->width() - 2) << "no empty band on the right";
    // A date is shown whole.
    w->MessageReceived(CategoryReply("Board/General", {{"Hello", 0, 1, 1700000000}}));
    Settle();
    const QTreeWidgetItem* row = w->ArticleList()->topLevelItem(0);
    const int needed =
        w->ArticleList()->fontMetrics().horizontalAdvance(row->text(HArticleItem::kDateColumn));
    EXPECT_GE(header->sectionSize(HArticleItem::kDateColumn), needed);
}

TEST_F(NewsWindowTest, RefreshOpensAgainWhatWasOpenAndAnotherCategoryEmptiesTheReadingPane)
{
    HNews15Window* w = OpenOnGeneral();
    HCategoryList* tree = w->CategoryList();
    HArticleList* list = w->ArticleList();
    w->MessageReceived(CategoryReply("Board/General", {{"Hello", 0, 1}, {"Re:Hello", 1, 2}}));
    list->setCurrentItem(RowNamed(*list, "Re:Hello"));
    w->MessageReceived(ArticleReply("Board/General", 2, "Re:Hello"));
    ASSERT_EQ(w->ArticleView()->Subject(), QStringLiteral("Re:Hello"));

    app->Clear();
    w->ToolBar()->Button(newsmsg::kRefresh)->trigger();
    Settle();
    auto root = app->Next(kFolderRequest);
    ASSERT_TRUE(root);
    EXPECT_EQ(PathOf(*root), P(""));
    w->MessageReceived(FolderReply(0, {{"Board", 2, 1}, {"Other", 2, 0}}));
    auto board = app->Next(kFolderRequest);
    ASSERT_TRUE(board) << "the bundle that was open asks for its contents again";
    EXPECT_EQ(PathOf(*board), P("Board"));
    EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(tree->topLevelItem(1)->isExpanded()) << "a closed bundle stays closed";
    w->MessageReceived(FolderReply(IndexOf(*board), {{"General", 3, 2}}));
    Settle();
    ASSERT_TRUE(tree->SelectedCategory());
    EXPECT_EQ(tree->SelectedCategory()->Path(), P("Board/General"));
    auto category = app->Next(H_NEWS_CATEGORY_REQUEST);
    ASSERT_TRUE(category);
    EXPECT_EQ(PathOf(*category), P("Board/General"));
    w->MessageReceived(CategoryReply("Board/General", {{"Hello", 0, 1}, {"Re:Hello", 1, 2}}));
    ASSERT_TRUE(list->SelectedArticle());
    EXPECT_EQ(list->SelectedArticle()->Index(), 2);
    auto article = app->Next(kArticleRequest);
    ASSERT_TRUE(article) << "the article on show is asked for again";
    EXPECT_EQ(ArticleIdOf(*article), 2);
    w->MessageReceived(ArticleReply("Board/General", 2, "Re:Hello"));

    // Another row of the tree: neither the list nor the article of the last category stays.
    tree->setCurrentItem(tree->topLevelItem(1));
    Settle();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(w->ArticleView()->Subject(), QString());
    EXPECT_EQ(w->ArticleView()->Article(), QString());
}

TEST_F(NewsWindowTest, OwnPostIsAskedForAgainAndSelectedWhenItsListIsOnShow)
{
    HNews15Window* w = OpenOnGeneral();
    HArticleList* list = w->ArticleList();
    w->MessageReceived(CategoryReply("Board/General", {{"Hello", 0, 1}, {"Re:Hello", 1, 2}}));
    list->setCurrentItem(RowNamed(*list, "Re:Hello"));
    app->Clear();
    w->MessageReceived(kit::Message(kReply));
    HPostThreadWindow* editor = Shown<HPostThreadWindow>();
    ASSERT_TRUE(editor);
    editor->TextView()->setPlainText(QStringLiteral("deeper"));
    editor->PostButton()->click();
    Settle();
    ASSERT_TRUE(app->Next(kPostThread));
    auto again = app->Next(H_NEWS_CATEGORY_REQUEST);
    ASSERT_TRUE(again) << "the list is asked for again after the post";
    EXPECT_EQ(PathOf(*again), P("Board/General"));
    // The server's list: an older article of the same subject keeps its place unselected.
    w->MessageReceived(CategoryReply(
        "Board/General",
        {{"Hello", 0, 1}, {"Re:Hello", 1, 2}, {"Re:Hello", 2, 3}, {"Re:Hello", 2, 4}}));
    ASSERT_TRUE(list->SelectedArticle());
    EXPECT_EQ(list->SelectedArticle()->Index(), 4);
    EXPECT_EQ(list->SelectedArticle()->parent()->text(0), QStringLiteral("Re:Hello"));
    EXPECT_TRUE(app->Next(kArticleRequest)) << "and shown in the reading pane";

    // A post to a category not on show asks for nothing.
    app->Clear();
    const kit::Message elsewhere =
        kit::Message::Of(kArticlePosted, ArticlePosted{P("Board/Other"), "Hi"});
    w->MessageReceived(elsewhere);
    EXPECT_EQ(app->Count(H_NEWS_CATEGORY_REQUEST), 0u);
}

TEST_F(NewsWindowTest, ListSortsBySenderFirstAndTheDateColumnPutsNewestFirst)
{
    const ScopedZone utc("UTC0");
    HNews15Window* w = OpenOnGeneral();
    HArticleList* list = w->ArticleList();
    w->MessageReceived(CategoryReply(
        "Board/General",
        {{"old", 0, 1, 0, "bob"}, {"new", 0, 2, 90000, "Ann"}, {"mid", 0, 3, 5000, "carl"}}));
    EXPECT_EQ(list->sortColumn(), int(HArticleItem::kSenderColumn));
    EXPECT_EQ(Rows(*list), (QStringList{"new", "old", "mid"})) << "Ann, bob, carl";
    list->sortByColumn(HArticleItem::kDateColumn, Qt::AscendingOrder);
    EXPECT_EQ(Rows(*list), (QStringList{"new", "mid", "old"}));
    EXPECT_EQ(RowNamed(*list, "old")->text(HArticleItem::kDateColumn),
              QStringLiteral("1970-01-01 00:00"));
    EXPECT_EQ(RowNamed(*list, "new")->text(HArticleItem::kDateColumn),
              QStringLiteral("1970-01-02 01:00"));
}

TEST_F(NewsWindowTest, SelectingAsksAndOnlyTheAnswerForWhatIsShownIsTaken)
{
    HNews15Window* w = OpenOnGeneral();
    HArticleList* list = w->ArticleList();
    auto asked = app->Next(H_NEWS_CATEGORY_REQUEST);
    ASSERT_TRUE(asked);
    EXPECT_EQ(PathOf(*asked), P("Board/General"));
    EXPECT_EQ(w->Caption()->Label(), QStringLiteral("Getting Article List…"));

    // The answer for a category the user has left is dropped, and the wait goes on.
    w->MessageReceived(CategoryReply("Board/Other", {{"Elsewhere", 0, 1}}));
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(w->Caption()->IsBusy());
    w->MessageReceived(CategoryReply("Board/General", {{"Hello", 0, 1}, {"<b>Bold</b>", 0, 2}}));
    EXPECT_EQ(list->Category(), P("Board/General"));
    EXPECT_EQ(list->topLevelItemCount(), 2);
    EXPECT_FALSE(w->Caption()->IsBusy());

    list->setCurrentItem(RowNamed(*list, "<b>Bold</b>"));
    auto article = app->Next(kArticleRequest);
    ASSERT_TRUE(article);
    EXPECT_EQ(PathOf(*article), P("Board/General"));
    EXPECT_EQ(ArticleIdOf(*article), 2);
    EXPECT_EQ(w->Caption()->Label(), QStringLiteral("Getting Article…"));

    w->MessageReceived(ArticleReply("Board/General", 1, "Hello"));
    EXPECT_EQ(w->ArticleView()->Subject(), QString()) << "another article's answer";
    w->MessageReceived(ArticleReply("Board/General", 2, "<b>Bold</b>\ntwo lines"));
    HArticleView* view = w->ArticleView();
    EXPECT_EQ(view->Subject(), QStringLiteral("<b>Bold</b>\ntwo lines"));
    EXPECT_EQ(view->Sender(), QStringLiteral("<i>Ann</i>"));
    // The header writes the date as the list does.
    EXPECT_EQ(view->Date(), HArticleItem::DateText(1000));
    EXPECT_EQ(view->Date(), list->currentItem()->text(HArticleItem::kDateColumn));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                    .match(view->Date())
                    .hasMatch());
    EXPECT_EQ(view->Article(), QStringLiteral("Line one\nLine <b>two</b>"));
    for (const char* name : {"subject", "sender", "date"})
        EXPECT_EQ(view->findChild<QLabel*>(QString::fromLatin1(name))->textFormat(), Qt::PlainText)
            << name;
    EXPECT_FALSE(w->Caption()->IsBusy());

    // Another category: the list empties at once, and a bundle asks for nothing.
    app->Clear();
    w->CategoryList()->setCurrentItem(w->CategoryList()->topLevelItem(0));
    Settle();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(app->Count(H_NEWS_CATEGORY_REQUEST), 0u);
}

TEST_F(NewsWindowTest, RefusedRequestStopsTheCaptionWithTheServersText)
{
    HNews15Window* w = OpenOnGeneral();
    ASSERT_TRUE(w->Caption()->IsBusy());
    const kit::Message failed =
        kit::Message::Of(MSG_NEWS_REQUEST_FAILED,
                         hl::NewsRequestFailed{TASK_NEWS_CATEGORY, "You cannot read news."});
    w->MessageReceived(failed);
    EXPECT_FALSE(w->Caption()->IsBusy());
    EXPECT_EQ(w->Caption()->Label(), QStringLiteral("You cannot read news."));
}

TEST_F(NewsWindowTest, PostAndReplyOpenTheEditorWhichPostsTheExactFields)
{
    HNews15Window* w = Open();
    w->MessageReceived(FolderReply(0, {{"Board", 2, 0}, {"General", 3, 1}}));
    HCategoryList* tree = w->CategoryList();
    tree->setCurrentItem(tree->topLevelItem(0));
    w->MessageReceived(kit::Message(kPostArticle));
    EXPECT_EQ(Shown<HPostThreadWindow>(), nullptr) << "a bundle takes no article";

    tree->setCurrentItem(tree->topLevelItem(1));
    Settle();
    w->MessageReceived(CategoryReply("General", {{"Hello", 0, 4}, {"Re:Hello", 4, 9}}));
    w->MessageReceived(kit::Message(kPostArticle));
    HPostThreadWindow* editor = Shown<HPostThreadWindow>(QStringLiteral("Post article"));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->SubjectField()->text(), QString());
    editor->SubjectField()->setText(QStringLiteral("Subject"));
    editor->MessageReceived(kit::Message(kPostArticleNow));
    EXPECT_EQ(app->Count(kPostThread), 0u) << "no text, no post";
    editor->TextView()->setPlainText(QStringLiteral("one\ntwo"));
    editor->PostButton()->click();
    Settle();
    auto post = app->Next(kPostThread);
    ASSERT_TRUE(post);
    const auto* posted = post->Body<hl::NewsArticlePost>();
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->text, "one\ntwo") << "UTF-8 with line feeds: the engine writes it";
    EXPECT_EQ(posted->category, P("General"));
    EXPECT_EQ(posted->subject, "Subject");
    EXPECT_EQ(posted->replyTo, 0);
    EXPECT_EQ(Shown<HPostThreadWindow>(), nullptr) << "the editor closes after posting";

    // Cancel closes the editor, a reply's too, and posts nothing.
    const size_t postsBefore = app->Count(kPostThread);
    for (uint32_t what : {kPostArticle, kReply}) {
        w->ArticleList()->setCurrentItem(RowNamed(*w->ArticleList(), QStringLiteral("Hello")));
        w->MessageReceived(kit::Message(what));
        editor = Shown<HPostThreadWindow>();
        ASSERT_TRUE(editor);
        editor->TextView()->setPlainText(QStringLiteral("draft"));
        ASSERT_TRUE(editor->CancelButton());
        editor->CancelButton()->click();
        Settle();
        EXPECT_EQ(Shown<HPostThreadWindow>(), nullptr);
        EXPECT_EQ(app->Count(kPostThread), postsBefore);
    }

    // "Re: " with its space, once: a reply to a reply keeps the subject.
    for (const auto& [subject, reply, replySubject] :
         {std::tuple{"Hello", 4, "Re: Hello"}, std::tuple{"Re:Hello", 9, "Re:Hello"}}) {
        SCOPED_TRACE(subject);
        w->ArticleList()->setCurrentItem(RowNamed(*w->ArticleList(), QString::fromUtf8(subject)));
        w->MessageReceived(kit::Message(kReply));
        editor = Shown<HPostThreadWindow>();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->SubjectField()->text(), QString::fromUtf8(replySubject));
        editor->TextView()->setPlainText(QStringLiteral("yes"));
        editor->MessageReceived(kit::Message(kPostArticleNow));
        post = app->Next(kPostThread);
        ASSERT_TRUE(post);
        ASSERT_TRUE(post->Body<hl::NewsArticlePost>());
        EXPECT_EQ(post->Body<hl::NewsArticlePost>()->replyTo, reply);
        Settle();
    }
}

TEST_F(NewsWindowTest, CreateThroughTheDialogAndDeleteAfterTheQuestion)
{
    HNews15Window* w = Open();
    w->MessageReceived(FolderReply(0, {{"Board", 2, 0}, {"General", 3, 1}}));
    HCategoryList* tree = w->CategoryList();

    tree->setCurrentItem(tree->topLevelItem(1));
    w->MessageReceived(kit::Message(kCreateFolder));
    EXPECT_EQ(Shown<HDialog>(), nullptr) << "nothing is created inside a category";

    for (uint32_t what : {kCreateFolder, kCreateCategory}) {
        tree->setCurrentItem(tree->topLevelItem(0));
        w->MessageReceived(kit::Message(what));
        HDialog* dialog = Shown<HDialog>(QStringLiteral("New Folder"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->Button()->text(), QStringLiteral("Create"));
        EXPECT_TRUE(dialog->findChild<QLabel*>(QStringLiteral("label"))->text() ==
                    QStringLiteral("Folder name:"));
        ASSERT_TRUE(dialog->CancelButton());
        EXPECT_EQ(dialog->CancelButton()->text(), QStringLiteral("Cancel"));
        dialog->TextField()->setText(QStringLiteral("Chess"));
        dialog->Button()->click();
        Settle();
        auto created =
            engine->Next(what == kCreateFolder ? H_NEWS_CREATE_FOLDER : H_NEWS_CREATE_CATEGORY);
        ASSERT_TRUE(created);
        EXPECT_EQ(PathOf(*created), P("Board"));
        ASSERT_TRUE(created->Body<hl::NewsCreate>());
        EXPECT_EQ(created->Body<hl::NewsCreate>()->name, "Chess");
    }

    tree->clearSelection();
    Click(*tree, tree->topLevelItem(1));
    tree->clearSelection();
    w->MessageReceived(kit::Message(kDelete));
    EXPECT_EQ(Caution(), nullptr) << "nothing selected, nothing asked";

    Click(*tree, tree->topLevelItem(1));
    Settle();
    w->MessageReceived(CategoryReply("General", {{"Hello", 0, 4}}));
    for (QMessageBox::StandardButton answer : {QMessageBox::Cancel, QMessageBox::Ok}) {
        w->MessageReceived(kit::Message(kDelete));
        QMessageBox* box = Caution();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->text(), QStringLiteral("Would you like to delete it?"));
        box->button(answer)->click();
        Settle();
    }
    ASSERT_EQ(engine->Count(H_NEWS_DELETE_CATEGORY), 1u) << "only after OK";
    EXPECT_EQ(PathOf(*engine->Next(H_NEWS_DELETE_CATEGORY)), P("General"));

    ASSERT_EQ(w->ArticleList()->topLevelItemCount(), 1);
    Click(*w->ArticleList(), w->ArticleList()->topLevelItem(0));
    ASSERT_TRUE(w->ArticleList()->SelectedArticle());
    w->MessageReceived(kit::Message(kDelete));
    ASSERT_TRUE(Caution());
    Caution()->button(QMessageBox::Ok)->click();
    Settle();
    auto thread = engine->Next(H_NEWS_DELETE_THREAD);
    ASSERT_TRUE(thread);
    EXPECT_EQ(PathOf(*thread), P("General"));
    EXPECT_EQ(ArticleIdOf(*thread), 4);
    EXPECT_EQ(w->ArticleList()->topLevelItemCount(), 1) << "the list is not refreshed";
}

TEST_F(NewsWindowTest, WithoutTheRightsTheButtonsAreOffAndTheCommandsDoNothing)
{
    denied = {AccessBits::NewsPostArticle,    AccessBits::NewsCreateFolder,
              AccessBits::NewsCreateCategory, AccessBits::NewsDeleteArticle,
              AccessBits::NewsDeleteCategory, AccessBits::NewsDeleteFolder};
    HNews15Window* w = Open();
    for (const uint32_t what : {kCreateFolder, kCreateCategory, kPostArticle, kReply, kDelete})
        EXPECT_FALSE(w->ToolBar()->Button(what)->isEnabled())
            << w->ToolBar()->Button(what)->toolTip().toStdString();
    EXPECT_TRUE(w->ToolBar()->Button(newsmsg::kRefresh)->isEnabled());
    w->MessageReceived(FolderReply(0, {{"General", 3, 1}}));
    Click(*w->CategoryList(), w->CategoryList()->topLevelItem(0));
    for (uint32_t what : {kPostArticle, kCreateFolder, kDelete})
        w->MessageReceived(kit::Message(what));
    EXPECT_EQ(Shown<HPostThreadWindow>(), nullptr);
    EXPECT_EQ(Shown<HDialog>(), nullptr);
    EXPECT_EQ(Caution(), nullptr);
}

TEST_F(NewsWindowTest, RefreshStartsOverAndClosingStoresTheLayout)
{
    HNews15Window* w = OpenOnGeneral();
    w->MessageReceived(CategoryReply("Board/General", {{"Hello", 0, 1}}));
    app->Clear();
    w->MessageReceived(kit::Message(kRefresh));
    EXPECT_EQ(w->CategoryList()->topLevelItemCount(), 0);
    EXPECT_EQ(w->ArticleList()->topLevelItemCount(), 0);
    auto asked = app->Next(kFolderRequest);
    ASSERT_TRUE(asked);
    EXPECT_EQ(PathOf(*asked), P(""));
    EXPECT_EQ(IndexOf(*asked), 0);

    auto* outer = w->findChild<QSplitter*>();
    ASSERT_TRUE(outer);
    w->resize(700, 500);
    outer->setSizes({210, 490});
    w->close();
    Settle();
    EXPECT_EQ(Prefs().GetInt32("news_vbar_pos"), 210);
    EXPECT_EQ(owner->Count(kNews15Closed), 1u);
    kit::Rect frame;
    ASSERT_TRUE(Prefs().GetData("news15_rect", &frame));
    EXPECT_EQ(int(frame.Width()), 700);
}

TEST_F(NewsWindowTest, ALongListWithDeepThreadsKeepsEveryArticle)
{
    // 400 threads, each a chain of replies three deep, and one thread 600 deep; the long chain
    // listed last reply first, so its parents all come after the articles that answer them.
    std::vector<Post> posts;
    int16_t id = 1;
    for (int t = 0; t < 400; ++t) {
        const int16_t head = id++;
        posts.push_back({"thread " + std::to_string(t), 0, head});
        for (int r = 0; r < 3; ++r, ++id) posts.push_back({"re", id - 1, id});
    }
    const int16_t deep = id++;
    std::vector<Post> chain;
    for (int r = 0; r < 600; ++r, ++id) chain.push_back({"re", id - 1, id});
    chain.back().subject = "deepest";
    posts.insert(posts.end(), chain.rbegin(), chain.rend());
    posts.push_back({"deep", 0, deep});

    HNews15Window* w = OpenOnGeneral();
    w->MessageReceived(CategoryReply("Board/General", posts));
    HArticleList* list = w->ArticleList();
    EXPECT_EQ(list->CountAll(), int(posts.size()));
    EXPECT_EQ(list->topLevelItemCount(), 401);
    int depth = 0;
    QTreeWidgetItem* row = RowNamed(*list, "deepest");
    ASSERT_TRUE(row);
    for (; row->parent(); row = row->parent()) ++depth;
    EXPECT_EQ(depth, 600);
    EXPECT_EQ(row->text(0), QStringLiteral("deep"));
    QTreeWidgetItem* thread = RowNamed(*list, "thread 399");
    ASSERT_EQ(thread->childCount(), 1);
    ASSERT_EQ(thread->child(0)->childCount(), 1);
    EXPECT_EQ(thread->child(0)->child(0)->childCount(), 1);
}

TEST_F(NewsFixture, FlatNewsShowsTheTextAndPutsNewPostsOnTop)
{
    Prefs().SetData("encoding", int32_t(0));
    auto* w = new HNewsWindow(Context());
    w->show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("News"));
    EXPECT_EQ(w->Caption()->Label(), QStringLiteral("Getting News…"));
    EXPECT_EQ(w->TextView()->font().family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());

    w->MessageReceived(kit::Message::Of(kSetNews, hl::FlatNews{"Old post\n<b>not bold</b>\n"}));
    EXPECT_EQ(w->TextView()->toPlainText(), QStringLiteral("Old post\n<b>not bold</b>\n"));
    EXPECT_FALSE(w->Caption()->IsBusy());
    EXPECT_EQ(w->Caption()->Label(), QString());

    for (const char* text : {"First\n", "Second\n"})
        w->MessageReceived(kit::Message::Of(H_NEWS_POSTED, hl::FlatNews{text}));
    EXPECT_EQ(w->TextView()->toPlainText(),
              QStringLiteral("Second\nFirst\nOld post\n<b>not bold</b>\n"));

    w->MessageReceived(kit::Message(kOpenPostDialog));
    HPostNewsDialog* dialog = Shown<HPostNewsDialog>(QStringLiteral("Post"));
    ASSERT_TRUE(dialog);
    dialog->MessageReceived(kit::Message(kPostNow));
    EXPECT_EQ(app->Count(kPostNews), 0u);
    EXPECT_TRUE(dialog->isVisible()) << "an empty post leaves the dialog open";
    // Typed as a user does: the text area has the keyboard when the dialog opens.
    QTest::keyClicks(dialog->TextView(), QStringLiteral("My post"));
    QTest::keyClick(dialog->TextView(), Qt::Key_Return);
    QTest::keyClicks(dialog->TextView(), QStringLiteral("line two"));
    dialog->PostButton()->click();
    Settle();
    auto post = app->Next(kPostNews);
    ASSERT_TRUE(post);
    ASSERT_TRUE(post->Body<hl::NewsPost>());
    EXPECT_EQ(post->Body<hl::NewsPost>()->text, "My post\nline two");
    EXPECT_EQ(Shown<HPostNewsDialog>(), nullptr);
    EXPECT_FALSE(w->TextView()->toPlainText().contains(QStringLiteral("My post")))
        << "shown only when the server announces it";

    // Cancel closes the composer and posts nothing.
    w->MessageReceived(kit::Message(kOpenPostDialog));
    dialog = Shown<HPostNewsDialog>(QStringLiteral("Post"));
    ASSERT_TRUE(dialog);
    const size_t posted = app->Count(kPostNews);
    QTest::keyClicks(dialog->TextView(), QStringLiteral("never mind"));
    ASSERT_TRUE(dialog->CancelButton());
    dialog->CancelButton()->click();
    Settle();
    EXPECT_EQ(Shown<HPostNewsDialog>(), nullptr);
    EXPECT_EQ(app->Count(kPostNews), posted);

    // Refresh asks for the text again and says so until it is there; the old text stays.
    app->Clear();
    QAction* refresh = w->ToolBar()->Button(newsmsg::kRefresh);
    ASSERT_NE(refresh, nullptr);
    refresh->trigger();
    Settle();
    EXPECT_EQ(app->Count(kNewsRequest), 1u);
    EXPECT_EQ(w->Caption()->Label(), QStringLiteral("Getting News…"));
    EXPECT_TRUE(w->TextView()->toPlainText().contains(QStringLiteral("Old post")));
    w->MessageReceived(kit::Message::Of(kSetNews, hl::FlatNews{"Fresh\n"}));
    EXPECT_EQ(w->TextView()->toPlainText(), QStringLiteral("Fresh\n"));

    w->resize(333, 444);
    w->close();
    Settle();
    EXPECT_EQ(owner->Count(kNewsClosed), 1u);
    kit::Rect frame;
    ASSERT_TRUE(Prefs().GetData("news_rect", &frame));
    EXPECT_EQ(int(frame.Height()), 444);
}
