#include "accounts/HAccountEditor.h"

#include "engine/AccessRights.h"
#include "widgets/AccessWords.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using Group = AccessRights::Group;

// Where each group goes: Files fills the first column, the smaller groups share the others
// so that the columns come out about as tall.
struct Place {
    Group group;
    int row;
    int column;
};
constexpr Place kPlaces[] = {
    {Group::Files, 0, 0},          {Group::Chat, 0, 1}, {Group::Messaging, 1, 1},
    {Group::Administration, 2, 1}, {Group::News, 0, 2}, {Group::Users, 1, 2},
};

}  // namespace

HAccountEditor::HAccountEditor(QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout;
    m_login = new QLineEdit(this);
    m_login->setObjectName(QStringLiteral("login"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("name"));
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    form->addRow(tr("Login:"), m_login);
    form->addRow(tr("Name:"), m_name);
    form->addRow(tr("New password:"), m_password);

    auto* grid = new QGridLayout;
    for (const Place& place : kPlaces) {
        auto* box = new QGroupBox(AccessWords::GroupName(place.group), this);
        auto* column = new QVBoxLayout(box);
        for (const AccessRights::Right& right : AccessRights::All()) {
            if (right.group != place.group) continue;
            auto* check = new QCheckBox(AccessWords::Label(right.bit), box);
            check->setObjectName(QString::fromLatin1(right.key));
            connect(check, &QCheckBox::toggled, this, &HAccountEditor::Edited);
            column->addWidget(check);
            m_boxes[right.bit] = check;
        }
        column->addStretch(1);
        const int rows = place.group == Group::Files ? 3 : place.group == Group::Users ? 2 : 1;
        grid->addWidget(box, place.row, place.column, rows, 1);
    }
    grid->setRowStretch(3, 1);
    for (QLineEdit* edit : {m_login, m_name, m_password})
        connect(edit, &QLineEdit::textEdited, this, &HAccountEditor::Edited);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(form);
    layout->addLayout(grid, 1);
    Clear();
}

void HAccountEditor::SetAccount(const std::string& login, const std::string& name, bool hasPassword,
                                AccessBits access)
{
    m_new = false;
    m_base = access;
    m_login->setText(QString::fromStdString(login));
    m_login->setReadOnly(true);
    m_name->setText(QString::fromStdString(name));
    m_password->clear();
    m_password->setPlaceholderText(hasPassword ? tr("unchanged") : tr("none; type one to set it"));
    for (const auto& [bit, box] : m_boxes) {
        const QSignalBlocker quiet(box);
        box->setChecked(access.Allows(AccessBits::Bit(bit)));
    }
    setEnabled(true);
}

void HAccountEditor::SetNew()
{
    SetAccount("", "", false, AccessBits());
    m_new = true;
    m_login->setReadOnly(false);
    m_password->setPlaceholderText(tr("none"));
    m_login->setFocus();
}

void HAccountEditor::Clear()
{
    SetAccount("", "", false, AccessBits());
    m_password->setPlaceholderText({});
    setEnabled(false);
}

std::string HAccountEditor::Login() const
{
    return m_login->text().toStdString();
}

std::string HAccountEditor::Name() const
{
    return m_name->text().toStdString();
}

std::string HAccountEditor::Password() const
{
    return m_password->text().toStdString();
}

AccessBits HAccountEditor::Access() const
{
    AccessBits access = m_base;
    for (const auto& [bit, box] : m_boxes)
        access = access.With(AccessBits::Bit(bit), box->isChecked());
    return access;
}

QCheckBox* HAccountEditor::RightBox(AccessBits::Bit bit) const
{
    auto it = m_boxes.find(bit);
    return it == m_boxes.end() ? nullptr : it->second;
}
