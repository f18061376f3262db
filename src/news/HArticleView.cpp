#include "news/HArticleView.h"

#include "chat/ChatUtils.h"
#include "widgets/URLTextView.h"

#include <QGridLayout>
#include <QLabel>

namespace {

QLabel* AddRow(QGridLayout* grid, int row, const QString& caption, const char* name,
               QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    auto* value = new QLabel(parent);
    value->setObjectName(QString::fromUtf8(name));
    // Server text is never markup.
    value->setTextFormat(Qt::PlainText);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(label, row, 0);
    grid->addWidget(value, row, 1);
    return value;
}

}  // namespace

HArticleView::HArticleView(const HPrefs& prefs, QWidget* parent) : QWidget(parent), m_prefs(prefs)
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(4, 4, 4, 2);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    m_subject = AddRow(grid, 0, tr("Subject:"), "subject", this);
    m_sender = AddRow(grid, 1, tr("Sender:"), "sender", this);
    m_date = AddRow(grid, 2, tr("Date:"), "date", this);
    grid->setColumnStretch(1, 1);

    m_text = new URLTextView(this);
    m_text->setObjectName(QStringLiteral("textview"));
    m_text->setAccessibleName(tr("Article text"));
    m_text->setReadOnly(true);
    m_text->setAcceptRichText(false);
    m_text->setLineWrapMode(QTextEdit::WidgetWidth);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(grid);
    layout->addWidget(m_text, 1);
}

void HArticleView::SetSubject(const std::string& subject)
{
    m_subject->setText(QString::fromStdString(subject));
}

void HArticleView::SetSender(const std::string& sender)
{
    m_sender->setText(QString::fromStdString(sender));
}

void HArticleView::SetDate(const std::string& date)
{
    QString shown = ChatUtils::Utf8(date);
    while (shown.endsWith(QLatin1Char('\n'))) shown.chop(1);
    m_date->setText(shown);
}

void HArticleView::SetArticle(const std::string& text)
{
    m_text->SetText(QString::fromStdString(text));
}

void HArticleView::ResetAll()
{
    m_subject->clear();
    m_sender->clear();
    m_date->clear();
    m_text->SetText(QString());
}

QString HArticleView::Subject() const
{
    return m_subject->text();
}

QString HArticleView::Sender() const
{
    return m_sender->text();
}

QString HArticleView::Date() const
{
    return m_date->text();
}

QString HArticleView::Article() const
{
    return m_text->toPlainText();
}
