#include "Views/Detail/DetailMotion.h"

#include "Theme/Palette.h"
#include "Theme/TransitionOverlay.h"
#include "Views/Detail/FocusChangeMotion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QRegion>

using vsp::Color;

namespace vsp::detail {

namespace {

/// Focus mode coming on starts an edit with this spring: the read layout goes with it.
constexpr vsp::Spring kFocusEditSpring{0.45, 0.82};
/// The focus layout fades in and out with its own spring.
constexpr vsp::Spring kFocusLayoutSpring{0.3, 1.0};
/// The read layout follows focus mode with its own spring (an entry read in focus mode).
constexpr vsp::Spring kReadFocusSpring{0.4, 1.0};

} // namespace

vsp::TransitionOverlay* crossFadePages(QWidget* pages, vsp::Spring spring, vsp::TransitionOverlay* running,
                                       QPixmap* shown, const std::function<std::optional<QRect>()>& movingPiece)
{
    // The old layout is the frame on screen: its pixels are copied from the window's last frame rather
    // than painted again (a long body shaped anew was most of the cost of Done). A frame that cannot be
    // read that way is pictured instead.
    auto from = std::make_shared<PicturedLook>();
    if (running) {
        // A switch while the last one still moves starts from the frame on screen: the host with the
        // overlay over it.
        *from = PicturedLook::shownOf(pages);
        if (from->isNull()) {
            from->rest = pages->grab();
        }
        running->finish();
    } else {
        *from = PicturedLook::shownOf(pages, movingPiece(), shown);
        if (from->isNull()) {
            *from = PicturedLook::of(pages, movingPiece());
        }
    }
    from->at = QPoint();
    // Only the old layout is pictured: the new one paints itself beneath the overlay, which veils it
    // in the background colour at the old layout's share, so the layout that goes fades out while the
    // one that comes fades in. Only a format bar that comes down needs a picture of its own.
    auto piece = std::make_shared<PicturedLook>();
    auto paint = [from, piece](QPainter& p, qreal t, const QPixmap&, const QPixmap&) {
        const QRect all(0, 0, p.device()->width(), p.device()->height());
        const QColor background = Color::vspBackground().resolve();
        const auto veil = [&](QRegion region, double share) {
            QColor colour = background;
            colour.setAlphaF(colour.alphaF() * share);
            p.setClipRegion(region);
            vsp::TransitionOverlay::fillInBands(p, all, colour);
        };
        // The old look lies over the new one at the square of its share: that way it shows as much as
        // it did beneath the new layout's opaque page coming in at `t`.
        const double oldShare = (1.0 - t) * (1.0 - t);
        // Beneath a look over transparency the new layout is veiled at the old layout's share. An
        // opaque look (the frame as shown) hides the layout itself at `oldShare`: the veil beneath it
        // is thinner, (1 - t) / (2 - t), so that the new layout still shows at `t` wherever the old
        // one had only background, and the old one at `oldShare` wherever the new one has.
        const double share = from->opaque ? (1.0 - t) / (2.0 - t) : 1.0 - t;
        QRegion rest(all);
        p.save();
        if (!piece->isNull()) {
            // The format bar in its place is hidden: its picture travels instead.
            const QRegion place(piece->pieceRect);
            veil(place, 1.0);
            rest -= place;
        }
        if (from->opaque && !from->piece.isNull()) {
            // Where the old format bar stood the old look has a hole: nothing of it lies over the
            // new layout there.
            const QRegion hole = QRegion(from->pieceRect).intersected(rest);
            veil(hole, 1.0 - t);
            rest -= hole;
        }
        // The opaque old look drawn whole hides whatever lies beneath it.
        if (!from->opaque || oldShare < 1.0) {
            veil(rest, share);
        }
        p.restore();
        from->paint(p, QPointF(0, 0), oldShare, 1.0 - t);
        piece->paint(p, QPointF(0, 0), t, t);
    };
    auto* fade = new vsp::TransitionOverlay(pages, QPixmap(), spring, paint);
    fade->setHostShowsThrough(true);
    // At its start the overlay shows the old layout whole over the background (the veil is full where
    // the old look has a hole): the new layout is painted from the motion's next frame on.
    fade->setCoversHostAtStart(true);
    fade->start([pages, piece, movingPiece] {
        // Laid out first: the edit page places its format bar once its column has its size.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (const std::optional<QRect> bar = movingPiece()) {
            *piece = PicturedLook::pieceOf(pages, *bar);
            piece->at = QPoint();
        }
        return QPixmap();
    });
    return fade;
}

void setFocusChangeSprings(FocusChangeMotion& motion, DetailLayout before, DetailLayout after, vsp::Spring trigger)
{
    using Part = FocusChangeMotion::Part;
    // The toolbar and the overlay come and go with the change of focus mode itself.
    motion.setSprings(Part::Toolbar, trigger, trigger);
    motion.setSprings(Part::Overlay, trigger, trigger);
    vsp::Spring out = kReadFocusSpring;
    vsp::Spring in = kReadFocusSpring;
    if (after == DetailLayout::Focus) {
        // Reading: the edit that focus mode starts takes the read layout away. Editing in the column:
        // focus mode does.
        out = before == DetailLayout::Read ? kFocusEditSpring : trigger;
        in = kFocusLayoutSpring;
    } else if (before == DetailLayout::Focus) {
        // The edit ends as focus mode goes: the read layout comes with the end of the edit.
        out = kFocusLayoutSpring;
        in = kEditSpring;
    }
    motion.setSprings(Part::Page, out, in);
}

vsp::TransitionOverlay* playFocusChange(QWidget* host, const std::shared_ptr<FocusChangeMotion>& motion)
{
    auto self = std::make_shared<QPointer<vsp::TransitionOverlay>>();
    auto paint = [motion, self](QPainter& p, qreal, const QPixmap&, const QPixmap&) {
        p.fillRect(QRect(0, 0, p.device()->width(), p.device()->height()), Color::vspBackground().resolve());
        motion->paint(p, QPointF(0, 0), *self ? (*self)->elapsedMs() : 0);
    };
    auto* overlay = new vsp::TransitionOverlay(host, QPixmap(), motion->longestSpring(), paint);
    *self = overlay;
    overlay->start([motion] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        motion->takeNewLook();
        return QPixmap();
    });
    return overlay;
}

} // namespace vsp::detail
