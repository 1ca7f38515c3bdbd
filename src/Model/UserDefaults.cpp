#include "Model/UserDefaults.h"

#include "Model/FileIO.h"
#include "Model/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

UserDefaults& UserDefaults::instance()
{
    static UserDefaults* defaults = new UserDefaults;
    return *defaults;
}

namespace {

constexpr QFileDevice::Permissions ownerPermissions =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

QString settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Vesperlog/Vesperlog.conf");
}

QString stagingFolder()
{
    static const QTemporaryDir runtime(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                       + QStringLiteral("/vesperlog-settings-XXXXXX"));
    if (runtime.isValid()) {
        return runtime.path();
    }
    static const QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/vesperlog-settings-XXXXXX"));
    return temporary.isValid() ? temporary.path() : QString();
}

/// The copy QSettings works on, in a folder only this process uses, removed as it ends; empty when no
/// such folder could be made (then nothing can be saved).
QString stagingPath()
{
    const QString folder = stagingFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/Vesperlog.conf");
}

std::unique_ptr<QSettings> openSettings(const QString& staging, QObject* filter)
{
    auto settings = std::make_unique<QSettings>(staging, QSettings::IniFormat);
    // Every write of the file goes through writeThrough(): QSettings's own deferred write would wait on
    // the lock with none of its checks.
    settings->installEventFilter(filter);
    return settings;
}

} // namespace

UserDefaults::UserDefaults() : m_path(settingsPath()), m_staging(stagingPath()), m_retry(new QTimer(this))
{
    load();
    // The file holds the unsaved New Entry draft, the user's name and the pins: an older copy of the app
    // left it readable by everyone.
    keepPrivate();
    m_retry->setSingleShot(true);
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, &UserDefaults::writeThrough);
    // A write postponed by a held lock would otherwise wait for a timer that no longer fires.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_unwritten) {
                writeThrough();
            }
        });
    }
}

void UserDefaults::load()
{
    // Read as the journal's files are: QSettings would open a FIFO and wait for a writer for ever.
    const vsp::FileRead read = vsp::readFileBounded(m_path, vsp::kMaxStateFileBytes);
    if (read.status == vsp::FileRead::Status::Unreadable) {
        m_loadRefusal =
            read.error + QStringLiteral("; the settings start from their defaults and it is left unchanged");
        vsp::logFailure(QStringLiteral("settings load"), m_loadRefusal);
    }
    if (read.status == vsp::FileRead::Status::Ok && !m_staging.isEmpty()) {
        QString error;
        if (!vsp::writeFileAtomically(m_staging, read.bytes, &error)) {
            vsp::logFailure(QStringLiteral("settings load"), error);
        }
    }
    m_settings = openSettings(m_staging, this);
    if (read.status != vsp::FileRead::Status::Ok || !QFileInfo(m_path).isSymLink()) {
        return;
    }
    // Settings kept elsewhere (with the user's other settings) are followed; a stray link to a note is
    // not, and the note is never replaced.
    if (m_settings->status() == QSettings::NoError) {
        m_linkTarget = vsp::resolveLinks(m_path);
        return;
    }
    m_loadRefusal = vsp::foreignLinkBlock(m_path, QStringLiteral("Vesperlog.conf"), QStringLiteral("a settings file"));
    vsp::logFailure(QStringLiteral("settings load"), m_loadRefusal);
    m_settings->clear();
}

bool UserDefaults::eventFilter(QObject* watched, QEvent* event)
{
    return watched == m_settings.get() && event->type() == QEvent::UpdateRequest;
}

bool UserDefaults::contains(const QString& key) const
{
    return m_settings->contains(key);
}

QVariant UserDefaults::value(const QString& key) const
{
    return m_settings->value(key);
}

void UserDefaults::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(key, value);
    changed(key);
}

void UserDefaults::remove(const QString& key)
{
    if (!m_settings->contains(key)) {
        return;
    }
    m_settings->remove(key);
    changed(key);
}

void UserDefaults::changed(const QString& key)
{
    m_unwritten = true;
    if (m_batchDepth == 0) {
        writeThrough();
    }
    Q_EMIT valueChanged(key);
}

void UserDefaults::beginBatch()
{
    ++m_batchDepth;
}

void UserDefaults::endBatch()
{
    Q_ASSERT(m_batchDepth > 0);
    if (--m_batchDepth == 0 && m_unwritten) {
        writeThrough();
    }
}

void UserDefaults::writeThrough()
{
    // QSettings otherwise writes from the event loop, which no longer runs once the application is
    // quitting, and this object is never destroyed: a draft kept on quit would never reach the disk.
    QLockFile lock(m_path + QStringLiteral(".lock"));
    QString holder;
    if (!freeLock(lock, &holder)) {
        if (!m_lockReported) {
            vsp::logFailure(
                QStringLiteral("settings save"),
                QStringLiteral("%1.lock is held by %2; trying again in %3 s").arg(m_path, holder).arg(kRetryMs / 1000));
            m_lockReported = true;
        }
        m_retry->start();
        return;
    }
    m_retry->stop();
    m_lockReported = false;
    m_unwritten = false;
    if (!m_loadRefusal.isEmpty()) {
        // Said once at the start: this run's values stay in memory, and the file stays as it was.
        return;
    }
    if (m_writeFailed) {
        reopen();
    }
    m_settings->sync();
    m_writeFailed = m_settings->status() == QSettings::AccessError;
    // QSettings's own copy, written in full: empty when no value was ever set.
    const vsp::FileRead staged = vsp::readFileBounded(m_staging, vsp::kMaxStateFileBytes);
    if (m_writeFailed || staged.status == vsp::FileRead::Status::Unreadable) {
        vsp::logFailure(QStringLiteral("settings save"), QStringLiteral("%1 could not be written").arg(m_staging));
        return;
    }
    // Made by hand first: the folder is its owner's alone.
    vsp::ensurePrivateFolder(QFileInfo(m_path).path());
    const bool followLink = !m_linkTarget.isEmpty() && vsp::resolveLinks(m_path) == m_linkTarget;
    const QString target = followLink ? m_linkTarget : m_path;
    const bool existed = QFileInfo::exists(target);
    const QFileDevice::Permissions owner = QFile::permissions(target) & ownerPermissions;
    QString error;
    if (!vsp::writeFileAtomically(m_path, staged.bytes, &error,
                                  followLink ? vsp::LinkRule::ReplaceTarget : vsp::LinkRule::LeaveAlone)) {
        vsp::logFailure(QStringLiteral("settings save"), error);
        return;
    }
    // The new file gets the owner's rights of the old one back: a file the user made read-only stays so.
    if (existed && owner != (QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        QFile::setPermissions(target, owner);
    }
    keepPrivate();
}

void UserDefaults::keepPrivate()
{
    // The file is replaced at each write by one made for its owner alone; an older one is restricted
    // here. What a link leads to is the user's, and anything but a regular file is not the app's: both
    // keep the permissions they have.
    const QFileInfo file(m_path);
    if (file.exists()) {
        vsp::restrictToOwner(file.path());
        if (file.isFile() && !file.isSymLink()) {
            vsp::restrictToOwner(m_path);
        }
    }
}

void UserDefaults::reopen()
{
    // A QSettings object keeps its first failure for good: its status never returns to NoError, so
    // every later write would be reported as failed although the file can be written again. A fresh
    // object starts clean. It is made while the old one still lives, so the unwritten values Qt keeps
    // per file are carried over (the fresh object's first read writes them); the copy below makes the
    // fresh object hold exactly this run's values in any case.
    QHash<QString, QVariant> values;
    for (const QString& key : m_settings->allKeys()) {
        values.insert(key, m_settings->value(key));
    }
    std::unique_ptr<QSettings> fresh = openSettings(m_staging, this);
    for (const QString& key : fresh->allKeys()) {
        if (!values.contains(key)) {
            fresh->remove(key);
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        if (fresh->value(it.key()) != it.value()) {
            fresh->setValue(it.key(), it.value());
        }
    }
    m_settings = std::move(fresh);
}

bool UserDefaults::freeLock(QLockFile& lock, QString* holder)
{
    // QSettings waits for its lock without limit and judges an empty one stale only after 30 s: a
    // process killed while writing the file froze the next save for that long.
    if (lock.tryLock(kLockWaitMs)) {
        return true; // released again (and removed) as `lock` goes
    }
    if (lock.error() != QLockFile::LockFailedError) {
        // The lock cannot even be made (a missing or read-only folder): the write itself creates the
        // folder or reports the failure.
        return true;
    }
    qint64 pid = 0;
    QString host;
    QString application;
    if (lock.getLockInfo(&pid, &host, &application)) {
        *holder = QStringLiteral("%1 (process %2 on %3)").arg(application).arg(pid).arg(host);
        return false;
    }
    // Still empty or unreadable after the wait: a live writer fills its lock the moment it makes it, so
    // this one was left by a process that was killed.
    lock.removeStaleLockFile();
    lock.tryLock(0);
    return true;
}

QString UserDefaults::string(const QString& key, const QString& fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QString) {
        return fallback;
    }
    return v.toString();
}

bool UserDefaults::boolean(const QString& key, bool fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) {
        return fallback;
    }
    if (v.typeId() == QMetaType::Bool) {
        return v.toBool();
    }
    // The INI file keeps booleans as text.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (text == QLatin1String("true")) {
            return true;
        }
        if (text == QLatin1String("false")) {
            return false;
        }
    }
    return fallback;
}

double UserDefaults::number(const QString& key, double fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) {
        return fallback;
    }
    bool ok = false;
    double result = 0;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: result = v.toDouble(&ok); break;
    case QMetaType::QString: result = v.toString().toDouble(&ok); break;
    default: break;
    }
    return ok && std::isfinite(result) ? result : fallback;
}

qint64 UserDefaults::integer(const QString& key, qint64 fallback) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid()) {
        return fallback;
    }
    bool ok = false;
    qint64 result = 0;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: result = v.toLongLong(&ok); break;
    case QMetaType::QString: result = v.toString().toLongLong(&ok); break;
    default: break;
    }
    return ok ? result : fallback;
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    const QVariant v = m_settings->value(key);
    if (!v.isValid() || v.typeId() != QMetaType::QByteArray) {
        return std::nullopt;
    }
    return v.toByteArray();
}

void UserDefaults::sync()
{
    m_unwritten = true;
    writeThrough();
}

void UserDefaults::clearAll()
{
    m_settings->clear();
    m_unwritten = true;
    writeThrough();
}
