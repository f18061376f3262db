#pragma once

#include <QString>
#include <QWidget>

class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;

// A label and a button that pops up a menu, the button showing the chosen item, as a radio
// menu shows its marked item. The button carries the field's name.
class MenuField : public QWidget {
    Q_OBJECT
public:
    MenuField(const QString& name, const QString& label, QWidget* parent = nullptr);

    QMenu* Menu() const { return m_menu; }
    QPushButton* Button() const { return m_button; }
    QLabel* Label() const { return m_label; }
    void SetText(const QString& text);

    // A radio item: one of the group, checkable; choosing it marks it and shows its label.
    QAction* AddRadioItem(const QString& text, const QVariant& data);
    QActionGroup* Group() const { return m_group; }
    // The marked radio item, or null when none is.
    QAction* Marked() const;
    // Marks the radio item with that data (none when no item has it) and shows it.
    void Mark(const QVariant& data);

private:
    QLabel* m_label;
    QPushButton* m_button;
    QMenu* m_menu;
    QActionGroup* m_group;
};
