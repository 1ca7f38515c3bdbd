#pragma once

#include "Theme/Spring.h"

#include <QPixmap>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace vsp {
class TransitionOverlay;
}

namespace vsp::detail {

class FocusChangeMotion;

/// The detail's three layouts, in the order of their pages.
enum class DetailLayout { Read, Edit, Focus };

/// Starting and ending an edit in the column.
inline constexpr vsp::Spring kEditSpring{0.25, 1.0};
/// Photos and voice notes coming into and leaving an edit.
inline constexpr vsp::Spring kAttachmentSpring{0.3, 1.0};
/// The focus overlay's Done and exit leave focus mode with this spring.
inline constexpr vsp::Spring kOverlayLeaveSpring{0.35, 0.78};
/// Focus mode switched by the View menu, or by anything but the detail's own buttons.
inline constexpr vsp::Spring kMenuFocusSpring{0.35, 1.0};

/// Cross-fades `pages` from the layout on screen to the one it shows once laid out, with `spring`; a
/// fade still `running` over it is finished and the new one starts from its frame. `shown` keeps the
/// picture of the pages from one fade to the next. `movingPiece` is the format bar of the edit layout
/// when that layout shows (it comes down from the top edge as the layout comes in and goes back up as it
/// leaves), else nothing. Returns the fade, started.
vsp::TransitionOverlay* crossFadePages(QWidget* pages, vsp::Spring spring, vsp::TransitionOverlay* running,
                                       QPixmap* shown, const std::function<std::optional<QRect>()>& movingPiece);

/// Gives each part of a change of focus mode from layout `before` to `after` its springs: `trigger` is
/// the one the change was made with (the toolbar's, the overlay's or the menu's).
void setFocusChangeSprings(FocusChangeMotion& motion, DetailLayout before, DetailLayout after, vsp::Spring trigger);

/// Plays a change of focus mode over `host` (the detail), in its background colour. Returns the overlay,
/// started; it takes the motion's new look once the layouts are laid out.
vsp::TransitionOverlay* playFocusChange(QWidget* host, const std::shared_ptr<FocusChangeMotion>& motion);

} // namespace vsp::detail
