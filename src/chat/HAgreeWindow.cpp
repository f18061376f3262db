#include "chat/HAgreeWindow.h"

#include "store/HPrefs.h"
#include "store/TextUtils.h"
#include "widgets/URLTextView.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <string>

HAgreeWindow::HAgreeWindow(const HPrefs& prefs, const QString& title, std::string_view text,
                           QSize size, QWidget* parent)
    : QDialog(parent), m_prefs(prefs)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMinMaxButtonsHint);
    setWindowTitle(title);
    setMinimumSize(kMinWidth, kMinHeight);

    m_view = new URLTextView(this);
    m_view->setObjectName(QStringLiteral("agreeview"));
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    // Unconverted text is most often laid out for a fixed-width font (banners, tables).
    m_view->setFont(QFontDatabase::systemFont(
        prefs.GetInt32("encoding") == 0 ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QWidget::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);

    InsertAgreeMessage(text);

    resize(size.expandedTo(minimumSize()));
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
}

HAgreeWindow* HAgreeWindow::Agreement(const HPrefs& prefs, std::string_view text, QWidget* parent)
{
    return new HAgreeWindow(prefs, QStringLiteral("Agreement"), text, QSize(350, 300), parent);
}

HAgreeWindow* HAgreeWindow::AdminMessage(const HPrefs& prefs, std::string_view text,
                                         QWidget* parent)
{
    return new HAgreeWindow(prefs, QStringLiteral("Administrator message"), text, QSize(300, 200),
                            parent);
}

void HAgreeWindow::InsertAgreeMessage(std::string_view text)
{
    std::string shown(text);
    TextUtils::ConvertReturnsToLF(shown);
    if (const int32_t encoding = m_prefs.GetInt32("encoding"); encoding != 0)
        TextUtils::ConvertToUTF8(shown, encoding - 1);
    shown += '\n';
    QTextCursor end(m_view->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QString::fromUtf8(shown.data(), qsizetype(shown.size())));
}
