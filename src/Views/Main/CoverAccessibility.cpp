#include "Views/Main/CoverAccessibility.h"

#include "Platform/AccessibilityBridge.h"
#include "Platform/AccessibilityGuard.h"
#include "Settings/LockScreenView.h"
#include "Views/Detail/DetailAccessibility.h"
#include "Views/Main/ContentView.h"

#include <QAccessible>

namespace {

/// The ContentView that holds `object` beneath its columns (anything of it but the cover), else null.
const ContentView* holdingView(const QObject* object)
{
    const QObject* below = nullptr;
    for (const QObject* o = object; o; below = o, o = o->parent()) {
        if (const auto* view = qobject_cast<const ContentView*>(o)) {
            return below && below != view->lockScreen() ? view : nullptr;
        }
    }
    return nullptr;
}

QAccessible::UpdateHandler g_next = nullptr;

/// The object an event is about: its own, or the nearest object above an interface that has none
/// (a cell of a list).
const QObject* sourceOf(QAccessibleEvent* event)
{
    if (event->object()) {
        return event->object();
    }
    for (QAccessibleInterface* iface = event->accessibleInterface(); iface; iface = iface->parent()) {
        if (iface->object()) {
            return iface->object();
        }
    }
    return nullptr;
}

void coverUpdateHandler(QAccessibleEvent* event)
{
    if (vsp::cover::liesUnderCover(sourceOf(event))) {
        return;
    }
    if (g_next) {
        g_next(event);
    } else {
        vsp::accessibility::sendToPlatform(event);
    }
}

} // namespace

namespace vsp::cover {

void installAccessibilityGuard()
{
    // The app installs the factory at its start; a view made without that (a tool, a test) still gets
    // guarded interfaces for what is made from now on. The detail's texts are among what it makes.
    vsp::detail::installAccessibleText();
    vsp::accessibility::installFactory();
    vsp::accessibility::setConcealment(liesUnderCover);
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(coverUpdateHandler);
    if (previous != coverUpdateHandler) {
        g_next = previous;
    }
}

bool liesUnderCover(const QObject* object)
{
    const ContentView* view = holdingView(object);
    return view && view->isCovered();
}

} // namespace vsp::cover
