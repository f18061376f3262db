#include "widgets/AboutBox.h"

#include "widgets/Pictures.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Wide enough for a line of prose, narrow enough to read.
constexpr int kTextWidth = 380;

QLabel* Paragraph(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFixedWidth(kTextWidth);
    label->setTextInteractionFlags(Qt::TextBrowserInteraction);
    label->setOpenExternalLinks(true);
    return label;
}

}  // namespace

QString AboutBox::Description()
{
    return tr(
        "A desktop client for Hotline servers: public and private chat, private messages, "
        "threaded and flat news, the server's files, and downloads and uploads with a "
        "queue.");
}

QString AboutBox::Licence()
{
    return tr(
        "Copyright \u00A9 2026 The Kobaltrine developers. Kobaltrine is free software under "
        "the GNU General Public License, version 3 or later, and comes with no warranty.");
}

QString AboutBox::Credits()
{
    return tr(
        "The user icons, the toolbar and menu pictures and the sounds were drawn and "
        "synthesised for Kobaltrine by its own generators and are under the same licence.");
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("About Kobaltrine"));
    setObjectName(QStringLiteral("aboutbox"));

    auto* icon = new QLabel(this);
    icon->setPixmap(Pictures::Icon("APP:KOBALTRINE").pixmap(64, 64));
    icon->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QStringLiteral("Kobaltrine"), this);
    name->setObjectName(QStringLiteral("name"));
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    const QString version = QApplication::applicationVersion();
    auto* versionLine =
        new QLabel(version.isEmpty() ? tr("Version unknown") : tr("Version %1").arg(version),

                   this);
    versionLine->setObjectName(QStringLiteral("version"));

    const QString site = QString::fromLatin1(kHomePage);
    const QString mail = QString::fromLatin1(kContact);
    auto* links = Paragraph(
        QStringLiteral("<a href=\"%1\">%1</a> \u2014 <a href=\"mailto:%2\">%2</a>").arg(site, mail),
        this);

    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(versionLine);
    text->addSpacing(8);
    for (QLabel* l : {Paragraph(Description(), this), Paragraph(Licence(), this),
                      Paragraph(Credits(), this), links})
        text->addWidget(l);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addSpacing(12);
    row->addLayout(text);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // As large as the text needs, and no larger.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

AboutBox* AboutBox::Open(QWidget* parent)
{
    if (parent)
        if (auto* open = parent->findChild<AboutBox*>(); open && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    auto* box = new AboutBox(parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return box;
}
