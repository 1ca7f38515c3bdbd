/*
 * Process-wide helpers for the test programs. isolateEnvironment() must run first: it makes the
 * temporary home that testHome(), resetUserFolders(), makeHostileFile() and StdoutCapture build
 * on, and it points the user folders, locale, platform and store clock at fixed values. Several
 * scope objects change one process setting in their constructor and put it back in their
 * destructor: the file size limit, TZ, a tmpfs mount, file-permission capabilities and stdout.
 * runTests() runs several Qt Test classes in one process. It passes options to every class and
 * each test name only to the classes that have it.
 */
#include "common/TestSupport.h"

#include "common/StoreFixtures.h"

#include "Model/AppSettings.h"
#include "Model/JournalStore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaMethod>
#include <QObject>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <iterator>
#include <linux/capability.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace vsp::test {

namespace {
// Created once by isolateEnvironment() and kept for the whole process; testHome() reads it.
QTemporaryDir* g_home = nullptr;

void setPath(const char* variable, const QString& path)
{
    // The folder is made first, so every variable names a folder that exists.
    QDir().mkpath(path);
    qputenv(variable, QFile::encodeName(path));
}
} // namespace

void isolateEnvironment()
{
    // Later calls return at once, so the process keeps one home however often this is called.
    if (g_home) {
        return;
    }
    g_home = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/vesperlog-test-XXXXXX"));
    const QString home = g_home->path();
    setPath("HOME", home);
    setPath("XDG_DATA_HOME", home + QStringLiteral("/data"));
    setPath("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    setPath("XDG_STATE_HOME", home + QStringLiteral("/state"));
    setPath("XDG_CACHE_HOME", home + QStringLiteral("/cache"));
    setPath("XDG_DOCUMENTS_DIR", home + QStringLiteral("/Documents"));
    setPath("XDG_DOWNLOAD_DIR", home + QStringLiteral("/Downloads"));
    setPath("XDG_RUNTIME_DIR", home + QStringLiteral("/runtime"));
    // The XDG base directory rules require the runtime folder to be readable, writable and
    // searchable by its owner alone.
    QFile::setPermissions(home + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Offscreen is only the default; a platform set by the caller stays.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Tests compare texts against fixed English formats.
    qputenv("LANG", "en_US.UTF-8");
    // LC_ALL takes precedence over every LC_* variable the caller may have set, so LANG alone
    // would not be enough.
    qputenv("LC_ALL", "en_US.UTF-8");
    // Every store of a test stands at the fixture moment unless the test hands it a clock of its own:
    // the same input gives the same signals whatever the wall clock reads.
    JournalStore::setDefaultClock([] { return fixtures::fixtureNow(); });
}

// Lowers only the soft RLIMIT_FSIZE and leaves the hard limit alone. SIGXFSZ is ignored for the
// scope, so a write past the limit fails with an error instead of ending the process. The old
// limit and handler are saved for the destructor.
FileSizeLimit::FileSizeLimit(qint64 bytes)
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    m_saved = limit.rlim_cur;
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    limit.rlim_cur = rlim_t(bytes);
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// Puts back the saved soft limit, then the saved SIGXFSZ handler.
FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = rlim_t(m_saved);
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, m_savedHandler);
}

// Whether TZ was set is saved apart from its value, so an unset TZ can be told from an empty one
// on restore.
TimeZoneScope::TimeZoneScope() : m_saved(qgetenv("TZ")), m_hadZone(qEnvironmentVariableIsSet("TZ"))
{ }

TimeZoneScope::~TimeZoneScope()
{
    if (m_hadZone) {
        qputenv("TZ", m_saved);
    } else {
        qunsetenv("TZ");
    }
    // tzset() makes the C library's time functions read the restored TZ.
    tzset();
}

void TimeZoneScope::set(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

// Mounts a tmpfs of the given size on the folder: 64 gives "size=64k,mode=0700". Mounting needs
// privilege, so m_mounted is false when it fails, and the destructor then leaves the folder alone.
SmallDisk::SmallDisk(const QString& folder, int kilobytes) : m_folder(folder)
{
    QDir().mkpath(folder);
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallDisk::~SmallDisk()
{
    // MNT_DETACH unmounts even while files on the mount are still open.
    if (m_mounted) {
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
}

namespace {

// Calls capget or capset directly. Version 3 of the interface uses two data words for 64
// capability bits, and pid 0 in the header means the calling thread.
bool threadCapabilities(__user_cap_data_struct (&data)[2], bool set)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

// Both capabilities are numbered below 32, so they sit in data[0].
constexpr quint32 kPermissionOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

} // namespace

// Makes file permission checks apply, even for root, by removing the two override capabilities
// from the effective set. If capabilities cannot be read, checks count as active only for a
// non-root user. If neither capability is effective, checks already apply. Otherwise m_active
// reflects whether capset succeeded.
PermissionsEnforced::PermissionsEnforced()
{
    __user_cap_data_struct data[2]{};
    if (!threadCapabilities(data, false)) {
        m_active = ::geteuid() != 0;
        return;
    }
    if ((data[0].effective & kPermissionOverrides) == 0) {
        m_active = true;
        return;
    }
    data[0].effective &= ~kPermissionOverrides;
    m_changed = m_active = threadCapabilities(data, true);
}

PermissionsEnforced::~PermissionsEnforced()
{
    __user_cap_data_struct data[2]{};
    // Only a scope that narrowed the set puts it back, and only the bits that are still permitted.
    if (m_changed && threadCapabilities(data, false)) {
        // Still permitted: only the effective set was narrowed.
        data[0].effective |= data[0].permitted & kPermissionOverrides;
        threadCapabilities(data, true);
    }
}

// Blocks free to unprivileged users times the block size: 16 blocks of 4096 bytes give 65536.
// Returns 0 when statvfs fails, which also ends fillLeaving().
qint64 SmallDisk::freeBytes() const
{
    struct statvfs info { };
    if (::statvfs(QFile::encodeName(m_folder).constData(), &info) != 0) {
        return 0;
    }
    return qint64(info.f_bavail) * qint64(info.f_bsize);
}

// Appends 4096-byte blocks until free space is no more than leaveBytes or a write comes up short.
// With 20480 bytes free, leaving 8192, three blocks are written, assuming each takes 4096 bytes.
void SmallDisk::fillLeaving(qint64 leaveBytes)
{
    QFile filler(m_folder + QStringLiteral("/filler"));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;
    }
    const QByteArray block(4096, 'f');
    while (freeBytes() > leaveBytes && filler.write(block) == block.size()) {
        // QFile buffers its writes, so flushing lets the next freeBytes() see the space just used.
        filler.flush();
    }
}

// Each call makes a new "file-N.png" under the test home, numbered by a counter that lasts for the
// process. Fifo makes a named pipe, which blocks a reader while no writer is present. ZeroDevice
// returns /dev/zero, which never ends. Oversize makes a file one byte past limitBytes. An empty
// string means creation failed.
QString makeHostileFile(HostileFile kind, qint64 limitBytes)
{
    static int made = 0;
    const QString folder = testHome() + QStringLiteral("/hostile");
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/file-%1.png").arg(++made);
    const QByteArray name = QFile::encodeName(path);
    switch (kind) {
    case HostileFile::Fifo: return ::mkfifo(name.constData(), 0600) == 0 ? path : QString();
    case HostileFile::ZeroDevice: return QStringLiteral("/dev/zero");
    case HostileFile::Oversize: {
        const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        // ftruncate sets the size without writing data: a limit of 1048576 gives a file of 1048577
        // bytes.
        const bool sized = fd >= 0 && ::ftruncate(fd, limitBytes + 1) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return sized ? path : QString();
    }
    }
    return {};
}

bool makeSocketFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    // The path plus its terminating NUL must fit in sun_path, so a path of sizeof(sun_path) bytes
    // or more is refused.
    if (name.size() >= qsizetype(sizeof(address.sun_path))) {
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Binding creates the socket file at the path; the file stays after the descriptor is closed.
    const bool made = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return made;
}

// Starts a session dbus-daemon that stays in the foreground and prints its address on descriptor
// 1, then returns the first line it prints. The caller owns the process. The start and the address
// each get up to 5 seconds, and an empty string means either one failed.
QString startPrivateBus(QProcess& daemon)
{
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!daemon.waitForStarted(5000)) {
        return {};
    }
    QElapsedTimer waited;
    waited.start();
    while (!daemon.canReadLine() && waited.elapsed() < 5000) {
        daemon.waitForReadyRead(100);
    }
    return QString::fromUtf8(daemon.readLine()).trimmed();
}

QString testHome()
{
    return g_home ? g_home->path() : QString();
}

// Expects isolateEnvironment() to have run, since testHome() is empty before then. Clears the
// settings, then empties and recreates each user folder. The runtime folder is not touched.
void resetUserFolders()
{
    AppSettings::clearAll();
    const QString home = testHome();
    for (const char* sub : {"data", "config", "state", "cache", "Documents", "Downloads"}) {
        QDir dir(home + u'/' + QLatin1String(sub));
        dir.removeRecursively();
        QDir().mkpath(dir.path());
    }
}

StdoutCapture::StdoutCapture()
{
    // Flushing first sends output that is still buffered to the real stdout, not into the capture.
    std::fflush(stdout);
    // The object's address is part of the file name, so captures that exist at the same time write
    // to separate files.
    m_path = testHome() + QStringLiteral("/stdout-capture-%1.txt").arg(reinterpret_cast<quintptr>(this));
    const QByteArray path = QFile::encodeName(m_path);
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    // If the file cannot be opened, stdout stays as it was.
    if (fd < 0) {
        return;
    }
    m_savedFd = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
}

StdoutCapture::~StdoutCapture()
{
    // The flush comes before restoring descriptor 1, so buffered output still lands in the capture
    // file.
    std::fflush(stdout);
    if (m_savedFd >= 0) {
        ::dup2(m_savedFd, STDOUT_FILENO);
        ::close(m_savedFd);
    }
    // Replay what was captured so the test log still shows it.
    const QString captured = text();
    if (!captured.isEmpty()) {
        std::fputs(captured.toUtf8().constData(), stdout);
        std::fflush(stdout);
    }
    QFile::remove(m_path);
}

QString StdoutCapture::text()
{
    // Flushes first, so text() also works while the capture is active and sees every line printed
    // so far.
    std::fflush(stdout);
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QStringList StdoutCapture::lines()
{
    return text().split(u'\n', Qt::SkipEmptyParts);
}

namespace {

// Qt Test accepts "function:tag", so only the part before the colon is matched. The search starts
// at methodOffset(), so only methods this class declares count, not QObject's.
bool hasTestFunction(const QObject* test, const QByteArray& name)
{
    const qsizetype colon = name.indexOf(':');
    const QByteArray function = colon < 0 ? name : name.left(colon);
    const QMetaObject* meta = test->metaObject();
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        if (meta->method(i).name() == function) {
            return true;
        }
    }
    return false;
}

/// Whether argument `i` is an option or the value of the option before it (those go to every class).
bool isOptionOrValue(int argc, char** argv, int i)
{
    // With "-o out.txt,txt", the file argument counts as a value of -o and goes to every class. i
    // > 1 keeps argv[0] from being taken as an option.
    if (i >= argc || QByteArray(argv[i]).startsWith('-')) {
        return true;
    }
    static const QList<QByteArray> withValue{"-o", "-maxwarnings", "-eventdelay", "-keydelay", "-mousedelay"};
    return i > 1 && withValue.contains(QByteArray(argv[i - 1]));
}

} // namespace

/// The signals Qt Test's crash handler takes over while a test class runs.
constexpr int kCrashSignals[] = {SIGILL, SIGABRT, SIGBUS, SIGFPE, SIGSEGV, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE};

// Returns the number of classes whose run failed plus the number of names that no class has.
int runTests(int argc, char** argv, const std::vector<std::function<std::unique_ptr<QObject>()>>& factories)
{
    // Each class's run installs Qt Test's crash handler over the previous one's without giving back
    // what was there before: a crash in any class but the first then went round the handlers for
    // minutes, ignoring SIGTERM. Every class starts from the process's own handlers (the sanitizers').
    struct sigaction before[std::size(kCrashSignals)] = {};
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
        ::sigaction(kCrashSignals[i], nullptr, &before[i]);
    }
    const auto restoreHandlers = [&before] {
        for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
            ::sigaction(kCrashSignals[i], &before[i], nullptr);
        }
    };
    // Test functions named on the command line run in the classes that have them; options go to all.
    // A name no class has fails the run, as Qt Test does for one class.
    int failed = 0;
    // Starts with every test name given; a name is removed once some class has it.
    QSet<QByteArray> unknownNames;
    for (int i = 1; i < argc; ++i) {
        if (!isOptionOrValue(argc, argv, i)) {
            unknownNames.insert(QByteArray(argv[i]));
        }
    }
    for (const auto& make : factories) {
        std::unique_ptr<QObject> test = make();
        std::vector<char*> args{argv[0]};
        bool namedAny = false;
        bool namedHere = false;
        for (int i = 1; i < argc; ++i) {
            const QByteArray arg(argv[i]);
            if (isOptionOrValue(argc, argv, i)) {
                args.push_back(argv[i]);
                continue;
            }
            namedAny = true;
            if (hasTestFunction(test.get(), arg)) {
                namedHere = true;
                unknownNames.remove(arg);
                args.push_back(argv[i]);
            }
        }
        // With "-v2 foo", a class without foo does not run at all, and a class with foo gets "-v2
        // foo". With no names given, every class runs.
        if (namedAny && !namedHere) {
            continue;
        }
        restoreHandlers();
        // Each failing class adds one, however many of its functions failed.
        if (QTest::qExec(test.get(), int(args.size()), args.data()) != 0) {
            ++failed;
        }
    }
    for (const QByteArray& name : std::as_const(unknownNames)) {
        std::fprintf(stderr, "Unknown test function: '%s'.\n", name.constData());
        ++failed;
    }
    return failed;
}

// Finds a direct child timer by object name and, if it is running, stops it and emits timeout at
// once, as if its interval had passed. An inactive timer does not fire but still gives true; false
// means no such timer exists.
bool fireTimer(QObject& owner, const QString& name)
{
    auto* timer = owner.findChild<QTimer*>(name, Qt::FindDirectChildrenOnly);
    if (!timer) {
        return false;
    }
    if (timer->isActive()) {
        // Stopped first so the timer does not also fire later by itself.
        timer->stop();
        // What the timer does when its interval has passed.
        QMetaObject::invokeMethod(timer, "timeout");
    }
    return true;
}

// Moves the shared time first and then tells the store, so the store sees the new time when it
// checks again.
void ManualClock::advance(JournalStore& store, double seconds) const
{
    *now += seconds;
    store.noteClockMoved();
}

} // namespace vsp::test
