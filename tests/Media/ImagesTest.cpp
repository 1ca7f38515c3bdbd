/*
 * Tests the shared ImageCache, CachedImageView, ImageGalleryView, ImageLightbox and
 * ImagePickerButton. Every test starts and ends on a cleared ImageCache::shared() that holds the
 * real file decoder; tests that count decodes swap in FakeDecoder, which makes a picture from the
 * path's name. The cache singleton and the photo decode pool are shared across tests, so cleanup
 * first drains the pool and then clears the cache. Several tests hold or release decode threads to
 * control the order in which results come back to the GUI thread.
 */
#include "ImagesTest.h"

#include "common/TestSupport.h"
#include "common/ViewFixtures.h"

#include "Media/ImageGalleryView.h"
#include "Media/ImageLoading.h"
#include "Media/ImagePickerButton.h"
#include "Model/ImageCache.h"
#include "Model/JournalStore.h"
#include "Model/Uuid.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Theme/Transitions.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <atomic>

using vsp::Color;

namespace {

/// A decoder that makes a picture of the size named by the file ("/w x h") and counts its calls; the
/// file "/slow" waits for `gate` first (counted in `waiting`), and "/none" decodes to nothing.
struct FakeDecoder {
    // Counters and gate sit behind shared_ptr so the lambda from function() shares them with the
    // test after the cache takes it. They are atomic because decodes run on the photo threads.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> waiting = std::make_shared<std::atomic<int>>(0);
    // Starts at zero, so each "/slow" decode blocks until the test releases one permit.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>(0);

    ImageCache::Decoder function() const
    {
        // Captures copies of the shared pointers, so the counters live as long as the cache keeps
        // this decoder, even after the FakeDecoder is gone.
        return [calls = calls, waiting = waiting, gate = gate](const QString& path,
                                                               double maxDimension) -> ImageCache::Decoded {
            if (path == QStringLiteral("/slow")) {
                // Counted before blocking, so a test can wait until a decode thread is actually
                // stuck on the gate.
                ++*waiting;
                gate->acquire();
            }
            // Counted only after the gate opens, so a held "/slow" decode does not appear in calls
            // until it is released.
            ++*calls;
            if (path == QStringLiteral("/none")) {
                return {};
            }
            // "/900x600" gives mid(1) = "900x600", split into ["900", "600"], so 900 x 600. A name
            // without exactly one 'x', such as "/slow", gives 10 x 10.
            const QStringList sides = path.mid(1).split(u'x');
            QSize size = sides.size() == 2 ? QSize(sides[0].toInt(), sides[1].toInt()) : QSize(10, 10);
            if (maxDimension > 0) {
                // Each side is capped on its own, not scaled in proportion: "/900x600" at 800
                // gives 800 x 600.
                size = size.boundedTo(QSize(int(maxDimension), int(maxDimension)));
            }
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::gray);
            // The byte size goes with the picture as the cost the cache charges against its
            // budgets.
            return {QVariant::fromValue(image), image.sizeInBytes()};
        };
    }
};

QString photoIn(const QUuid& id, const QString& name, QSize size)
{
    // The path is inside the entry's images directory. A file is written only for a non-empty
    // size, so QSize() gives the path of a missing file.
    const QString path = JournalStore::imagesDirectory(id) + u'/' + name;
    if (!size.isEmpty()) {
        viewfixtures::writePhoto(path, size);
    }
    return path;
}

void waitForDecodes()
{
    // Decode results are posted to the GUI thread only when a decode ends, so the pool must finish
    // before the posted events are delivered.
    vsp::photos::decodePool().waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

void ImagesTest::init()
{
    // Restores the shared fixtures and the real decoder that a previous test may have replaced.
    viewfixtures::resetState();
    ImageCache::shared().clear();
    ImageCache::shared().setDecoder(vsp::photos::decodeFile);
}

void ImagesTest::cleanup()
{
    // Draining first means decodes still running deliver before the clear, not into the freshly
    // cleared cache.
    waitForDecodes();
    ImageCache::shared().clear();
    ImageCache::shared().setDecoder(vsp::photos::decodeFile);
}

// ------------------------------------------------------------------------------------------ cache

void ImagesTest::cache_thumbnailFitsWithin_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<QSize>("thumbnail");
    // 800 / 3000 scales 2000 to 533.3, expected as 533.
    QTest::newRow("3000 x 2000 (533.3 high)") << QSize(3000, 2000) << QSize(800, 533);
    // The taller side limits: 800 / 1600 = 0.5 gives 200 x 800.
    QTest::newRow("400 x 1600") << QSize(400, 1600) << QSize(200, 800);
    QTest::newRow("exactly 800 x 800 stays") << QSize(800, 800) << QSize(800, 800);
    QTest::newRow("smaller is never enlarged") << QSize(300, 120) << QSize(300, 120);
}

void ImagesTest::cache_thumbnailFitsWithin()
{
    QFETCH(QSize, photo);
    QFETCH(QSize, thumbnail);
    const QString path = photoIn(vsp::newUuid(), QStringLiteral("p.jpg"), photo);
    // Uses the real decoder, which keeps proportions, unlike FakeDecoder. The call returns a
    // QVariant holding the QImage.
    const QImage thumb = ImageCache::shared().thumbnail(path, 800).value<QImage>();
    QCOMPARE(thumb.size(), thumbnail);
    QCOMPARE(vsp::photos::cachedThumbnail(path).size(), thumbnail);
    // Asking for a thumbnail stores nothing under the full-image key.
    QVERIFY(ImageCache::shared().cachedImage(path).isNull());
}

void ImagesTest::cache_thumbnailKey_takesWholePart()
{
    // The key takes only the whole part of the size, so 800.9 and 800 share one entry.
    QCOMPARE(ImageCache::thumbnailKey(QStringLiteral("/a/b.jpg"), 800), QStringLiteral("/a/b.jpg_thumb_800"));
    QCOMPARE(ImageCache::thumbnailKey(QStringLiteral("/a/b.jpg"), 800.9), QStringLiteral("/a/b.jpg_thumb_800"));
    FakeDecoder fake;
    ImageCache::shared().setDecoder(fake.function());
    ImageCache::shared().thumbnail(QStringLiteral("/900x900"), 800.9);
    // Served from the entry made at 800.9, so the decoder ran once.
    QVERIFY(!ImageCache::shared().thumbnail(QStringLiteral("/900x900"), 800).isNull());
    QCOMPARE(fake.calls->load(), 1);
}

void ImagesTest::cache_fullAndThumbnail_decodeApart_evictDropsBoth()
{
    FakeDecoder fake;
    ImageCache& cache = ImageCache::shared();
    cache.setDecoder(fake.function());
    const QString path = QStringLiteral("/900x600");
    QCOMPARE(cache.image(path).value<QImage>().size(), QSize(900, 600));
    // FakeDecoder caps each side, so 900 x 600 becomes 800 x 600.
    QCOMPARE(cache.thumbnail(path, 800).value<QImage>().size(), QSize(800, 600));
    cache.thumbnail(path, 400);
    // Three decodes: the full image, the 800 thumbnail and the 400 thumbnail are separate entries.
    QCOMPARE(fake.calls->load(), 3);
    cache.image(path);
    cache.thumbnail(path, 800);
    // Repeated requests come from the cache.
    QCOMPARE(fake.calls->load(), 3);

    cache.evict(path);
    // evict drops the full image and the 800 thumbnail but leaves the 400 one.
    QVERIFY(cache.cachedImage(path).isNull());
    QVERIFY(cache.cachedThumbnail(path, 800).isNull());
    QVERIFY(!cache.cachedThumbnail(path, 400).isNull());
    cache.image(path);
    cache.thumbnail(path, 800);
    // Only the two dropped entries are decoded again: 3 + 2 = 5.
    QCOMPARE(fake.calls->load(), 5);
    cache.evict(QStringLiteral("/never-cached"));
    // Evicting a path that was never cached leaves the one full image in place.
    QCOMPARE(cache.imageCount(), 1);
}

void ImagesTest::cache_undecodableFile_isReadAgain_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("missing") << QByteArray();
    // The explicit length of 24 keeps the embedded zero bytes, which the plain char-pointer form
    // would stop at.
    QTest::newRow("HEIC (no decoder here)") << QByteArray("\0\0\0\x18"
                                                          "ftypheic\0\0\0\0mif1heic",
                                                          24);
    QTest::newRow("garbage") << QByteArray("not a picture at all");
}

void ImagesTest::cache_undecodableFile_isReadAgain()
{
    QFETCH(QByteArray, contents);
    // An empty size writes no file. The row's bytes, if any, are written next, so "missing" stays
    // absent.
    const QString path = photoIn(vsp::newUuid(), QStringLiteral("p.heic"), {});
    if (!contents.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QVERIFY(ImageCache::shared().image(path).isNull());
    QVERIFY(ImageCache::shared().thumbnail(path, 800).isNull());
    // Failed decodes leave nothing in either cache, so the next request reads the file again.
    QCOMPARE(ImageCache::shared().imageCount() + ImageCache::shared().thumbnailCount(), 0);

    // Counted with a fake: every call reads again.
    FakeDecoder fake;
    ImageCache::shared().setDecoder(fake.function());
    // "/none" decodes to an empty result, and both requests reach the decoder.
    ImageCache::shared().image(QStringLiteral("/none"));
    ImageCache::shared().image(QStringLiteral("/none"));
    QCOMPARE(fake.calls->load(), 2);
}

void ImagesTest::cache_limit_dropsLeastRecentlyUsed_data()
{
    QTest::addColumn<bool>("thumbnails");
    QTest::addColumn<int>("limit");
    // The limits are entry counts: 30 full images or 60 thumbnails.
    QTest::newRow("30 full images") << false << 30;
    QTest::newRow("60 thumbnails") << true << 60;
}

void ImagesTest::cache_limit_dropsLeastRecentlyUsed()
{
    QFETCH(bool, thumbnails);
    QFETCH(int, limit);
    FakeDecoder fake;
    ImageCache& cache = ImageCache::shared();
    cache.setDecoder(fake.function());
    // Each index is a distinct picture: i = 0 asks for "/10x10", and i = limit asks for "/40x10"
    // with 30 or "/70x10" with 60.
    const auto ask = [&](int i) {
        const QString path = QStringLiteral("/%1x10").arg(10 + i);
        return thumbnails ? cache.thumbnail(path, 800) : cache.image(path);
    };
    const auto count = [&] { return thumbnails ? cache.thumbnailCount() : cache.imageCount(); };
    for (int i = 0; i < limit; ++i) {
        ask(i);
    }
    QCOMPARE(count(), limit);
    ask(0); // used again: the second is now the oldest
    // One entry over the limit pushes out the least recently used one, which is index 1, because
    // index 0 was just used again.
    ask(limit);
    QCOMPARE(count(), limit);
    // Only the new entry was decoded: limit + 1.
    QCOMPARE(fake.calls->load(), limit + 1);
    ask(0);
    // Index 0 survived the eviction.
    QCOMPARE(fake.calls->load(), limit + 1);
    ask(1);
    // Index 1 was dropped, so it is decoded again.
    QCOMPARE(fake.calls->load(), limit + 2);
    // A 20 x 10 RGB32 picture is 800 bytes. The widest one here, 70 x 10, is 2800 bytes, under
    // five times that, so the bound holds for each entry.
    const qint64 perPicture = QImage(20, 10, QImage::Format_RGB32).sizeInBytes();
    QVERIFY(cache.bytesHeld() <= limit * perPicture * 5);
    QVERIFY(cache.bytesHeld() > 0);
}

void ImagesTest::cache_overByteBudget_dropsOldestButKeepsNewest()
{
    ImageCache& cache = ImageCache::shared();
    const qint64 camera = 48'000'000; // a decoded 4000 x 3000 photo
    for (int i = 0; i < 10; ++i) {
        // storeImage skips the decoder. Each entry holds the int i and claims 48 MB.
        cache.storeImage(QStringLiteral("/photo%1").arg(i), {i, camera});
    }
    // Only as many 48 MB entries as fit whole in the byte budget remain, and the oldest went
    // first.
    QCOMPARE(cache.imageCount(), int(ImageCache::kImageBytesLimit / camera));
    QVERIFY(cache.cachedImage(QStringLiteral("/photo0")).isNull());
    QCOMPARE(cache.cachedImage(QStringLiteral("/photo9")), QVariant(9));
    QVERIFY(cache.bytesHeld() <= ImageCache::kImageBytesLimit);
    // One picture larger than the whole budget still stays while it is the newest.
    cache.storeImage(QStringLiteral("/panorama"), {10, ImageCache::kImageBytesLimit * 2});
    QCOMPARE(cache.imageCount(), 1);
    QCOMPARE(cache.cachedImage(QStringLiteral("/panorama")), QVariant(10));
}

// ------------------------------------------------------------------------------------------ cached image

void ImagesTest::cachedImage_heldThumbnail_showsAtOnce()
{
    FakeDecoder fake;
    ImageCache::shared().setDecoder(fake.function());
    // Decodes the thumbnail first, so the view finds it already cached.
    ImageCache::shared().thumbnail(QStringLiteral("/40x30"), 800);
    CachedImageView view(QStringLiteral("/40x30"), true, 400, ImageContentMode::Fill);
    // With the thumbnail cached, the view is ready at construction and starts no second decode.
    QVERIFY(!view.isLoading());
    QCOMPARE(view.image().size(), QSize(40, 30));
    // Height follows the picture's proportions: 400 * 30 / 40 = 300.
    QCOMPARE(view.heightForWidth(400), 300);
    QCOMPARE(fake.calls->load(), 1);
}

void ImagesTest::cachedImage_slowEarlierLoad_neverReplacesNewer()
{
    FakeDecoder fake;
    ImageCache::shared().setDecoder(fake.function());
    CachedImageView view(QStringLiteral("/40x30"), true, 400, ImageContentMode::Fill);
    QTRY_VERIFY(!view.isLoading());
    QCOMPARE(view.image().size(), QSize(40, 30));

    // The earlier picture stays while the next one decodes...
    view.setPath(QStringLiteral("/slow"));
    QVERIFY(view.isLoading());
    // Waits until a decode thread is blocked on the gate, so the newer load below finishes first.
    QTRY_COMPARE(fake.waiting->load(), 1);
    QCOMPARE(view.image().size(), QSize(40, 30));
    // ...and a slow decode that ends after a newer one never replaces it.
    view.setPath(QStringLiteral("/60x20"));
    QTRY_VERIFY(!view.isLoading());
    QCOMPARE(view.image().size(), QSize(60, 20));
    // Releasing the gate lets the stale decode finish after the newer one has shown.
    fake.gate->release();
    waitForDecodes();
    // Three decodes: 40 x 30, 60 x 20 and the released "/slow".
    QCOMPARE(fake.calls->load(), 3);
    QCOMPARE(view.image().size(), QSize(60, 20));
    QCOMPARE(view.path(), QStringLiteral("/60x20"));
}

void ImagesTest::cachedImage_goneBeforeItsTurn_decodesNothing()
{
    FakeDecoder fake;
    ImageCache::shared().setDecoder(fake.function());
    // Both photo threads wait on slow files; the third load waits for a thread.
    CachedImageView first(QStringLiteral("/slow"), true, 400, ImageContentMode::Fill);
    CachedImageView second(QStringLiteral("/slow"), false, 400, ImageContentMode::Fill);
    QTRY_COMPARE(fake.waiting->load(), 2);
    auto gone = std::make_unique<CachedImageView>(QStringLiteral("/30x30"), true, 400, ImageContentMode::Fill);
    auto moved = std::make_unique<CachedImageView>(QStringLiteral("/31x31"), true, 400, ImageContentMode::Fill);
    // Destroyed while its load is still queued.
    gone.reset();
    // Changing the path before the queued load runs means only "/32x32" is decoded.
    moved->setPath(QStringLiteral("/32x32"));
    fake.gate->release(2);
    QTRY_VERIFY(!moved->isLoading());
    waitForDecodes();
    // The two "/slow" decodes plus "/32x32": neither "/30x30" nor "/31x31" was decoded.
    QCOMPARE(fake.calls->load(), 3);
    QCOMPARE(moved->image().size(), QSize(32, 32));
    QVERIFY(ImageCache::shared().cachedThumbnail(QStringLiteral("/30x30"), 800).isNull());
}

void ImagesTest::cachedImage_undecodableFile_keepsPlaceholder()
{
    FakeDecoder fake;
    ImageCache::shared().setDecoder(fake.function());
    CachedImageView view(QStringLiteral("/40x30"), true, 400, ImageContentMode::Fill);
    QTRY_VERIFY(!view.isLoading());
    QSignalSpy finished(&view, &CachedImageView::loadFinished);
    view.setPath(QStringLiteral("/none"));
    // loadFinished is emitted once, even though the load failed.
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(view.image().isNull());
    // Without a picture the height is the placeholder's 120 for a width of 400, not the 300 that
    // the old 40 x 30 proportions would give.
    QCOMPARE(view.heightForWidth(400), 120);
}

void ImagesTest::cachedImage_pictureIsMadeForItsFrameOffTheGuiThread()
{
    FakeDecoder fake;
    ImageCache::shared().setDecoder(fake.function());
    QWidget host;
    auto* view = new CachedImageView(QStringLiteral("/600x450"), true, 400, ImageContentMode::Fill, &host);
    // A 300 x 225 frame has the same 4:3 shape as the 600 x 450 picture.
    view->setGeometry(0, 0, 300, 225);
    host.show();
    QTRY_VERIFY(!view->isLoading());
    // The load came with the copy for the frame it found once decoded: a paint copies it as it is.
    QVERIFY(view->isFramed());
    // image() stays the decoded picture at full size. The framed copy is kept apart from it.
    QCOMPARE(view->image().size(), QSize(600, 450));
    // Another size: the copy at hand is stretched until the photo threads send one for it.
    view->setGeometry(0, 0, 500, 375);
    QVERIFY(!view->isFramed());
    view->repaint();
    QTRY_VERIFY(view->isFramed());
    // Corners given after the load began are made again too.
    view->setCornerRadius(12);
    QVERIFY(!view->isFramed());
    view->repaint();
    QTRY_VERIFY(view->isFramed());
    // Reframing reuses the one decoded picture and never decodes it again.
    QCOMPARE(fake.calls->load(), 1);
}

// ------------------------------------------------------------------------------------------ gallery

void ImagesTest::gallery_noNames_showsNothing()
{
    QWidget host;
    // No file names and no actions.
    auto* gallery = new ImageGalleryView(vsp::newUuid(), {}, true, nullptr, nullptr, &host);
    host.show();
    // The gallery stays hidden even though its host is shown.
    QVERIFY(!gallery->isVisible());
    QVERIFY(gallery->findChildren<QLabel*>().isEmpty());
    QVERIFY(gallery->thumbnails().isEmpty());
}

void ImagesTest::gallery_clicks_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<bool>("withActions");
    QTest::addColumn<bool>("clickRemove");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("reading: a click opens") << false << true << false << QStringList{QStringLiteral("tap b.jpg")};
    QTest::newRow("editing: a click opens") << true << true << false << QStringList{QStringLiteral("tap b.jpg")};
    QTest::newRow("editing: the cross removes only")
        << true << true << true << QStringList{QStringLiteral("remove b.jpg")};
    // Both actions stay empty, so the cross is clicked but nothing is recorded, while editing
    // still shows the crosses.
    QTest::newRow("no actions: nothing happens") << true << false << true << QStringList{};
}

void ImagesTest::gallery_clicks()
{
    QFETCH(bool, editing);
    QFETCH(bool, withActions);
    QFETCH(bool, clickRemove);
    QFETCH(QStringList, expected);
    const QUuid id = vsp::newUuid();
    // Two photos of opposite shapes in the entry's folder.
    photoIn(id, QStringLiteral("a.jpg"), QSize(90, 60));
    photoIn(id, QStringLiteral("b.jpg"), QSize(60, 90));
    QStringList calls;
    ImageGalleryView::Action remove;
    ImageGalleryView::Action tap;
    if (withActions) {
        remove = [&](const QString& name) { calls.append(QStringLiteral("remove ") + name); };
        tap = [&](const QString& name) { calls.append(QStringLiteral("tap ") + name); };
    }
    ImageGalleryView gallery(id, {QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}, editing, remove, tap);
    gallery.resize(500, 900);
    gallery.show();
    QCOMPARE(gallery.findChild<QLabel*>(QStringLiteral("imagesCaption"))->text(), QStringLiteral("IMAGES"));
    QCOMPARE(gallery.thumbnails().size(), 2);
    // Remove crosses exist only while editing.
    QCOMPARE(gallery.removeButtons().size(), editing ? 2 : 0);
    // Named for a person, never by the random file name.
    gallery.setEntryTitle(QStringLiteral("Low tide"));
    // Numbering starts at 1, and the name carries the entry title.
    QCOMPARE(QAccessible::queryAccessibleInterface(gallery.thumbnails().at(1))->text(QAccessible::Name),
             QStringLiteral("Photo 2 of 2, Low tide"));
    for (ImageThumbnail* thumb : gallery.thumbnailViews()) {
        // Each thumbnail must finish loading before it is clicked.
        QTRY_VERIFY(!thumb->imageView()->isLoading());
        QVERIFY(!thumb->imageView()->image().isNull());
    }
    if (clickRemove) {
        // The second cross belongs to b.jpg.
        QAbstractButton* cross = gallery.removeButtons().at(1);
        QVERIFY(cross->isVisible());
        QTest::mouseClick(cross, Qt::LeftButton);
    } else {
        QTest::mouseClick(gallery.thumbnails().at(1), Qt::LeftButton);
    }
    QCOMPARE(calls, expected);
}

void ImagesTest::gallery_namesChange_keepStayingThumbnails_data()
{
    QTest::addColumn<bool>("animations");
    QTest::newRow("springs") << true;
    QTest::newRow("animations off") << false;
}

void ImagesTest::gallery_namesChange_keepStayingThumbnails()
{
    QFETCH(bool, animations);
    const QUuid id = vsp::newUuid();
    const QStringList names{QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), QStringLiteral("c.jpg"),
                            QStringLiteral("d.jpg")};
    for (const QString& name : names) {
        photoIn(id, name, QSize(90, 60));
    }
    QWidget host;
    host.resize(400, 900);
    // Starts with three of the four names, so d.jpg can be added later.
    auto* gallery = new ImageGalleryView(id, names.mid(0, 3), true, nullptr, nullptr, &host);
    gallery->setGeometry(0, 0, 400, 900);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    const QList<ImageThumbnail*> before = gallery->thumbnailViews();
    const auto loading = [](ImageThumbnail* t) { return t->imageView()->isLoading(); };
    QTRY_VERIFY(std::none_of(before.begin(), before.end(), loading));
    // Height with three thumbnails, used as the target after adding one back.
    const int fullHeight = gallery->contentHeight();
    vsp::setAnimationsEnabled(animations);
    // Settled means no slot is transitioning, including one that is still leaving.
    const auto settled = [gallery] {
        const QList<TransitionSlot*> slots = gallery->thumbnailSlots();
        return std::none_of(slots.begin(), slots.end(), [](TransitionSlot* s) { return s->isTransitioning(); });
    };

    // Removed: the others stay the same thumbnails; the removed one leaves, with a spring or at once.
    gallery->setFilenames({names[0], names[2]});
    // The remaining thumbnails are the same objects, not rebuilt.
    QCOMPARE(gallery->thumbnailViews(), (QList<ImageThumbnail*>{before[0], before[2]}));
    // With animations the leaving slot is still there (three slots) and moving. Without them it is
    // gone at once, so both sides equal animations.
    QCOMPARE(gallery->thumbnailSlots().size() == 3 && !settled(), animations);
    QTRY_VERIFY(settled() && gallery->thumbnailSlots().size() == 2);
    const int twoHigh = gallery->contentHeight();
    QVERIFY(twoHigh < fullHeight);

    // Added: it comes in after the ones before it in the list, taking its room as it grows.
    gallery->setFilenames({names[0], names[2], names[3]});
    // The kept thumbnails come first, and the new one is placed after them.
    QCOMPARE(gallery->thumbnailViews().mid(0, 2), (QList<ImageThumbnail*>{before[0], before[2]}));
    QCOMPARE(gallery->thumbnailViews().at(2)->filename(), names[3]);
    QCOMPARE(!settled(), animations);
    if (animations) {
        // While the new slot grows, the height is still under the three-thumbnail height.
        QVERIFY(gallery->contentHeight() < fullHeight);
    }
    QTRY_VERIFY(settled() && !gallery->thumbnailViews().at(2)->imageView()->isLoading());
    QTRY_COMPARE(gallery->contentHeight(), fullHeight);
    // The new slot holds the new thumbnail view.
    QCOMPARE(gallery->thumbnailSlots().at(2)->content(), gallery->thumbnailViews().at(2));
}

void ImagesTest::gallery_comingInWhilePhotosDecode_picturesPlaceholderThenPhotos()
{
    const QUuid id = vsp::newUuid();
    photoIn(id, QStringLiteral("a.jpg"), QSize(90, 60));
    QWidget host;
    host.resize(400, 700);
    auto* column = new QVBoxLayout(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    vsp::setAnimationsEnabled(true);
    // Photo threads stay held until held.release() below, so the photo is still loading while the
    // section comes in.
    viewfixtures::PhotoThreadsHeld held;
    // An edit page's photo section coming in with a photo not decoded yet.
    auto* gallery = new ImageGalleryView(id, {QStringLiteral("a.jpg")}, true, nullptr, nullptr);
    // Hidden before it is wrapped in the TransitionSlot, whose setPresent brings it in.
    gallery->hide();
    auto* section = new TransitionSlot(gallery, Transition{1.0, Qt::AlignTop | Qt::AlignHCenter, false, Qt::Vertical},
                                       vsp::Spring{1.0, 1.0}, &host);
    column->addWidget(section);
    section->setPresent(true);
    QVERIFY(section->isTransitioning());
    CachedImageView* photo = gallery->thumbnailViews().at(0)->imageView();
    QVERIFY(photo->isLoading());
    // Pixels unlike the plain placeholder (its spinner's), and pixels of the photo's colours.
    const auto unlikePlaceholder = [photo] {
        const QImage image = photo->grab().toImage();
        const QColor muted = Color::vspMuted().resolve();
        int n = 0;
        for (int y = 12; y < image.height() - 12; ++y) {
            for (int x = 12; x < image.width() - 12; ++x) {
                const QColor p = image.pixelColor(x, y);
                n += std::abs(p.red() - muted.red()) + std::abs(p.green() - muted.green()) > 30 ? 1 : 0;
            }
        }
        return n;
    };
    // Counts pixels of the whole section with alpha over 60 and saturation over 100, which are
    // taken as the photo's colours.
    const auto photoColoured = [section] {
        const QImage image = section->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor p = image.pixelColor(x, y);
                n += p.alpha() > 60 && p.hsvSaturation() > 100 ? 1 : 0;
            }
        }
        return n;
    };
    // The moving picture holds the placeholder without a spinner frozen in it.
    QCOMPARE(unlikePlaceholder(), 0);
    QCOMPARE(photoColoured(), 0);

    // The photo arrives while the section still comes in: the picture shows it.
    held.release();
    QTRY_VERIFY(!photo->isLoading());
    // Waits for the photo to show or for the transition to end. The next check requires the first,
    // so the photo appeared mid-transition.
    QTRY_VERIFY(photoColoured() > 0 || !section->isTransitioning());
    QVERIFY(section->isTransitioning());
    QTRY_VERIFY(!section->isTransitioning());
    QVERIFY(photoColoured() > 0);
}

void ImagesTest::cachedImage_atRest_spinsWhileLoading()
{
    QWidget host;
    host.resize(300, 200);
    // Starts with no path, then gets one while the threads are held, so it stays loading.
    auto* view = new CachedImageView(QString(), true, 400, ImageContentMode::Fill, &host);
    view->setGeometry(0, 0, 300, 120);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    vsp::setAnimationsEnabled(true);
    viewfixtures::PhotoThreadsHeld held;
    view->setPath(photoIn(vsp::newUuid(), QStringLiteral("a.jpg"), QSize(90, 60)));
    QVERIFY(view->isLoading());
    // Out of any moving picture the placeholder carries its spinner.
    const QImage image = view->grab().toImage();
    const QColor muted = Color::vspMuted().resolve();
    int ring = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            // The same colour measure over the whole frame. More than 20 differing pixels means
            // the spinner is drawn.
            ring += std::abs(p.red() - muted.red()) + std::abs(p.green() - muted.green()) > 30 ? 1 : 0;
        }
    }
    QVERIFY(ring > 20);
}

void ImagesTest::cachedImage_unreadableFile_saysSoInsteadOfSpinning_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing file") << QByteArray() << false;
    QTest::newRow("not a picture") << QByteArray("plain words, no picture") << true;
}

void ImagesTest::cachedImage_unreadableFile_saysSoInsteadOfSpinning()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, exists);
    // A fresh temporary directory, so the "missing file" row really has no file.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    if (exists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QWidget host;
    host.resize(300, 200);
    vsp::setAnimationsEnabled(true);
    auto* view = new CachedImageView(path, true, 400, ImageContentMode::Fill, &host);
    view->setGeometry(0, 0, 300, 120);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_VERIFY(!view->isLoading());
    QVERIFY(view->loadFailed());
    // No spinner goes on turning for a load that has ended, and the frame says what happened.
    QVERIFY(!view->findChild<QVariantAnimation*>());
    QCOMPARE(view->toolTip(), CachedImageView::unreadableText());
    // A picture found later in its place is shown, and the message goes.
    view->setPath(photoIn(vsp::newUuid(), QStringLiteral("a.jpg"), QSize(90, 60)));
    // The failure clears as soon as a new path is set, before that load finishes.
    QVERIFY(!view->loadFailed());
    QTRY_VERIFY(!view->isLoading());
    QVERIFY(!view->loadFailed());
    QCOMPARE(view->toolTip(), QString());
}

// ------------------------------------------------------------------------------------------ lightbox

void ImagesTest::lightbox_fitsPhotoWithinPadding()
{
    const QUuid id = vsp::newUuid();
    // 1600 x 600 is wider than the 800 x 600 host.
    photoIn(id, QStringLiteral("wide.jpg"), QSize(1600, 600));
    QWidget host;
    host.resize(800, 600);
    auto* box = new ImageLightbox(
        id, QStringLiteral("wide.jpg"), [] {}, &host);
    host.show();
    QTRY_VERIFY(!box->image().isNull());
    // Wider than the room: exactly as wide as the host less 120, proportions kept.
    QCOMPARE(box->photoRect(), QRectF(60, 300 - 255.0 / 2, 680, 255));
    host.resize(600, 900);
    // The lightbox follows the host's geometry.
    QCOMPARE(box->geometry(), host.rect());
    // Again the host width less 120: 600 - 120 = 480.
    QCOMPARE(box->photoRect().width(), 480.0);
}

void ImagesTest::lightbox_missingFile_saysItCannotBeRead()
{
    QWidget host;
    host.resize(800, 600);
    // Animations off, so the text is drawn at once rather than mid-fade.
    vsp::setAnimationsEnabled(false);
    auto* box = new ImageLightbox(
        vsp::newUuid(), QStringLiteral("gone.jpg"), [] {}, &host);
    QSignalSpy finished(box, &ImageLightbox::loadFinished);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    QTRY_VERIFY(finished.count() > 0);
    // Light text shows in the middle of the dark backdrop.
    const QImage picture = box->grab().toImage();
    int light = 0;
    for (int y = 250; y < 350; ++y) {
        for (int x = 200; x < 600; ++x) {
            // Counts light pixels in a 400 x 100 band through the middle.
            light += qGray(picture.pixel(x, y)) > 160 ? 1 : 0;
        }
    }
    QVERIFY2(light > 50, qPrintable(QString::number(light)));
}

void ImagesTest::lightbox_closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fileExists");
    QTest::newRow("Escape") << QStringLiteral("escape") << true;
    QTest::newRow("click outside the photo") << QStringLiteral("outside") << true;
    // Without a photo there is nothing to protect a click, so even the centre dismisses.
    QTest::newRow("missing file: a click anywhere") << QStringLiteral("centre") << false;
}

void ImagesTest::lightbox_closes()
{
    QFETCH(QString, how);
    QFETCH(bool, fileExists);
    const QUuid id = vsp::newUuid();
    // An empty size writes no file for the missing-file row.
    photoIn(id, QStringLiteral("p.jpg"), fileExists ? QSize(400, 300) : QSize());
    QWidget host;
    host.resize(800, 600);
    int dismissed = 0;
    auto* box = new ImageLightbox(
        id, QStringLiteral("p.jpg"), [&] { ++dismissed; }, &host);
    QSignalSpy loaded(box, &ImageLightbox::loadFinished);
    host.show();
    box->setFocus();
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(box->image().isNull(), !fileExists);
    if (fileExists) {
        // The photo itself takes no click.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->photoRect().center().toPoint());
        QVERIFY(!box->isDismissing());
    }
    if (how == QStringLiteral("escape")) {
        // Asked twice, to show that the second request adds nothing.
        QTest::keyClick(box, Qt::Key_Escape);
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        const QPoint where = how == QStringLiteral("outside") ? QPoint(20, 20) : QPoint(400, 300);
        QTest::mouseClick(box, Qt::LeftButton, {}, where);
        QTest::mouseClick(box, Qt::LeftButton, {}, where);
    }
    QVERIFY(box->isDismissing());
    // The callback waits for the fade timer, not for the key or click.
    QCOMPARE(dismissed, 0);
    // The fade ends once, though it was asked for twice.
    QCOMPARE(box->findChildren<QTimer*>(QStringLiteral("dismissTimer")).size(), 1);
    QVERIFY(vsp::test::fireTimer(*box, QStringLiteral("dismissTimer")));
    // Firing the timer runs the callback exactly once.
    QCOMPARE(dismissed, 1);
}

// ------------------------------------------------------------------------------------------ picker

void ImagesTest::picker_handsOverLocalFilesOnly()
{
    QList<QList<QUrl>> handed;
    // Each click's handed-over list is appended, so an empty hand-over would show up as an empty
    // list.
    ImagePickerButton picker([&](const QList<QUrl>& files) { handed.append(files); });
    picker.show();
    const QUrl local = QUrl::fromLocalFile(QStringLiteral("/pictures/a.jpg"));
    const QUrl remote(QStringLiteral("https://example.org/b.jpg"));
    // The chooser is replaced so no dialog opens. Of the two URLs, only the local one is handed
    // over.
    picker.setChooser([&](QWidget*) { return QList<QUrl>{remote, local}; });
    QTest::mouseClick(&picker, Qt::LeftButton);
    picker.setChooser([&](QWidget*) { return QList<QUrl>{remote}; });
    // A choice with only remote URLs hands over nothing at all, not even an empty list.
    QTest::mouseClick(&picker, Qt::LeftButton);
    QCOMPARE(handed, QList<QList<QUrl>>{{local}});
    const QString filter = ImagePickerButton::imageNameFilter();
    QVERIFY(filter.contains(QStringLiteral("*.jpg")));
    // HEIC is left out of the filter, matching the HEIC file that the cache cannot decode.
    QVERIFY(!filter.contains(QStringLiteral("*.heic")));
}
