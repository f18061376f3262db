#include "news/HNews15Window.h"

#include "chat/ChatUtils.h"
#include "engine/HLMessages.h"
#include "engine/HLTask.h"
#include "files/HDialog.h"
#include "news/HArticleItem.h"
#include "news/HArticleList.h"
#include "news/HArticleView.h"
#include "news/HCategoryItem.h"
#include "news/HCategoryList.h"
#include "news/HNewsCaption.h"
#include "news/HPostThreadWindow.h"
#include "news/NewsMessages.h"
#include "news/NewsToolBar.h"
#include "store/HPrefs.h"
#include "widgets/MessageBridge.h"

#include "widgets/WindowKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <algorithm>

using namespace newsmsg;

HNews15Window::HNews15Window(NewsContext context, QWidget* parent)
    : QMainWindow(parent), m_context(std::move(context))
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("News"));
    setMinimumSize(350, 350);
    m_context.PlaceFrame("news15_rect", *this, QSize(900, 600));
    WindowKeys::AddCloseKeys(*this);  // a window to read: nothing typed here to lose

    BuildToolBar();
    auto* central = new QWidget(this);
    m_caption = new HNewsCaption(central);
    m_caption->setObjectName(QStringLiteral("caption"));

    m_outer = new QSplitter(Qt::Horizontal, central);
    m_outer->setHandleWidth(5);
    m_outer->setChildrenCollapsible(false);
    m_categories =
        new HCategoryList(m_context.prefs, Messenger(), m_context.application, m_caption, m_outer);
    m_categories->setObjectName(QStringLiteral("catelist"));
    m_categories->setAccessibleName(tr("News categories"));
    m_inner = new QSplitter(Qt::Vertical, m_outer);
    m_inner->setHandleWidth(5);
    m_inner->setChildrenCollapsible(false);
    m_articles = new HArticleList(m_context.prefs, m_context.application, m_caption, m_inner);
    m_articles->setObjectName(QStringLiteral("artlist"));
    m_articles->setAccessibleName(tr("Articles"));
    m_view = new HArticleView(m_context.prefs, m_inner);
    m_view->setObjectName(QStringLiteral("articleview"));
    m_outer->addWidget(m_categories);
    m_outer->addWidget(m_inner);
    m_inner->addWidget(m_articles);
    m_inner->addWidget(m_view);
    m_outer->setStretchFactor(1, 1);
    m_inner->setStretchFactor(1, 1);
    const int vbar = std::max(m_context.prefs.GetInt32("news_vbar_pos"), 40);
    const int hbar = std::max(m_context.prefs.GetInt32("news_hbar_pos"), 40);
    m_outer->setSizes({vbar, std::max(width() - vbar, 100)});
    m_inner->setSizes({hbar, std::max(height() - hbar, 100)});

    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_outer, 1);
    layout->addWidget(m_caption);
    setCentralWidget(central);

    // Delete acts on the list last clicked or focused.
    for (QWidget* list : {static_cast<QWidget*>(m_categories), static_cast<QWidget*>(m_articles)}) {
        list->installEventFilter(this);
        static_cast<QAbstractScrollArea*>(list)->viewport()->installEventFilter(this);
    }
    m_caption->SetLabel(tr("Getting News Categories…"));
    m_caption->StartBarberPole();
    ChatUtils::AddZoomShortcut(*this);
    UpdateRights();
    // The server may change what the user may do at any time; the pulse keeps the buttons right.
    auto* pulse = new QTimer(this);
    connect(pulse, &QTimer::timeout, this, [this] { UpdateRights(); });
    pulse->start(500);
    // What the window is for has the focus first, not the tool bar before it.
    m_categories->setFocus(Qt::OtherFocusReason);
}

HNews15Window::~HNews15Window() = default;

kit::Messenger HNews15Window::Messenger() const
{
    return m_bridge->Messenger();
}

void HNews15Window::BuildToolBar()
{
    m_toolBar = new NewsToolBar(Messenger(), this);
    m_toolBar->AddButton("refreshbtn", "BMP:REFRESH", kRefresh, tr("Refresh Groups"));
    m_toolBar->addSeparator();
    m_toolBar->AddButton("bundlebtn", "BMP:BUNDLE", kCreateFolder, tr("Create new folder"));
    m_toolBar->AddButton("categorybtn", "BMP:FOLDER", kCreateCategory, tr("Create new category"));
    m_toolBar->addSeparator();
    m_toolBar->AddButton("articlebtn", "BMP:POST", kPostArticle, tr("Post new article"));
    m_toolBar->AddButton("replybtn", "BMP:REPLY", kReply, tr("Reply"));
    m_toolBar->addSeparator();
    m_toolBar->AddButton("trashbtn", "BMP:TRASH", kDelete, tr("Delete"));
    addToolBar(m_toolBar);
}

void HNews15Window::UpdateRights()
{
    const auto set = [this](uint32_t what, bool on) {
        if (QAction* a = m_toolBar->Button(what)) a->setEnabled(on);
    };
    set(kCreateFolder, m_context.Allowed(AccessBits::NewsCreateFolder));
    set(kCreateCategory, m_context.Allowed(AccessBits::NewsCreateCategory));
    set(kPostArticle, m_context.Allowed(AccessBits::NewsPostArticle));
    set(kReply, m_context.Allowed(AccessBits::NewsPostArticle));
    set(kDelete, m_context.Allowed(AccessBits::NewsDeleteArticle) ||
                     m_context.Allowed(AccessBits::NewsDeleteCategory) ||
                     m_context.Allowed(AccessBits::NewsDeleteFolder));
}

void HNews15Window::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case H_NEWS_FOLDER_RECEIVED:
            ReceiveFolder(message);
            break;
        case H_NEWS_CATEGORY_RECEIVED:
            ReceiveCategory(message);
            break;
        case H_NEWS_ARTICLE_RECEIVED:
            ReceiveArticle(message);
            break;
        case MSG_NEWS_REQUEST_FAILED:
            RequestFailed(message);
            break;
        case kCategorySelected:
            // The article on show belonged to the category left.
            m_articles->RemoveAll();
            m_view->ResetAll();
            break;
        case kArticlePosted:
            Posted(message);
            break;
        case kRefresh:
            Refresh();
            break;
        case kCreateFolder:
            Create(H_NEWS_CREATE_FOLDER);
            break;
        case kCreateCategory:
            Create(H_NEWS_CREATE_CATEGORY);
            break;
        case kPostArticle:
            PostArticle();
            break;
        case kReply:
            Reply();
            break;
        case kDelete:
            Delete();
            break;
        case kToolbarState:
        default:
            break;
    }
}

void HNews15Window::StopCaption(const QString& label)
{
    m_caption->SetLabel(label);
    m_caption->StopBarberPole();
}

void HNews15Window::ReceiveFolder(const kit::Message& message)
{
    StopCaption();
    const auto* folder = message.Body<hl::NewsFolder>();
    if (!folder || folder->entries.empty()) return;
    const auto parent = uint32_t(folder->index);
    // The row asked about may have gone (closed or refreshed) while the answer was on its way.
    if (!m_categories->BeginContents(parent)) return;
    for (const hl::NewsFolderItem& entry : folder->entries)
        m_categories->AddCategory(entry, parent);
    RestoreRows(parent);
}

void HNews15Window::RestoreRows(uint32_t parent)
{
    if (m_restore.bundles.empty() && m_restore.selected.empty()) return;
    QList<QTreeWidgetItem*> rows;
    if (parent == 0) {
        for (int i = 0; i < m_categories->topLevelItemCount(); ++i)
            rows << m_categories->topLevelItem(i);
    } else if (QTreeWidgetItem* above = m_categories->FindItem(parent)) {
        for (int i = 0; i < above->childCount(); ++i) rows << above->child(i);
    }
    for (QTreeWidgetItem* row : rows) {
        auto* item = static_cast<HCategoryItem*>(row);
        if (item->IsBundle() && std::erase(m_restore.bundles, item->Path()) > 0)
            m_categories->expandItem(item);  // asks the server for its contents again
        if (!m_restore.selected.empty() && item->Path() == m_restore.selected) {
            m_restore.selected.clear();
            m_categories->setCurrentItem(item);  // a category asks for its articles again
        }
    }
}

void HNews15Window::ReceiveCategory(const kit::Message& message)
{
    const auto* list = message.Body<hl::NewsArticleList>();
    if (!list) return;
    const hl::NewsPath& category = list->category;
    const HCategoryItem* selected = m_categories->SelectedCategory();
    const bool current = selected && selected->Type() == HCategoryItem::kCategory;
    // The list of a category the user has left: dropped, and a later answer is still awaited
    // when another category is selected now.
    if (!current || selected->Path() != category) {
        if (!current) StopCaption();
        return;
    }
    StopCaption();
    m_articles->RemoveAll();
    m_articles->SetCategory(category);
    m_articles->AddArticles(list->articles);
    SelectAfterList(category);
}

void HNews15Window::SelectAfterList(const hl::NewsPath& category)
{
    HArticleItem* chosen = nullptr;
    if (m_ownPost && m_ownPost->category == category) {
        // The newest article with the post's subject that was not there before.
        for (QTreeWidgetItemIterator it(m_articles); *it; ++it) {
            auto* item = static_cast<HArticleItem*>(*it);
            if (item->Subject() != m_ownPost->subject || m_ownPost->before.count(item->Index()))
                continue;
            if (!chosen || item->Index() > chosen->Index()) chosen = item;
        }
        m_ownPost.reset();
        m_restore.article.reset();
    } else if (m_restore.article) {
        chosen = m_articles->FindArticle(*m_restore.article);
        m_restore.article.reset();
    }
    if (!chosen) return;
    m_articles->setCurrentItem(chosen);  // and asks for the article, as a click does
    m_articles->scrollToItem(chosen);
}

void HNews15Window::Posted(const kit::Message& message)
{
    // Only the list on show is asked again: another category shows the post when visited.
    const HCategoryItem* selected = m_categories->SelectedCategory();
    const auto* posted = message.Body<ArticlePosted>();
    if (!posted) return;
    const hl::NewsPath& category = posted->category;
    if (!selected || selected->Type() != HCategoryItem::kCategory || selected->Path() != category)
        return;
    OwnPost post{category, posted->subject, {}};
    if (m_articles->Category() == category) {
        for (QTreeWidgetItemIterator it(m_articles); *it; ++it)
            post.before.insert(static_cast<HArticleItem*>(*it)->Index());
    }
    m_ownPost = std::move(post);
    m_context.application.SendMessage(
        kit::Message::Of(H_NEWS_CATEGORY_REQUEST, hl::NewsCategoryRequest{category}));
    m_caption->SetLabel(tr("Getting Article List…"));
    m_caption->StartBarberPole();
}

void HNews15Window::ReceiveArticle(const kit::Message& message)
{
    const HArticleItem* selected = m_articles->SelectedArticle();
    const auto* article = message.Body<hl::NewsArticle>();
    if (!article) return;
    if (!selected || article->category != m_articles->Category() ||
        article->article != selected->Index()) {
        if (!selected) StopCaption();
        return;
    }
    StopCaption();
    m_view->SetSubject(article->subject);
    m_view->SetSender(article->sender);
    // In the list's form, so the header and the list write the article's date one way.
    m_view->SetDate(selected->Time() != 0
                        ? HArticleItem::DateText(time_t(selected->Time())).toStdString()
                        : article->date);
    m_view->SetArticle(article->text);
}

void HNews15Window::RequestFailed(const kit::Message& message)
{
    const auto* failed = message.Body<hl::NewsRequestFailed>();
    if (!failed) return;
    switch (failed->request) {
        case TASK_NEWS_FOLDER:
        case TASK_NEWS_CATEGORY:
        case TASK_NEWS_ARTICLE:
            StopCaption(QString::fromStdString(failed->text));
            break;
        default:
            break;
    }
}

void HNews15Window::Refresh()
{
    // What is open now is opened again as the answers come: bundles, the selected row and the
    // article on show.
    m_restore = Restore{};
    for (QTreeWidgetItemIterator it(m_categories); *it; ++it) {
        auto* item = static_cast<HCategoryItem*>(*it);
        if (item->IsBundle() && item->isExpanded()) m_restore.bundles.push_back(item->Path());
    }
    if (const HCategoryItem* selected = m_categories->SelectedCategory()) {
        m_restore.selected = selected->Path();
        const HArticleItem* article = m_articles->SelectedArticle();
        if (article && selected->Type() == HCategoryItem::kCategory &&
            m_articles->Category() == selected->Path())
            m_restore.article = article->Index();
    }
    m_ownPost.reset();
    m_articles->RemoveAll();
    m_categories->RemoveAll();
    m_view->ResetAll();
    m_context.application.SendMessage(kit::Message::Of(kFolderRequest, hl::NewsFolderRequest{}));
    m_categories->StartBarberPole(tr("Getting News Categories…"));
}

void HNews15Window::Create(uint32_t engineCode)
{
    const AccessBits::Bit right = engineCode == H_NEWS_CREATE_FOLDER
                                      ? AccessBits::NewsCreateFolder
                                      : AccessBits::NewsCreateCategory;
    if (!m_context.Allowed(right)) return;
    const QList<QTreeWidgetItem*> selected = m_categories->selectedItems();
    const auto* item = selected.isEmpty() ? nullptr : static_cast<HCategoryItem*>(selected[0]);
    if (item && item->Type() == HCategoryItem::kCategory) return;
    const hl::NewsPath in = item ? item->Path() : hl::NewsPath();
    const auto create = [engineCode, in](const std::string& typed) {
        return kit::Message::Of(engineCode, hl::NewsCreate{in, typed});
    };
    (new HDialog(m_context.prefs, tr("New Folder"), create, tr("Folder name:"), tr("Create"),
                 m_context.engine, QSize(250, 80)))
        ->show();
}

void HNews15Window::PostArticle()
{
    if (!m_context.Allowed(AccessBits::NewsPostArticle)) return;
    const HCategoryItem* item = m_categories->SelectedCategory();
    if (!item || item->Type() != HCategoryItem::kCategory) return;
    // The selected category, even before its list has come: a post goes where the user looks.
    OpenEditor(item->Path(), QString(), 0);
}

void HNews15Window::Reply()
{
    if (!m_context.Allowed(AccessBits::NewsPostArticle)) return;
    const HArticleItem* article = m_articles->SelectedArticle();
    if (!article) return;
    // One "Re: " however long the thread: a reply to a reply keeps the subject as it is.
    const std::string& original = article->Subject();
    const bool isReply = original.size() >= 3 && (original[0] == 'R' || original[0] == 'r') &&
                         (original[1] == 'e' || original[1] == 'E') && original[2] == ':';
    OpenEditor(m_articles->Category(),
               QString::fromStdString(isReply ? original : "Re: " + original), article->Index());
}

void HNews15Window::OpenEditor(const hl::NewsPath& category, const QString& subject, uint16_t reply)
{
    auto* editor =
        new HPostThreadWindow(m_context.application, tr("Post article"), category, subject, reply);
    editor->SetPostedTarget(Messenger());
    editor->show();
}

void HNews15Window::Delete()
{
    if (m_focusList == m_categories) {
        const QList<QTreeWidgetItem*> selected = m_categories->selectedItems();
        if (selected.isEmpty()) return;
        const auto* item = static_cast<HCategoryItem*>(selected[0]);
        if (!m_context.Allowed(item->IsBundle() ? AccessBits::NewsDeleteFolder
                                                : AccessBits::NewsDeleteCategory))
            return;
        AskToDelete(kit::Message::Of(H_NEWS_DELETE_CATEGORY, hl::NewsCategoryDelete{item->Path()}));
    } else if (m_focusList == m_articles) {
        const HArticleItem* article = m_articles->SelectedArticle();
        if (!article || !m_context.Allowed(AccessBits::NewsDeleteArticle)) return;
        AskToDelete(kit::Message::Of(
            H_NEWS_DELETE_THREAD, hl::NewsArticleDelete{m_articles->Category(), article->Index()}));
    }
}

void HNews15Window::AskToDelete(kit::Message request)
{
    // Not exec(): engine events keep arriving while the question waits.
    auto* box =
        new QMessageBox(QMessageBox::Critical, tr("Caution"), tr("Would you like to delete it?"),
                        QMessageBox::Ok | QMessageBox::Cancel, this);
    box->setObjectName(QStringLiteral("caution"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setDefaultButton(QMessageBox::Cancel);
    const kit::Messenger engine = m_context.engine;
    connect(box, &QMessageBox::buttonClicked, this,
            [box, engine, request](QAbstractButton* button) {
                if (box->standardButton(button) == QMessageBox::Ok) engine.SendMessage(request);
            });
    box->open();
}

bool HNews15Window::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        QObject* list = watched == m_categories->viewport() ? m_categories
                        : watched == m_articles->viewport() ? m_articles
                                                            : watched;
        if (list == m_categories || list == m_articles) m_focusList = static_cast<QWidget*>(list);
    }
    return QMainWindow::eventFilter(watched, event);
}

void HNews15Window::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        m_articles->RemoveAll();
        m_categories->RemoveAll();
        HPrefs& prefs = m_context.prefs;
        const QList<int> inner = m_inner->sizes();
        const QList<int> outer = m_outer->sizes();
        if (!inner.isEmpty()) prefs.SetData("news_hbar_pos", int32_t(inner[0]));
        if (!outer.isEmpty()) prefs.SetData("news_vbar_pos", int32_t(outer[0]));
        m_context.SaveFrame("news15_rect", *this);
        m_context.owner.SendMessage(kNews15Closed);
    }
    event->accept();
}
