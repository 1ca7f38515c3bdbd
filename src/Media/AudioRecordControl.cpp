/*
 * Builds the voice-note control: a "Voice" chip at rest and, while the recorder reports recording,
 * a bar with the elapsed time, a waveform, and stop and discard buttons. AudioRecorder signals
 * drive it: isRecordingChanged swaps the two faces, the starting and elapsed signals update the
 * label, and level changes feed the waveform and the painted dot. Failure, cut-short,
 * kept-for-later and permission signals raise window-modal message boxes. A finished file reaches
 * the host only through completeRecording, which does nothing once the destructor has set
 * m_closing. A cut reason travels from m_cutReason into the stop so the later message can name it.
 */
#include "Media/AudioRecordControl.h"

#include "Media/AudioRecorder.h"
#include "Media/MediaEnvironment.h"
#include "Media/RecordingWaveform.h"
#include "Media/SpeechTranscriber.h"
#include "Model/ClipDuration.h"
#include "Theme/AppearanceManager.h"
#include "Theme/Fonts.h"
#include "Theme/Glass.h"
#include "Theme/GlassChipButton.h"
#include "Theme/Palette.h"
#include "Theme/Spring.h"
#include "Theme/SymbolIcons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

#include <utility>

using vsp::Color;

namespace {
/// The least contrast of a symbol against what it is drawn on (WCAG 2, non-text contrast).
constexpr double kSymbolContrast = 3.0;

// One red for both the bar's glass tint (10 % alpha) and the level dot.
const QColor kRed(255, 59, 48);

/// The recording bar: red-tinted glass behind its items, the level dot painted in front of the first
/// item's place. It enters by fading in and growing from 92 % anchored at its leading edge.
class RecordingBar final : public QWidget {
public:
    RecordingBar(AudioRecorder* recorder, vsp::SpringValue* presence, QWidget* parent)
        : QWidget(parent),
          m_recorder(recorder),
          m_presence(presence)
    {
        // Each spring step repaints the bar, so the fade and the growth animate without a timer of
        // their own.
        connect(presence, &vsp::SpringValue::valueChanged, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double presence = std::clamp(m_presence->value(), 0.0, 1.0);
        // Presence 0 gives 0.92, 0.5 gives 0.96 and 1 gives 1.0. The translations around the scale
        // keep it centred vertically and anchored at x = 0, the leading edge.
        const double scale = 0.92 + 0.08 * presence;
        p.setOpacity(presence);
        p.translate(0, height() / 2.0);
        p.scale(scale, scale);
        p.translate(0, -height() / 2.0);
        QColor tint = kRed;
        tint.setAlphaF(0.1f);
        vsp::paintGlass(p, QRectF(rect()), vsp::Glass::regular().tinted(Color(tint)), vsp::GlassShape::RoundedRect, 9);
        QColor dot = kRed;
        // Same formula as dotOpacity: level 0 gives alpha 0.6, level 0.5 gives 0.8, and level 1 or
        // above gives 1.0.
        dot.setAlphaF(float(0.6 + 0.4 * std::clamp(m_recorder->level(), 0.0, 1.0)));
        p.setPen(Qt::NoPen);
        p.setBrush(dot);
        // Drawn at x = 10 with a 7-pixel side, which is why the bar's left margin is 10 + 7 + 8,
        // so the first item starts after the dot.
        p.drawEllipse(QRectF(10, (height() - 7) / 2.0, 7, 7));
    }

private:
    AudioRecorder* m_recorder;
    vsp::SpringValue* m_presence;
};

/// "Discard": the cross alone, without glass, shrinking a little while pressed.
class PlainSymbolButton final : public vsp::PaintedButton {
public:
    explicit PlainSymbolButton(QWidget* parent) : vsp::PaintedButton(parent)
    {
        setFixedSize(24, 24);
        setPressFeedback(0.94, 0.85, vsp::Spring{0.18, 1.0});
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Applied before drawing, so the cross takes the pressed shrink and fade.
        applyPress(p, QRectF(rect()));
        constexpr qreal kSide = 9;
        // Centres a 9-pixel square. On the fixed 24 × 24 button its corner is at (7.5, 7.5).
        const QRectF symbol((width() - kSide) / 2.0, (height() - kSide) / 2.0, kSide, kSide);
        vsp::symbols::paint(p, u"xmark", symbol, Color::secondaryStyle().resolve());
    }
};

// Sets the label's own palette entry, so it must run again whenever the appearance changes, as the
// constructor arranges.
void setTextColor(QLabel* label, const QColor& color)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

} // namespace

// The recorder, the two faces and the spring are children of this control. The bar's presence
// starts at 0 and is animated only by showFace.
AudioRecordControl::AudioRecordControl(OnComplete onComplete, QWidget* parent)
    : QWidget(parent),
      m_onComplete(std::move(onComplete)),
      m_recorder(new AudioRecorder(this)),
      m_voice(new GlassChipButton(this)),
      m_barPresence(new vsp::SpringValue(0, vsp::Spring{0.32, 0.8}, this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_voice);
    // A fixed policy makes the control take its size hint; showFace calls updateGeometry so the
    // layout re-reads the hint when the faces swap.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_voice->setObjectName(QStringLiteral("voiceButton"));
    m_voice->setSymbol(QStringLiteral("mic"), 10);
    m_voice->setText(tr("Voice"));
    m_voice->setAccessibleName(tr("Record a voice note"));
    m_voice->setToolTip(tr("Record a voice note"));
    connect(m_voice, &QAbstractButton::clicked, this, &AudioRecordControl::startRecording);

    m_bar = new RecordingBar(m_recorder, m_barPresence, this);
    m_bar->setObjectName(QStringLiteral("recordingBar"));
    auto* bar = new QHBoxLayout(m_bar);
    // 10 on the left, then the 7-pixel dot painted by the bar and the row's spacing of 8.
    bar->setContentsMargins(10 + 7 + 8, 3, 10, 3);
    bar->setSpacing(8);
    m_elapsed = new QLabel(formatClipDuration(0), m_bar);
    m_elapsed->setObjectName(QStringLiteral("elapsed"));
    m_elapsed->setFont(vsp::fonts::monospaced(11, QFont::Medium));
    bar->addWidget(m_elapsed);
    m_waveform = new RecordingWaveform(5, m_bar);
    bar->addWidget(m_waveform);

    m_stop = new vsp::GlassButton(m_bar);
    m_stop->setObjectName(QStringLiteral("stopAndSave"));
    m_stop->setSide(24);
    m_stop->setSymbol(QStringLiteral("checkmark"), 10);
    // The checkmark uses the accent colour, adjusted to at least 3:1 contrast against the 18 %
    // accent tint composited over the surface, the same tint the button's glass uses.
    m_stop->setSymbolColor([] {
        return vsp::withContrast(Color::resolvedAccent(1.0).resolve(),
                                 {vsp::composite(Color::resolvedAccent(0.18).resolve(), Color::vspSurface().resolve())},
                                 kSymbolContrast);
    });
    m_stop->setShape(vsp::GlassShape::Circle);
    m_stop->setGlass([] { return vsp::Glass::regular().tinted(Color::resolvedAccent(0.18)).makeInteractive(); });
    m_stop->setToolTip(tr("Stop & save"));
    m_stop->setAccessibleName(tr("Stop & save"));
    connect(m_stop, &QAbstractButton::clicked, this, &AudioRecordControl::stopAndSave);
    bar->addWidget(m_stop);

    m_discard = new PlainSymbolButton(m_bar);
    m_discard->setObjectName(QStringLiteral("discard"));
    m_discard->setToolTip(tr("Discard"));
    m_discard->setAccessibleName(tr("Discard"));
    connect(m_discard, &QAbstractButton::clicked, this, &AudioRecordControl::discard);
    bar->addWidget(m_discard);
    layout->addWidget(m_bar);
    // Hidden until isRecordingChanged reports a recording.
    m_bar->hide();

    auto applyColors = [this] { setTextColor(m_elapsed, Color::primaryStyle().resolve()); };
    applyColors();
    // Re-applies the label colour on every appearance change, because the palette set above does
    // not follow the theme by itself.
    connect(&AppearanceManager::instance(), &AppearanceManager::appearanceChanged, this, applyColors);

    connect(m_recorder, &AudioRecorder::isRecordingChanged, this, &AudioRecordControl::showFace);
    connect(m_recorder, &AudioRecorder::isStartingChanged, this, &AudioRecordControl::showElapsed);
    connect(m_recorder, &AudioRecorder::elapsedChanged, this, &AudioRecordControl::showElapsed);
    connect(m_recorder, &AudioRecorder::failed, this, &AudioRecordControl::showFailure);
    // The reason is stored before stopping, so stopAndSave carries it into the completion and the
    // message can name it after the save.
    connect(m_recorder, &AudioRecorder::cutShort, this, [this](const QString& reason) {
        m_cutReason = reason;
        stopAndSave();
    });
    connect(m_recorder, &AudioRecorder::keptForLater, this, &AudioRecordControl::showKeptForLater);
    connect(m_recorder, &AudioRecorder::levelChanged, this, [this](double level) {
        m_waveform->setLevel(level);
        m_bar->update();
    });
    // Only a rise raises the alert. The recorder lowers the flag before raising it on each denied
    // press, so repeated presses each emit true.
    connect(m_recorder, &AudioRecorder::permissionDeniedChanged, this, [this](bool denied) {
        if (denied) {
            showAlert();
        }
    });
}

// m_closing goes first, so any completion or signal that cancel() triggers finds showMessage and
// completeRecording inert.
AudioRecordControl::~AudioRecordControl()
{
    // Before the children go: the recorder's own teardown would otherwise report to a half-destroyed
    // control.
    m_closing = true;
    m_onComplete = nullptr;
    m_recorder->cancel();
}

void AudioRecordControl::completeRecording(const QString& path, double duration)
{
    // Both checks are needed: the destructor clears the callback, and m_closing also blocks a call
    // arriving during teardown.
    if (m_onComplete && !m_closing) {
        m_onComplete(path, duration);
    }
}

void AudioRecordControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The sound plugins a press needs load once someone could record, on another thread, rather than in
    // every session; FFmpeg's (about 40 MB) waits until there is a note to save or play.
    vsp::warmUpMediaSoon(vsp::MediaUse::Recording, this);
}

void AudioRecordControl::startRecording()
{
    // start() marks the recorder as recording at once, before the microphone opens, so the
    // transcriber loads during the start-up wait.
    m_recorder->start();
    if (m_recorder->isRecording()) {
        // Every host transcribes what it keeps: the recogniser loads while the user speaks.
        SpeechTranscriber::prepare();
    }
}

void AudioRecordControl::stopAndSave()
{
    // While starting, stop() cancels and calls the completion with nothing, so an empty completion
    // is passed and the user is told directly.
    if (m_recorder->isStarting()) {
        m_recorder->stop({});
        showMessage(tr("Nothing recorded"),
                    tr("Nothing was recorded yet: the microphone had not started. Press Voice to try again."),
                    QStringLiteral("nothingRecorded"));
        return;
    }
    // The completion runs only after the capture thread has encoded the note, and by then the
    // control may be gone.
    QPointer<AudioRecordControl> self(this);
    // Copied for showKeptForLater, because when no note can be written the recorder emits
    // keptForLater and the completion receives nothing. The exchange clears m_cutReason so the
    // next recording starts without a reason.
    m_stopCutReason = m_cutReason;
    m_recorder->stop(
        [self, cut = std::exchange(m_cutReason, QString())](std::optional<AudioRecorder::Recording> recording) {
            // No recording means failure or keep-for-later; both are reported by their own
            // signals, not here.
            if (!self || !recording) {
                return;
            }
            self->completeRecording(recording->path, recording->duration);
            if (!cut.isEmpty()) {
                self->showMessage(tr("Recording stopped"),
                                  tr("The recording stopped at %1 because %2. Everything up to then is kept.")
                                      .arg(formatClipDuration(recording->duration), cut),
                                  QStringLiteral("recordingCut"));
            }
        });
}

// cancel() removes the raw file and the note, and runs any pending stop completion with nothing,
// so onComplete is never reached.
void AudioRecordControl::discard()
{
    m_recorder->cancel();
}

QMessageBox* AudioRecordControl::alert() const
{
    return m_alert;
}

QMessageBox* AudioRecordControl::failureMessage() const
{
    return m_failure;
}

// Example: a level of 0.25 gives 0.6 + 0.1 = 0.7.
double AudioRecordControl::dotOpacity() const
{
    return 0.6 + 0.4 * std::clamp(m_recorder->level(), 0.0, 1.0);
}

// On entry the presence is reset to 0 before the bar is shown, so it always fades in from 92 %. On
// exit the bar hides at once, with no exit animation.
void AudioRecordControl::showFace()
{
    const bool recording = m_recorder->isRecording();
    if (recording) {
        showElapsed();
        m_waveform->setLevel(m_recorder->level());
        m_barPresence->setValue(0);
        m_voice->hide();
        m_bar->show();
        m_barPresence->animateTo(1);
    } else {
        m_bar->hide();
        m_barPresence->setValue(0);
        m_voice->show();
    }
    updateGeometry();
}

void AudioRecordControl::showElapsed()
{
    // Until the microphone delivers, no time is counted: a clock standing at 0:00 would look like a
    // recording that hears nothing.
    m_elapsed->setText(m_recorder->isStarting() ? tr("Starting…") : formatClipDuration(m_recorder->elapsed()));
}

void AudioRecordControl::showFailure(const QString& reason)
{
    showMessage(tr("Recording failed"), tr("The voice note could not be recorded: %1.").arg(reason),
                QStringLiteral("recordingFailed"));
}

void AudioRecordControl::showKeptForLater(double seconds, const QString& reason)
{
    // Taken and cleared, so a later keep without a cut does not repeat an old reason. A cut reason
    // wins over the recorder's reason; with neither, the generic text is used.
    const QString cut = std::exchange(m_stopCutReason, QString());
    const QString later = tr("It becomes a voice note in a new entry the next time Vesperlog starts.");
    QString text;
    if (!cut.isEmpty()) {
        text = tr("The recording stopped at %1 because %2. Everything up to then is kept.")
                   .arg(formatClipDuration(seconds), cut);
    } else if (!reason.isEmpty()) {
        text = tr("The voice note could not be finished because %1. What was recorded (%2) is kept.")
                   .arg(reason, formatClipDuration(seconds));
    } else {
        text = tr("The voice note could not be finished. What was recorded (%1) is kept.")
                   .arg(formatClipDuration(seconds));
    }
    showMessage(tr("Recording kept"), text + u' ' + later, QStringLiteral("recordingKept"));
}

// One message at a time: a new one closes the previous. WA_DeleteOnClose deletes the closed box,
// and the QPointer then reads null.
void AudioRecordControl::showMessage(const QString& title, const QString& text, const QString& name)
{
    if (m_closing) {
        return;
    }
    if (m_failure) {
        m_failure->close();
    }
    // open() below is non-blocking and window-modal, so signal handlers return at once.
    auto* box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setObjectName(name);
    // Reasons can hold system error text and folder paths, which must not be read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    m_failure = box;
    box->open();
}

// Returns the first candidate found on PATH, in the listed order, with its name replaced by the
// absolute path. Without any, the alert offers only Cancel.
std::optional<QStringList> AudioRecordControl::soundSettingsCommand()
{
    // Each desktop's own sound panel first, then the stand-alone PulseAudio mixer on its input tab.
    const QList<QStringList> candidates = {
        {QStringLiteral("gnome-control-center"), QStringLiteral("sound")},
        {QStringLiteral("systemsettings"), QStringLiteral("kcm_pulseaudio")},
        {QStringLiteral("pavucontrol"), QStringLiteral("--tab=4")},
    };
    for (const QStringList& command : candidates) {
        const QString program = QStandardPaths::findExecutable(command.first());
        if (!program.isEmpty()) {
            QStringList found = command;
            found.first() = program;
            return found;
        }
    }
    return std::nullopt;
}

void AudioRecordControl::showAlert()
{
    // A second denial while the alert is open adds no new box.
    if (m_alert) {
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Microphone access needed"),
                                tr("Vesperlog found no microphone it can open. Connect one, or choose a working "
                                   "input device in your sound settings, to record voice notes."),
                                QMessageBox::NoButton, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    const std::optional<QStringList> settings = soundSettingsCommand();
    QPushButton* open = nullptr;
    if (settings) {
        open = box->addButton(tr("Open Sound Settings"), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("openSoundSettings"));
    }
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    // Runs on every close, whichever button was chosen. Lowering the flag lets the next denial
    // emit permissionDeniedChanged(true) again.
    connect(box, &QMessageBox::finished, this, [this, box, open, settings] {
        if (open && box->clickedButton() == open && settings) {
            // Started detached, so the settings program runs on its own and is not waited for.
            QProcess::startDetached(settings->first(), settings->mid(1));
        }
        m_recorder->setPermissionDenied(false);
    });
    m_alert = box;
    box->open();
}
