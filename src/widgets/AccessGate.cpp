#include "widgets/AccessGate.h"
#include "widgets/AccessWords.h"

#include <QAction>
#include <QVariant>

namespace {

// Where the action's own tool tip waits while the reason stands in for it.
constexpr const char* kOwnTip = "kob_own_tool_tip";

}  // namespace

void AccessGate::Apply(QAction& action, const std::optional<AccessBits>& access,
                       AccessBits::Bit bit)
{
    if (!action.property(kOwnTip).isValid()) action.setProperty(kOwnTip, action.toolTip());
    if (Forbids(access, bit)) {
        action.setEnabled(false);
        action.setToolTip(AccessWords::WhyNot(*access, bit));
    } else {
        action.setToolTip(action.property(kOwnTip).toString());
    }
}
