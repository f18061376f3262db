#include "chat/HAgreeWindow.h"

#include "chat/ChatMessages.h"
#include "store/HPrefs.h"
#include "widgets/URLTextView.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

HAgreeWindow::HAgreeWindow(const HPrefs& prefs, const QString& title, std::string_view text,
                           QSize size, QWidget* parent, std::optional<kit::Messenger> answer)
    : QDialog(parent), m_prefs(prefs), m_answer(std::move(answer))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setWindowTitle(title);
    setMinimumSize(kMinWidth, kMinHeight);

    m_view = new URLTextView(this);
    m_view->setObjectName(QStringLiteral("agreeview"));
    m_view->setAccessibleName(tr("Agreement"));
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    // Unconverted text is most often laid out for a fixed-width font (banners, tables).
    m_view->setFont(QFontDatabase::systemFont(
        prefs.GetInt32("encoding") == 0 ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (m_answer) {
        buttons->addWidget(AnswerButton(tr("Disagree"), "disagree", chatmsg::kDisagree));
        QPushButton* agree = AnswerButton(tr("Agree"), "agree", chatmsg::kAgree);
        agree->setDefault(true);
        buttons->addWidget(agree);
    } else {
        auto* ok = new QPushButton(tr("OK"), this);
        ok->setObjectName(QStringLiteral("ok"));
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QWidget::close);
        buttons->addWidget(ok);
    }
    layout->addLayout(buttons);

    InsertAgreeMessage(text);

    resize(size.expandedTo(minimumSize()));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
}

HAgreeWindow* HAgreeWindow::Agreement(const HPrefs& prefs, std::string_view text, QWidget* parent)
{
    return new HAgreeWindow(prefs, tr("Agreement"), text, QSize(350, 300), parent);
}

HAgreeWindow* HAgreeWindow::AgreementToAnswer(const HPrefs& prefs, std::string_view text,
                                              kit::Messenger answer, QWidget* parent)
{
    return new HAgreeWindow(prefs, tr("Agreement"), text, QSize(350, 300), parent,
                            std::move(answer));
}

QPushButton* HAgreeWindow::AnswerButton(const QString& label, const char* name, uint32_t what)
{
    auto* button = new QPushButton(label, this);
    button->setObjectName(QString::fromLatin1(name));
    connect(button, &QPushButton::clicked, this, [this, what] {
        m_answer->SendMessage(kit::Message(what));
        close();
    });
    return button;
}

void HAgreeWindow::keyPressEvent(QKeyEvent* event)
{
    // The server waits for an answer: Escape would leave it waiting.
    if (m_answer && event->key() == Qt::Key_Escape) return event->accept();
    QDialog::keyPressEvent(event);
}

HAgreeWindow* HAgreeWindow::AdminMessage(const HPrefs& prefs, std::string_view text,
                                         QWidget* parent)
{
    return new HAgreeWindow(prefs, tr("Administrator message"), text, QSize(300, 200), parent);
}

void HAgreeWindow::AddMessage(std::string_view text)
{
    m_waiting.emplace_back(text);
    m_waitingBytes += text.size();
    // What would leave the window at once need not wait for it.
    while (m_waiting.size() > 1 &&
           (m_waitingBytes > size_t(kMaxCharacters) * 4 || m_waiting.size() > size_t(kMaxBlocks))) {
        m_waitingBytes -= m_waiting.front().size();
        m_waiting.pop_front();
    }
    if (!m_nextTurn) {
        m_nextTurn = new QTimer(this);
        m_nextTurn->setSingleShot(true);
        m_nextTurn->setInterval(0);
        connect(m_nextTurn, &QTimer::timeout, this, &HAgreeWindow::InsertWaiting);
    }
    if (!m_nextTurn->isActive()) m_nextTurn->start();
}

void HAgreeWindow::InsertWaiting()
{
    std::string all;
    for (const std::string& text : m_waiting) all += "\n" + text + "\n";
    m_waiting.clear();
    m_waitingBytes = 0;
    if (all.empty()) return;
    all.pop_back();  // InsertAgreeMessage ends the last one
    QTextDocument* document = m_view->document();
    document->setMaximumBlockCount(kMaxBlocks);
    InsertAgreeMessage(all);
    // One long line is one block: the characters are bounded too, cut at a block's start
    // where there is one, in one piece.
    if (const int over = document->characterCount() - kMaxCharacters; over > 0) {
        QTextCursor cut(document);
        cut.setPosition(over);
        if (!cut.atBlockStart() && cut.block().next().isValid() &&
            cut.block().next().position() < document->characterCount() - 1) {
            cut.setPosition(cut.block().next().position());
        }
        cut.setPosition(0, QTextCursor::KeepAnchor);
        cut.removeSelectedText();
    }
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    m_view->setTextCursor(end);
    m_view->ensureCursorVisible();
}

void HAgreeWindow::InsertAgreeMessage(std::string_view text)
{
    std::string shown(text);
    shown += '\n';
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromUtf8(shown.data(), qsizetype(shown.size())));
}
