#include "chat/HInfoWindow.h"

#include "store/HPrefs.h"
#include "store/TextUtils.h"
#include "widgets/CTextView.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include <string>

HInfoWindow::HInfoWindow(const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);

    m_view = new CTextView(this);
    m_view->setObjectName(QStringLiteral("infoview"));
    m_view->setAccessibleName(tr("Information"));
    m_view->setReadOnly(true);
    m_view->setLineWrapMode(QTextEdit::WidgetWidth);
    m_view->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    m_view->SetText(text);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);

    WindowKeys::AddCloseKeys(*this);  // nothing typed here to lose
    resize(kWidth, kHeight);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) move(screen->availableGeometry().center() - rect().center());
    WindowPlacement::AvoidCovering(*this);
}

QString HInfoWindow::FromWire(const HPrefs& prefs, std::string_view text)
{
    std::string shown(text);
    TextUtils::ConvertReturnsToLF(shown);
    if (const int32_t encoding = prefs.GetInt32("encoding"); encoding != 0)
        TextUtils::ConvertToUTF8(shown, encoding - 1);
    return QString::fromUtf8(shown.data(), qsizetype(shown.size()));
}

HInfoWindow* HInfoWindow::UserInfo(std::string_view nick, std::string_view info, QWidget* parent)
{
    const auto utf8 = [](std::string_view text) {
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    };
    return new HInfoWindow(tr("User Info: %1").arg(utf8(nick)), utf8(info), parent);
}

HInfoWindow* HInfoWindow::FileInfo(const HPrefs& prefs, std::string_view text, QWidget* parent)
{
    return new HInfoWindow(tr("File information"), FromWire(prefs, text), parent);
}
