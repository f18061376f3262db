#include "dialogs/MenuField.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

MenuField::MenuField(const QString& name, const QString& label, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(label, this);
    m_button = new QPushButton(this);
    m_button->setObjectName(name);
    m_button->setAutoDefault(false);
    m_menu = new QMenu(m_button);
    m_button->setMenu(m_menu);
    m_group = new QActionGroup(this);
    m_group->setExclusive(true);
    row->addWidget(m_label);
    row->addWidget(m_button, 1);
}

void MenuField::SetText(const QString& text)
{
    // The menu's own arrow shows it is a menu; an "&" in a name is no mnemonic.
    QString shown = text;
    m_button->setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
}

QAction* MenuField::AddRadioItem(const QString& text, const QVariant& data)
{
    QAction* item = m_menu->addAction(text);
    item->setCheckable(true);
    item->setData(data);
    m_group->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { SetText(item->text()); });
    return item;
}

QAction* MenuField::Marked() const
{
    return m_group->checkedAction();
}

void MenuField::Mark(const QVariant& data)
{
    for (QAction* item : m_group->actions()) {
        if (item->data() == data) {
            item->setChecked(true);
            SetText(item->text());
            return;
        }
    }
    if (QAction* marked = m_group->checkedAction()) marked->setChecked(false);
    SetText(QString());
}
