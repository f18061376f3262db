#include "dialogs/FirstNickDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

FirstNickDialog::FirstNickDialog(const QString& prefilled, QWidget* parent)
    : QDialog(parent), m_prefilled(prefilled)
{
    setWindowTitle(tr("Your Name"));
    auto* label =
        new QLabel(tr("The name others see you by on the servers you visit. You can change it "
                      "later in Preferences."),
                   this);
    label->setWordWrap(true);
    m_field = new QLineEdit(prefilled, this);
    m_field->setObjectName(QStringLiteral("nick"));
    m_field->selectAll();
    label->setBuddy(m_field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    m_field->setFocus(Qt::OtherFocusReason);
}

QString FirstNickDialog::Nick() const
{
    const QString typed = m_field->text().trimmed();
    return typed.isEmpty() ? m_prefilled : typed;
}
