#include "Model/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>

namespace vsp {

void yieldToGuiThread()
{
    thread_local const bool lowered = [] {
        // The idle class first: a thread in it never takes the processor from the GUI thread when it
        // wakes, where even the lowest niceness still did, for milliseconds at a time. The niceness
        // stays for where the class is not offered.
        const sched_param none{};
        const bool idle = sched_setscheduler(0, SCHED_IDLE, &none) == 0;
        return setpriority(PRIO_PROCESS, 0, kBackgroundNiceness) == 0 || idle;
    }();
    (void)lowered;
}

} // namespace vsp
