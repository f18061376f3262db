#include "OutOfOrderReplies.h"

namespace kobtest {

bool OutOfOrderReplies::Flush()
{
    bool ok = true;
    for (auto it = m_held.rbegin(); it != m_held.rend(); ++it) ok = m_connection.Send(*it) && ok;
    m_held.clear();
    return ok;
}

}  // namespace kobtest
