// Editing a huge entry in the main window: a journal of 1,000 generated entries plus one rich entry of
// 5,000,000 characters (paragraphs of about 700 with a bold word each), selected and drawn. Three
// figures, in seconds, each the median of three windows:
//   huge_edit_start  Edit until the editor holds the body and a frame has been drawn;
//   huge_edit_type   a word typed at the end of the body, keys sent until the frame after them;
//   huge_edit_done   Done until the word is in entries.json and the read layout's frame is drawn.
// Also the longest the event loop was blocked over the three steps, the typing itself (sent in one
// go) left out (huge_edit_longest_stall). The word is checked in the file; a run where it is missing
// fails.
// The same for entries of 1,000,000 and 5,000,000 characters on one line, with each key of the word
// timed on its own until the frame after it: huge_edit_1m_one_paragraph_edit_s (Edit, target 1 s) and
// huge_edit_1m_one_paragraph_key_ms (the slowest key, target 100 ms), and the 5m ones.
// The giants: the same on one line of mixed text (accents, Greek, emoji with modifiers), which Qt lays
// out several times slower than ASCII, at 1M and 5M characters (giant_1m_mixed_…, giant_5m_mixed_…):
// _first_paint_s (the entry selected until its detail is drawn), _rest_s (until the app rests: a second
// without a turn of the loop over 20 ms), _edit_s, _ctrl_end_ms (Ctrl+End in the editor until the frame
// after it), _key_ms and _done_s.

#include "common/BenchResults.h"
#include "common/BenchSupport.h"
#include "common/HugeEntry.h"
#include "common/JournalGenerator.h"

#include "Editor/FormattableTextEditor.h"
#include "Editor/Rtf/RtfWriter.h"
#include "Editor/VesperlogTextView.h"
#include "Model/AppSettings.h"
#include "Model/JournalStore.h"
#include "Model/MoodStore.h"
#include "Views/Detail/EntryDetailView.h"
#include "Views/Main/ContentView.h"
#include "Views/Main/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using vsp::bench::Result;

/// Measures the longest gap between turns of the event loop while it runs.
struct StallWatch {
    QTimer timer;
    QElapsedTimer since;
    qint64 longest = 0;
    StallWatch()
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { longest = std::max(longest, since.restart()); });
        since.start();
        timer.start();
    }
};

/// Runs the event loop until `done` holds; seconds taken, -1 after ten minutes.
template <typename Done>
double until(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 600000) {
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return double(clock.nsecsElapsed()) / 1e9;
}

struct Run {
    /// From the selection of the entry until its detail has been drawn; then until the app rests (no turn
    /// of its event loop over 20 ms for a second), seconds.
    double firstPaint = -1;
    double rest = -1;
    /// Ctrl+End in the editor until the frame after it, milliseconds.
    double ctrlEndMs = -1;
    double start = -1;
    double type = -1;
    double done = -1;
    qint64 stallMs = 0;
    /// The slowest key, each sent on its own and followed by a frame, milliseconds; -1 when the keys
    /// were sent in one go.
    double longestKeyMs = -1;
    bool saved = false;
};

/// Keys are sent in one go, or (`eachKeyOnItsOwn`) one at a time, each timed through the frame after it.
Run editOnce(const JournalEntry& huge, const QString& word, const QString& entriesPath, bool eachKeyOnItsOwn)
{
    JournalStore store;
    MoodStore moods;
    const QUuid other = store.entries().at(store.entries().at(0).id == huge.id ? 1 : 0).id;
    store.setSelectedEntryID(other);
    MainWindow window(store, moods, {});
    window.resize(1440, 900);
    window.show();
    EntryDetailView& detail = *window.contentView()->detail();
    for (int turn = 0; turn < 200; ++turn) {
        QCoreApplication::processEvents();
    }

    Run run;
    QElapsedTimer clock;
    clock.start();
    store.setSelectedEntryID(huge.id);
    QCoreApplication::processEvents();
    window.repaint();
    run.firstPaint = double(clock.nsecsElapsed()) / 1e9;
    {
        // At rest once a second has passed without a turn of the loop over 20 ms.
        QElapsedTimer turn;
        qint64 lastBusy = clock.elapsed();
        while (clock.elapsed() - lastBusy < 1000 && clock.elapsed() < 600000) {
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (turn.elapsed() > 20) {
                lastBusy = clock.elapsed();
            }
        }
        run.rest = double(lastBusy) / 1e3;
    }

    StallWatch stalls;
    clock.restart();
    detail.startEditing();
    QTextEdit* view = detail.findChild<FormattableTextEditor*>(QStringLiteral("detailBody"))->textView();
    (void)until([&] { return view->isVisible() && view->document()->characterCount() > 1000; });
    window.repaint();
    run.start = double(clock.nsecsElapsed()) / 1e9;
    // The rest of the body is laid out in the turns that follow.
    for (int turn = 0; turn < 100; ++turn) {
        QCoreApplication::processEvents();
    }

    view->setFocus();
    {
        QElapsedTimer key;
        key.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QCoreApplication::sendEvent(view, &press);
        window.repaint();
        run.ctrlEndMs = double(key.nsecsElapsed()) / 1e6;
    }
    clock.restart();
    QTextCursor end = view->textCursor();
    end.movePosition(QTextCursor::End);
    view->setTextCursor(end);
    const QString typed = u' ' + word;
    QElapsedTimer key;
    for (const QChar c : typed) {
        key.start();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(view, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(view, &release);
        if (eachKeyOnItsOwn) {
            window.repaint();
            run.longestKeyMs = std::max(run.longestKeyMs, double(key.nsecsElapsed()) / 1e6);
        }
    }
    window.repaint();
    run.type = double(clock.nsecsElapsed()) / 1e9;
    // The keys above were sent in one go: the loop's stalls count from here, the editor's coalesced
    // rich-text copy (due 250 ms after the last key) included.
    const qint64 beforeTyping = stalls.longest;
    stalls.since.restart();
    stalls.longest = 0;
    (void)until([&] { return clock.elapsed() > 2000; });

    clock.restart();
    detail.saveEdits();
    (void)store.waitForSaves(600000);
    window.repaint();
    run.done = double(clock.nsecsElapsed()) / 1e9;
    QFile file(entriesPath);
    run.saved = file.open(QIODevice::ReadOnly) && file.readAll().contains(word.toUtf8());
    QCoreApplication::processEvents();
    run.stallMs = std::max(beforeTyping, stalls.longest);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

/// The medians of three runs on `huge` (the longest stall and the slowest key the worst of them), and
/// whether the word reached the file each time.
Run medianRun(const JournalEntry& huge, const QString& entriesPath, bool eachKeyOnItsOwn, const char* wordStem)
{
    std::vector<double> starts, types, dones, paints, rests, ends;
    Run worst;
    worst.saved = true;
    for (int run = 0; run < 3; ++run) {
        const Run r =
            editOnce(huge, QString::fromLatin1(wordStem) + QString::number(run), entriesPath, eachKeyOnItsOwn);
        starts.push_back(r.start);
        types.push_back(r.type);
        dones.push_back(r.done);
        paints.push_back(r.firstPaint);
        rests.push_back(r.rest);
        ends.push_back(r.ctrlEndMs);
        worst.stallMs = std::max(worst.stallMs, r.stallMs);
        worst.longestKeyMs = std::max(worst.longestKeyMs, r.longestKeyMs);
        worst.saved = worst.saved && r.saved;
    }
    worst.start = median(starts);
    worst.type = median(types);
    worst.done = median(dones);
    worst.firstPaint = median(paints);
    worst.rest = median(rests);
    worst.ctrlEndMs = median(ends);
    return worst;
}

} // namespace

int main(int argc, char** argv)
{
    using vsp::bench::Breaks;
    const int size = vsp::bench::takeJournalSize(argc, argv, 1000);
    QApplication app(argc, argv);
    AppSettings().setHasCompletedOnboarding(true);
    const QList<JournalEntry> generated = vsp::bench::generateJournal(size);
    const JournalEntry huge = vsp::bench::hugeEntry(5000000);
    QList<JournalEntry> journal = generated;
    journal.prepend(huge);
    QString entriesPath = vsp::bench::installJournal(journal);
    const Run paragraphs = medianRun(huge, entriesPath, false, "ending");
    const QString mix = QStringLiteral("one rich entry of 5,000,000 characters");
    QList<Result> results = {
        {QStringLiteral("huge_edit_start"), size, paragraphs.start, QStringLiteral("s"), mix},
        {QStringLiteral("huge_edit_type"), size, paragraphs.type, QStringLiteral("s"), mix},
        {QStringLiteral("huge_edit_done"), size, paragraphs.done, QStringLiteral("s"), mix},
        {QStringLiteral("huge_edit_longest_stall"), size, double(paragraphs.stallMs) / 1000, QStringLiteral("s"), mix}};
    bool saved = paragraphs.saved;
    using vsp::bench::Words;
    const struct {
        const char* stem;
        qsizetype characters;
        Words words;
        const char* mix;
    } lines[] = {
        {"huge_edit_1m_one_paragraph", 1000000, Words::Ascii, "one rich entry of 1,000,000 characters on one line"},
        {"huge_edit_5m_one_paragraph", 5000000, Words::Ascii, "one rich entry of 5,000,000 characters on one line"},
        {"giant_1m_mixed", 1000000, Words::Mixed, "1,000,000 characters of mixed text on one line"},
        {"giant_5m_mixed", 5000000, Words::Mixed, "5,000,000 characters of mixed text on one line"}};
    for (const auto& line : lines) {
        const JournalEntry oneLine = vsp::bench::hugeEntry(line.characters, Breaks::OneParagraph, line.words);
        journal = generated;
        journal.prepend(oneLine);
        entriesPath = vsp::bench::installJournal(journal);
        const Run r = medianRun(oneLine, entriesPath, true, "online");
        const QString stem = QString::fromLatin1(line.stem);
        results.append({stem + QStringLiteral("_edit_s"), size, r.start, QStringLiteral("s"),
                        QString::fromLatin1(line.mix), QStringLiteral("<= 1 s")});
        results.append({stem + QStringLiteral("_key_ms"), size, r.longestKeyMs, QStringLiteral("ms"),
                        QString::fromLatin1(line.mix), QStringLiteral("< 100 ms")});
        if (line.words == Words::Mixed) {
            const QString lineMix = QString::fromLatin1(line.mix);
            results.append({stem + QStringLiteral("_first_paint_s"), size, r.firstPaint, QStringLiteral("s"), lineMix,
                            QStringLiteral("<= 0.3 s")});
            results.append({stem + QStringLiteral("_rest_s"), size, r.rest, QStringLiteral("s"), lineMix,
                            QStringLiteral("<= 2 s")});
            results.append({stem + QStringLiteral("_ctrl_end_ms"), size, r.ctrlEndMs, QStringLiteral("ms"), lineMix,
                            QStringLiteral("<= 100 ms")});
            results.append({stem + QStringLiteral("_done_s"), size, r.done, QStringLiteral("s"), lineMix,
                            QStringLiteral("<= 1 s")});
        }
        saved = saved && r.saved;
    }
    for (const Result& r : results) {
        vsp::bench::printResult(r);
    }
    std::printf("word saved: %s\n", saved ? "yes" : "NO");
    return saved && vsp::bench::recordResults(results) ? 0 : 1;
}
