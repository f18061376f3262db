#include "files/HDialog.h"

#include "store/HPrefs.h"
#include "store/TextUtils.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QVBoxLayout>

HDialog::HDialog(const HPrefs& prefs, const QString& title, kit::Message message,
                 const QString& label, const QString& buttonLabel, kit::Messenger target,
                 QSize size, QWidget* parent, TextForm form)
    : QDialog(parent),
      m_prefs(prefs),
      m_message(std::move(message)),
      m_target(std::move(target)),
      m_form(form)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(title);

    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("bgview"));
    background->setAutoFillBackground(true);
    background->setBackgroundRole(QPalette::Window);

    auto* caption = new QLabel(label, background);
    caption->setObjectName(QStringLiteral("label"));
    caption->setFixedWidth(QFontMetrics(caption->font()).horizontalAdvance(label) + 2);
    m_text = new QLineEdit(background);
    m_text->setObjectName(QStringLiteral("text"));
    caption->setBuddy(m_text);
    m_button = new QPushButton(buttonLabel, background);
    m_button->setObjectName(QStringLiteral("button"));
    m_button->setDefault(true);
    m_cancel = new QPushButton(tr("Cancel"), background);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QWidget::close);

    const kit::Messenger self = Messenger();
    connect(m_button, &QPushButton::clicked, this, [self] { self.SendMessage(kOkCode); });
    // Enter in the field presses the default button, so it needs no handler of its own.
    auto* closeKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_W), this);
    connect(closeKey, &QShortcut::activated, this, &QWidget::close);

    auto* field = new QHBoxLayout;
    field->addWidget(caption);
    field->addWidget(m_text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_button);
    auto* inner = new QVBoxLayout(background);
    inner->addLayout(field);
    inner->addStretch(1);
    inner->addLayout(buttons);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    // Not zoomable, not resizable: the size the caller gave, or what the contents need.
    setFixedSize(size.expandedTo(minimumSizeHint()));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (parent && parent->screen()) screen = parent->screen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
    m_text->setFocus(Qt::OtherFocusReason);
}

HDialog::HDialog(const HPrefs& prefs, const QString& title, Maker maker, const QString& label,
                 const QString& buttonLabel, kit::Messenger target, QSize size, QWidget* parent)
    : HDialog(prefs, title, kit::Message(), label, buttonLabel, std::move(target), size, parent)
{
    m_maker = std::move(maker);
}

HDialog::~HDialog() = default;

void HDialog::MessageReceived(const kit::Message& message)
{
    if (message.what == kOkCode) Accept();
}

void HDialog::Accept()
{
    const QString typed = m_text->text();
    if (typed.isEmpty() || m_done) return;
    m_done = true;
    if (m_maker) {
        m_target.SendMessage(m_maker(typed.toStdString()));
        close();
        return;
    }
    std::string text = typed.toStdString();
    if (m_form == TextForm::Wire)
        TextUtils::ConvertFromUTF8(text, m_prefs.GetInt32("encoding") - 1);
    kit::Message done = m_message;
    done.RemoveName("text");
    done.AddString("text", text);
    m_target.SendMessage(std::move(done));
    close();
}
