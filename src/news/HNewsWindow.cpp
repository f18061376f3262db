#include "news/HNewsWindow.h"

#include "chat/ChatUtils.h"
#include "engine/HLMessages.h"
#include "engine/HLTask.h"
#include "news/HNewsCaption.h"
#include "news/HPostNewsDialog.h"
#include "news/NewsMessages.h"
#include "news/NewsToolBar.h"
#include "store/HPrefs.h"
#include "widgets/MessageBridge.h"
#include "widgets/URLTextView.h"

#include "widgets/WindowKeys.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QTimer>
#include <QVBoxLayout>

using namespace newsmsg;

HNewsWindow::HNewsWindow(NewsContext context, QWidget* parent)
    : QMainWindow(parent), m_context(std::move(context))
{
    m_bridge =
        std::make_unique<MessageBridge>([this](const kit::Message& m) { MessageReceived(m); });
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("News"));
    setMinimumSize(150, 150);
    m_context.PlaceFrame("news_rect", *this, QSize(900, 600));
    WindowKeys::AddCloseKeys(*this);  // a window to read: nothing typed here to lose

    m_toolBar = new NewsToolBar(Messenger(), this);
    m_toolBar->AddButton("postbtn", "BMP:POST", kOpenPostDialog, tr("Post Article"));
    m_toolBar->AddButton("refreshbtn", "BMP:REFRESH", kRefresh, tr("Refresh"));
    addToolBar(m_toolBar);

    auto* central = new QWidget(this);
    m_text = new URLTextView(central);
    m_text->setObjectName(QStringLiteral("textview"));
    m_text->setAccessibleName(tr("News"));
    m_text->setReadOnly(true);
    m_text->setAcceptRichText(false);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);
    m_caption = new HNewsCaption(central);
    m_caption->setObjectName(QStringLiteral("caption"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_caption);
    setCentralWidget(central);
    ApplyFont();

    const kit::Messenger self = Messenger();
    ChatUtils::AddShortcuts(*this, {QKeySequence(Qt::CTRL | Qt::Key_P)},
                            [self] { self.SendMessage(kOpenPostDialog); });
    ChatUtils::AddShortcuts(*this, {QKeySequence(QKeySequence::Refresh)},
                            [self] { self.SendMessage(kRefresh); });
    ChatUtils::AddZoomShortcut(*this);
    m_caption->SetLabel(tr("Getting News…"));
    m_caption->StartBarberPole();
    UpdateRights();
    // The server may change what the user may do at any time; the pulse keeps the buttons right.
    auto* pulse = new QTimer(this);
    connect(pulse, &QTimer::timeout, this, [this] { UpdateRights(); });
    pulse->start(500);
    // What the window is for has the focus first, not the tool bar before it.
    m_text->setFocus(Qt::OtherFocusReason);
}

HNewsWindow::~HNewsWindow() = default;

kit::Messenger HNewsWindow::Messenger() const
{
    return m_bridge->Messenger();
}

void HNewsWindow::ApplyFont()
{
    // Without conversion the text is most likely laid out for a fixed-width font.
    m_text->setFont(m_context.prefs.GetInt32("encoding") == 0
                        ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                        : QFontDatabase::systemFont(QFontDatabase::GeneralFont));
}

void HNewsWindow::UpdateRights()
{
    if (QAction* post = m_toolBar->Button(kOpenPostDialog))
        post->setEnabled(m_context.Allowed(AccessBits::NewsPostArticle));
}

void HNewsWindow::MessageReceived(const kit::Message& message)
{
    switch (message.what) {
        case kSetNews:
            m_caption->SetLabel(QString());
            m_caption->StopBarberPole();
            if (const auto* news = message.Body<hl::FlatNews>()) SetNews(news->text);
            break;
        case H_NEWS_POSTED:
            if (const auto* news = message.Body<hl::FlatNews>()) AddPosted(news->text);
            break;
        case kOpenPostDialog:
            OpenPostDialog();
            break;
        case kRefresh:
            Refresh();
            break;
        case MSG_NEWS_REQUEST_FAILED:
            if (const auto* failed = message.Body<hl::NewsRequestFailed>();
                failed && failed->request == TASK_NEWS_FILE) {
                m_caption->SetLabel(QString::fromStdString(failed->text));
                m_caption->StopBarberPole();
            }
            break;
        default:
            break;
    }
}

void HNewsWindow::SetNews(const std::string& text)
{
    m_text->SetText(QString::fromStdString(text));
}

void HNewsWindow::AddPosted(const std::string& text)
{
    m_text->SetText(QString::fromStdString(text) + m_text->toPlainText());
}

void HNewsWindow::Refresh()
{
    // The text stays until the new one is there: a failed request leaves something to read.
    m_caption->SetLabel(tr("Getting News…"));
    m_caption->StartBarberPole();
    m_context.application.SendMessage(kNewsRequest);
}

void HNewsWindow::OpenPostDialog()
{
    if (!m_context.Allowed(AccessBits::NewsPostArticle)) return;
    // Its own window: it outlives the news window.
    (new HPostNewsDialog(m_context.prefs, m_context.application))->show();
}

void HNewsWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        m_closed = true;
        m_context.owner.SendMessage(kNewsClosed);
        m_context.SaveFrame("news_rect", *this);
    }
    event->accept();
}
