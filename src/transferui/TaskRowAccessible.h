#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

class HTaskView;

// What a screen reader hears of a transfer row, which paints itself: a progress bar named by
// the row's label, its trailing text ("52.0 MB of 512 MB — 2.5 MB/s", "Done — 512 MB") as
// the description, and the bar's value and maximum.
class TaskRowAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit TaskRowAccessible(HTaskView* row);

    // Called by every row's constructor; installs the factory once.
    static void Install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleValueInterface: the bar, read only.
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 0; }

private:
    const HTaskView* Row() const;
};
