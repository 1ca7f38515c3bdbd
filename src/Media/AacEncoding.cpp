/*
 * Converts a recording's raw PCM samples into an AAC file through a GStreamer pipeline built from
 * a text description. aacEncodingUnavailable() checks that GStreamer starts and that every element
 * of that pipeline exists. encodePcmToAac() runs that check first, builds the pipeline, sets the
 * file paths on its named source and sink, and polls the bus until end of stream, an error,
 * cancellation or a limit derived from the input's length. The encoder's name is shared state
 * behind a mutex, so it may be set and read from any thread.
 */
#include "Media/AacEncoding.h"

#include "Media/GStreamerLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <mutex>

namespace vsp {

namespace {

// Guards g_encoderName; while that is empty, kDefaultEncoder is used.
std::mutex g_encoderMutex;
QString g_encoderName;

const char* const kDefaultEncoder = "avenc_aac";

/// GStreamer, started; nothing when it cannot be.
const GStreamerLibrary* startedGStreamer()
{
    const GStreamerLibrary* gst = GStreamerLibrary::installed();
    // initCheck is given no command-line arguments; false means GStreamer cannot be used.
    if (!gst || !gst->initCheck(nullptr, nullptr, nullptr)) {
        return nullptr;
    }
    return gst;
}

QString takeErrorText(const GStreamerLibrary* gst, GError* error)
{
    if (!error) {
        return QStringLiteral("unknown error");
    }
    QString text = QString::fromUtf8(error->message);
    // The GError is freed here, so callers must not touch it after this call.
    gst->errorFree(error);
    // GStreamer's words for ENOSPC ("No space left on the resource."), as the user is told it.
    if (text.startsWith(QLatin1String("No space left"))) {
        text = QStringLiteral("the disk is full");
    }
    return text;
}

} // namespace

void setAacEncoderName(const QString& element)
{
    std::lock_guard lock(g_encoderMutex);
    g_encoderName = element;
}

QString aacEncoderName()
{
    std::lock_guard lock(g_encoderMutex);
    return g_encoderName.isEmpty() ? QString::fromLatin1(kDefaultEncoder) : g_encoderName;
}

std::optional<QString> aacEncodingUnavailable()
{
    const GStreamerLibrary* gst = startedGStreamer();
    if (!gst) {
        return QStringLiteral("GStreamer could not be started");
    }
    const QString encoder = aacEncoderName();
    const QStringList elements = {QStringLiteral("filesrc"),
                                  QStringLiteral("rawaudioparse"),
                                  QStringLiteral("audioconvert"),
                                  QStringLiteral("audioresample"),
                                  encoder,
                                  QStringLiteral("mp4mux"),
                                  QStringLiteral("filesink")};
    for (const QString& name : elements) {
        // Each factory is looked up and released at once; only whether it exists matters.
        GstElementFactory* factory = gst->elementFactoryFind(name.toUtf8().constData());
        if (!factory) {
            // A missing encoder gets its own message naming the package it comes from.
            if (name == encoder) {
                return QStringLiteral("no AAC encoder is installed (%1, from gstreamer1.0-libav)").arg(name);
            }
            return QStringLiteral("the GStreamer element %1 is not installed").arg(name);
        }
        gst->objectUnref(factory);
    }
    return std::nullopt;
}

std::optional<QString> encodePcmToAac(const QString& pcmPath, const PcmLayout& layout, const QString& m4aPath,
                                      const std::atomic<bool>* abort)
{
    if (const std::optional<QString> why = aacEncodingUnavailable()) {
        return why;
    }
    const GStreamerLibrary* gst = startedGStreamer();
    // Only names and numbers go into the description; the paths are set as properties, so no character
    // of theirs is read as pipeline syntax.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const QString encoder = aacEncoderName();
    // The encoder and sample-format names are pasted into the description, so anything but
    // letters, digits, `_` and `-` is refused, as are non-positive rates and channel counts.
    if (!plainName.match(encoder).hasMatch() || !plainName.match(layout.sampleFormat).hasMatch()
        || layout.sampleRate <= 0 || layout.channels <= 0) {
        return QStringLiteral("the recording's sample format is not understood");
    }
    const QString description =
        QStringLiteral("filesrc name=source ! rawaudioparse use-sink-caps=false format=pcm pcm-format=%1 "
                       "sample-rate=%2 num-channels=%3 ! audioconvert ! audioresample ! "
                       "audio/x-raw,rate=44100,channels=1 ! %4 ! audio/mpeg,mpegversion=4 ! mp4mux ! "
                       "filesink name=sink")
            .arg(layout.sampleFormat.toLower())
            .arg(layout.sampleRate)
            .arg(layout.channels)
            .arg(encoder);
    GError* parseError = nullptr;
    GstElement* pipeline = gst->parseLaunch(description.toUtf8().constData(), &parseError);
    if (!pipeline) {
        return takeErrorText(gst, parseError);
    }
    // Parsing can return a pipeline and set an error together; such a pipeline is released and the
    // error returned.
    if (parseError) {
        // A pipeline with a recoverable fault (a missing property, say): not one to trust.
        gst->objectUnref(pipeline);
        return takeErrorText(gst, parseError);
    }
    for (const auto& [name, path] : {std::pair{"source", pcmPath}, std::pair{"sink", m4aPath}}) {
        // "source" and "sink" match the `name=` properties in the description.
        GstElement* element = gst->binGetByName(reinterpret_cast<GstBin*>(pipeline), name);
        gst->objectSet(element, "location", QFile::encodeName(path).constData(), nullptr);
        gst->objectUnref(element);
    }
    // Bytes per second of input, for example 48,000 Hz × 2 channels × 2 bytes (S16LE) = 192,000;
    // every format but U8 and S16LE counts 4 bytes per sample.
    const qint64 bytesPerSecond = qint64(layout.sampleRate) * layout.channels
                                  * (layout.sampleFormat == QLatin1String("U8")      ? 1
                                     : layout.sampleFormat == QLatin1String("S16LE") ? 2
                                                                                     : 4);
    const double seconds = double(QFileInfo(pcmPath).size()) / double(bytesPerSecond);
    // A 115,200,000-byte file at 192,000 bytes per second lasts 600 s, so the limit is 30 + 60 =
    // 90 s, or 90,000 ms.
    const qint64 limitMs = qint64((30.0 + seconds / 10.0) * 1000.0);
    constexpr qint64 kPollMs = 50;

    std::optional<QString> failure;
    if (gst->elementSetState(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        failure = QStringLiteral("the encoder could not be started");
    } else {
        GstBus* bus = gst->elementGetBus(pipeline);
        GstMessage* message = nullptr;
        // Each pop waits at most 50 ms and `abort` is checked before each pop, which bounds how
        // long a cancellation takes to be seen.
        for (qint64 waited = 0; !message && waited < limitMs; waited += kPollMs) {
            if (abort && abort->load()) {
                break;
            }
            message = gst->busTimedPopFiltered(bus, GstClockTime(kPollMs) * GST_MSECOND,
                                               GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
        }
        if (!message) {
            // No message means the loop stopped for `abort` or ran into the limit; the flag is
            // read again to tell which.
            failure =
                abort && abort->load() ? QStringLiteral("cancelled") : QStringLiteral("the encoder did not finish");
        } else {
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError* error = nullptr;
                gchar* debug = nullptr;
                gst->messageParseError(message, &error, &debug);
                // Only the GError's text is reported; the debug string is freed unread.
                gst->gFree(debug);
                failure = takeErrorText(gst, error);
            }
            gst->miniObjectUnref(GST_MINI_OBJECT_CAST(message));
        }
        gst->objectUnref(bus);
    }
    // The muxer writes the file's index on EOS; the sink closes the file on the way down.
    gst->elementSetState(pipeline, GST_STATE_NULL);
    gst->objectUnref(pipeline);
    return failure;
}

} // namespace vsp
