#include "transferui/TaskRowAccessible.h"

#include "transferui/HTaskView.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

QAccessibleInterface* TaskRowFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("HTaskView") && object && object->isWidgetType())
        return new TaskRowAccessible(static_cast<HTaskView*>(object));
    return nullptr;
}

}  // namespace

TaskRowAccessible::TaskRowAccessible(HTaskView* row)
    : QAccessibleWidget(row, QAccessible::ProgressBar)
{
}

void TaskRowAccessible::Install()
{
    static const bool installed = [] {
        QAccessible::installFactory(TaskRowFactory);
        return true;
    }();
    (void)installed;
}

const HTaskView* TaskRowAccessible::Row() const
{
    return static_cast<const HTaskView*>(object());
}

QString TaskRowAccessible::text(QAccessible::Text t) const
{
    const HTaskView* row = Row();
    switch (t) {
        case QAccessible::Name:
            return row->accessibleName().isEmpty() ? row->Label() : row->accessibleName();
        case QAccessible::Description: {
            QString state = row->TrailingText();
            if (state.isEmpty() && row->IsBusy())
                state = QCoreApplication::translate("HTaskView", "Connecting");
            return state;
        }
        case QAccessible::Value:
            if (row->IsFinished()) return row->TrailingText();
            if (row->MaxValue() == 0) return QString();
            return QStringLiteral("%1%").arg(int(double(std::min(row->Value(), row->MaxValue())) *
                                                 100.0 / double(row->MaxValue())));
        default:
            return QAccessibleWidget::text(t);
    }
}

QAccessible::State TaskRowAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    if (Row()->IsBusy()) s.busy = true;
    return s;
}

void* TaskRowAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QVariant TaskRowAccessible::currentValue() const
{
    return QVariant::fromValue<qulonglong>(Row()->Value());
}

QVariant TaskRowAccessible::maximumValue() const
{
    return QVariant::fromValue<qulonglong>(Row()->MaxValue());
}

QVariant TaskRowAccessible::minimumValue() const
{
    return QVariant::fromValue<qulonglong>(0);
}
