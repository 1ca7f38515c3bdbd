#include "Model/ThreadPriority.h"

#include <sys/resource.h>

namespace vsp {

void yieldToGuiThread()
{
    thread_local const bool lowered = setpriority(PRIO_PROCESS, 0, kBackgroundNiceness) == 0;
    (void)lowered;
}

} // namespace vsp
