#pragma once

#include <QAudioDevice>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <optional>

class AudioCapture;
class QThread;

/// Records one voice note at a time from the default microphone into a file of the private recordings
/// folder ("vsp-rec-<UUID>.m4a", AAC-LC in MPEG-4, 44,100 Hz, mono; see recordingFolder()) and publishes,
/// while it records, the elapsed time and the input level.
///
/// Every sample the microphone delivers from the first to the stop is kept: the samples are written as
/// they arrive to a raw file beside the note ("<note>.<format>-<rate>-<channels>.pcm", so the samples can
/// be read without the recorder), which is encoded when the recording stops. The clock starts with the
/// first sample, so the elapsed time is the length of what is kept. Both files are readable by their
/// owner only (0600). When the raw file takes no more (a full disk), the clock stops there, `cutShort` is
/// raised and a stop keeps everything up to that point; a recording folder with almost no room at the
/// start has the recording made in the spare folder instead. A note that cannot be encoded in the recording
/// folder (a full disk again) is encoded in the spare folder beside the journal; when that fails too the
/// raw file stays, `keptForLater` says so, and the next launch finishes it (finishLeftOverRecordings).
///
/// This desktop has no per-app microphone permission: `permissionDenied` is raised when there is no input
/// device or the one there cannot be opened. Every change is made and signalled on the GUI thread.
/// Destroying the recorder, or quitting the application, while it records stops the recording and removes
/// its files.
class AudioRecorder final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioRecorder)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY isStartingChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool permissionDenied READ permissionDenied WRITE setPermissionDenied NOTIFY permissionDeniedChanged)

public:
    /// A finished recording: its temporary file (now the caller's) and its length in seconds.
    struct Recording {
        QString path;
        double duration = 0;
    };
    /// Receives the result of stop(), exactly once, on the GUI thread.
    using StopCompletion = std::function<void(std::optional<Recording>)>;

    explicit AudioRecorder(QObject* parent = nullptr);
    ~AudioRecorder() override;

    /// Starts recording, or raises `permissionDenied` when there is no microphone. `isRecording` and
    /// `isStarting` are true when this returns, so a press shows the recording bar at once; the multimedia
    /// backend (when the warm-up has not loaded it yet), the AAC encoder's presence and the microphone are
    /// seen to off the GUI thread, and `isStarting` falls when the first samples arrive, which is when
    /// the clock starts. A microphone that cannot be opened ends the recording and raises
    /// `permissionDenied`; no AAC encoder, a file that cannot be written or no sound within five seconds
    /// end it with `failed` and "Vesperlog: recording failed — …". Nothing is ever restarted behind the
    /// user's back. Ignored while a recording is starting, running or being finished, so one press never
    /// starts two recordings.
    void start();
    /// Ends the recording. The samples are encoded off the GUI thread: `done` is called once the file is
    /// complete (about a second per five minutes recorded) with the file and the length of what was
    /// recorded; with nothing when there was no recording (a stop while still starting), when the file
    /// could not be made, or when it holds nothing (those failures print "Vesperlog: recording failed —
    /// …" and raise `failed`). When no folder has room for the note, the raw samples stay for the next
    /// launch and `keptForLater` is raised instead of `failed`.
    /// `isRecording` is false as soon as this returns.
    void stop(StopCompletion done);
    /// Ends the recording under way and deletes its files; nothing when idle. A stop() still finishing
    /// receives nothing. Blocks until the files are gone (a few milliseconds; up to 50 ms more while a
    /// file is being encoded).
    void cancel();

    bool isRecording() const { return m_isRecording; }
    /// Whether the recording waits for its first samples ("Starting…"); the clock has not started.
    bool isStarting() const { return m_isStarting; }
    /// Seconds recorded so far (samples kept ÷ their rate), refreshed every 50 ms; keeps its value after
    /// stop until the next start.
    double elapsed() const { return m_elapsed; }
    /// Input level 0...1 over the last 50 ms (see levelForPower); 0 while idle.
    double level() const { return m_level; }
    bool permissionDenied() const { return m_permissionDenied; }
    void setPermissionDenied(bool denied);
    /// Whether a recording is starting, running or being finished.
    bool isBusy() const { return m_phase != Phase::Idle; }

    /// The meter's scale: −50 dB and quieter (and NaN) give 0, 0 dB and louder give 1, linear between.
    static double levelForPower(double decibels);

    /// The folder new recordings are written to: by default "$XDG_CACHE_HOME/Vesperlog/recordings", made
    /// 0700 when a recording starts. Tests point it elsewhere, for instance at a folder that does not
    /// exist.
    static void setRecordingFolder(const QString& folder);
    static QString recordingFolder();
    /// Where a note is encoded when the recording folder has no room for it: by default the folder
    /// "recordings" beside the journal's files (JournalStore::storeFolder()), made 0700 when first used.
    static void setSpareFolder(const QString& folder);
    static QString spareFolder();

    /// Marks a finished note (a file this recorder made) as one the user was told is kept: the next
    /// launch saves it as a new entry instead of removing it as unsaved. Gives the note's new path (the
    /// same when it cannot be renamed or was marked already).
    static QString keepForLater(const QString& notePath, double seconds);
    static bool isKeptForLater(const QString& notePath);

    /// What an earlier run left in the recording and spare folders, as takeLeftOverRecordings() found it.
    struct LeftOvers {
        /// Finished notes handed to a window and never saved with an entry (the app ended first): removed.
        int unsavedNotesRemoved = 0;
        /// Raw samples of recordings that were never made into a note (the app ended while recording, or
        /// no folder had room), and notes marked with keepForLater(): kept, for finishLeftOverRecordings().
        QStringList rawRecordings;
    };
    /// Removes the unsaved notes and the empty raw files an earlier run left behind, and lists the raw
    /// recordings that hold sound. Only at launch, before anything records.
    static LeftOvers takeLeftOverRecordings();
    /// A raw recording made into a note at launch: the raw file (still there; the caller removes it once
    /// the note is safely in the journal, or removes the note to keep the raw file for the next launch).
    /// For a note kept with keepForLater(), `rawPath` is the note's own path.
    struct Rescued {
        QString rawPath;
        Recording note;
        /// When the recording ended (the raw file's last change).
        QDateTime recordedAt;
    };
    /// Finishes each raw recording of `rawPaths` into a note, on a worker thread (about a second per five
    /// minutes of sound), where recordings go or else in the spare folder. `done` receives, on the GUI
    /// thread and unless `context` is gone first, the notes made and why the others could not be (empty
    /// reasons: none failed; "the disk is full" where that is the cause); those keep their raw files.
    using RescueCompletion = std::function<void(const QList<Rescued>& made, const QStringList& failures)>;
    static void finishLeftOverRecordings(const QStringList& rawPaths, QObject* context, RescueCompletion done);
    /// The microphone recordings use: the system's default input unless a test chose one (a null device
    /// stands for a machine without a microphone); std::nullopt restores the default.
    static void setInputDevice(const std::optional<QAudioDevice>& device);

Q_SIGNALS:
    void isRecordingChanged(bool isRecording);
    void isStartingChanged(bool isStarting);
    void elapsedChanged(double elapsed);
    void levelChanged(double level);
    void permissionDeniedChanged(bool permissionDenied);
    /// A recording ended or never began for `reason` (a sentence fragment, as printed): the user is to
    /// be told.
    void failed(const QString& reason);
    /// The recording can take no more for `reason` ("the disk is full"): it still runs, its clock
    /// stopped, and a stop() keeps what was recorded up to here.
    void cutShort(const QString& reason);
    /// The recording ended, but no note could be made of it (`reason`: "the disk is full", or empty when
    /// the cause is something else): its `seconds` of raw samples are kept and the next launch makes them
    /// into a note.
    void keptForLater(double seconds, const QString& reason);

private:
    enum class Phase { Idle, Starting, Recording, Stopping };

    /// Opens the microphone, once the multimedia backend is loaded.
    void begin(quint64 session);
    void onFirstSound(quint64 session, int sampleRate);
    void onCaptureFailed(quint64 session, const QString& reason, bool denied);
    void onFinished(quint64 session, const std::optional<QString>& notePath, const QString& error, bool rawKept,
                    double seconds);
    /// Ends the capture and its thread (with the microphone's stream); the next start makes new ones.
    void endCapture();
    void fail(const QString& reason);
    void tick();
    /// Stops the ticks and publishes the idle state.
    void quiet();
    void setElapsed(double seconds);
    void setLevel(double level);
    void setRecording(bool recording);
    void setStarting(bool starting);

    Phase m_phase = Phase::Idle;
    bool m_isRecording = false;
    bool m_isStarting = false;
    double m_elapsed = 0;
    double m_level = 0;
    bool m_permissionDenied = false;

    // The capture and its thread live as long as the recorder once it first starts; each start opens a
    // new session, so a late report from an earlier one is told apart.
    QThread* m_captureThread = nullptr;
    AudioCapture* m_capture = nullptr;
    quint64 m_session = 0;
    int m_sampleRate = 0;
    QTimer m_ticks;
    QTimer m_noSound;
    QString m_path;
    StopCompletion m_stopDone;
};
