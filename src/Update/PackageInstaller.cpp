/*
 * Turns a downloaded update archive into an installed or parked bundle. verifyArchive checks the
 * file's SHA-256. unpackArchive then loads libarchive on first use and reads the zip twice:
 * checkEntries refuses names, links and entry kinds that could write outside the target before
 * anything is written, and a second pass writes each entry under the canonical folder while
 * counting the bytes unpacked against UnpackLimits. findBundle picks the .app folder and checks
 * its manifest and executable. The bundle then goes to Downloads through parkBundle, or replaces
 * the running copy through a shell script that startHandOver writes into the work folder from
 * makeWorkFolder and runs detached.
 */
#include "Update/PackageInstaller.h"

#include "Model/FileIO.h"
#include "Platform/LibraryTable.h"
#include "Update/AppBundle.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vsp::update {

namespace {

// Every refusal of the archive's contents or layout goes through here, so callers see all of them
// as UpdateFailure::Package.
UpdateError packageError(const QString& why)
{
    return {UpdateFailure::Package, why};
}

// A fresh random UUID in upper case without braces; it keeps work folder and script names unique.
QString upperUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

/// The libarchive functions unpacking calls. The library is opened by the first unpacking rather than
/// linked: it brings libxml2, libacl and nettle into every start, for an update most runs never install.
struct ArchiveLibrary final {
    // Each pointer keeps its libarchive function's own type through decltype, so calls through the
    // table are type-checked as if linked; all stay null until open() resolves them.
    decltype(&archive_read_new) readNew = nullptr;
    decltype(&archive_read_free) readFree = nullptr;
    decltype(&archive_read_support_format_zip) readSupportFormatZip = nullptr;
    decltype(&archive_read_open_filename) readOpenFilename = nullptr;
    decltype(&archive_read_next_header) readNextHeader = nullptr;
    decltype(&archive_read_data_skip) readDataSkip = nullptr;
    decltype(&archive_read_data_block) readDataBlock = nullptr;
    decltype(&archive_error_string) errorString = nullptr;
    decltype(&archive_entry_pathname) entryPathname = nullptr;
    decltype(&archive_entry_pathname_utf8) entryPathnameUtf8 = nullptr;
    decltype(&archive_entry_set_pathname) entrySetPathname = nullptr;
    decltype(&archive_entry_hardlink) entryHardlink = nullptr;
    decltype(&archive_entry_symlink) entrySymlink = nullptr;
    decltype(&archive_entry_filetype) entryFiletype = nullptr;
    decltype(&archive_entry_perm) entryPerm = nullptr;
    decltype(&archive_entry_set_perm) entrySetPerm = nullptr;
    decltype(&archive_write_disk_new) writeDiskNew = nullptr;
    decltype(&archive_write_disk_set_options) writeDiskSetOptions = nullptr;
    decltype(&archive_write_header) writeHeader = nullptr;
    decltype(&archive_write_data_block) writeDataBlock = nullptr;
    decltype(&archive_write_finish_entry) writeFinishEntry = nullptr;
    decltype(&archive_write_close) writeClose = nullptr;
    decltype(&archive_write_free) writeFree = nullptr;

    // Loads the shared object named fileName and fills each pointer by its symbol name; the &&
    // chain stops at the first name resolve rejects, leaving error as resolve set it.
    static std::unique_ptr<const ArchiveLibrary> open(const char* fileName, QString* error)
    {
        return openTable<ArchiveLibrary>(fileName, error, [error](QLibrary& library, ArchiveLibrary& t) {
            return resolve(library, "archive_read_new", t.readNew, error)
                   && resolve(library, "archive_read_free", t.readFree, error)
                   && resolve(library, "archive_read_support_format_zip", t.readSupportFormatZip, error)
                   && resolve(library, "archive_read_open_filename", t.readOpenFilename, error)
                   && resolve(library, "archive_read_next_header", t.readNextHeader, error)
                   && resolve(library, "archive_read_data_skip", t.readDataSkip, error)
                   && resolve(library, "archive_read_data_block", t.readDataBlock, error)
                   && resolve(library, "archive_error_string", t.errorString, error)
                   && resolve(library, "archive_entry_pathname", t.entryPathname, error)
                   && resolve(library, "archive_entry_pathname_utf8", t.entryPathnameUtf8, error)
                   && resolve(library, "archive_entry_set_pathname", t.entrySetPathname, error)
                   && resolve(library, "archive_entry_hardlink", t.entryHardlink, error)
                   && resolve(library, "archive_entry_symlink", t.entrySymlink, error)
                   && resolve(library, "archive_entry_filetype", t.entryFiletype, error)
                   && resolve(library, "archive_entry_perm", t.entryPerm, error)
                   && resolve(library, "archive_entry_set_perm", t.entrySetPerm, error)
                   && resolve(library, "archive_write_disk_new", t.writeDiskNew, error)
                   && resolve(library, "archive_write_disk_set_options", t.writeDiskSetOptions, error)
                   && resolve(library, "archive_write_header", t.writeHeader, error)
                   && resolve(library, "archive_write_data_block", t.writeDataBlock, error)
                   && resolve(library, "archive_write_finish_entry", t.writeFinishEntry, error)
                   && resolve(library, "archive_write_close", t.writeClose, error)
                   && resolve(library, "archive_write_free", t.writeFree, error);
        });
    }

    /// Opened by the first call; nothing when it cannot be, which is printed once.
    static const ArchiveLibrary* installed()
    {
        // Only the soname libarchive.so.13 is tried.
        return openOnce<ArchiveLibrary>(QStringLiteral("unpacking updates"),
                                        [](QString* error) { return open("libarchive.so.13", error); });
    }
};

// Owns one libarchive read handle for its lifetime and frees it through the same table, which must
// outlive the reader; copying is deleted so the handle is freed exactly once.
struct ArchiveReader {
    explicit ArchiveReader(const ArchiveLibrary& library) : a(library), handle(library.readNew()) { }
    ~ArchiveReader() { a.readFree(handle); }
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;
    const ArchiveLibrary& a;
    struct archive* handle;
};

// libarchive's message for the handle's last failure, decoded with the local 8-bit encoding; a
// fixed text when there is none.
QString archiveText(const ArchiveLibrary& a, struct archive* handle)
{
    const char* text = a.errorString(handle);
    return text ? QString::fromLocal8Bit(text) : QStringLiteral("unknown error");
}

/// Opens the zip for one pass over its entries; libarchive's zip reader only (no other formats).
bool openZip(ArchiveReader& reader, const QString& archive, QString* error)
{
    // Without this call no format is enabled and the first header fails; 64 KiB is the block size
    // used to read the file.
    reader.a.readSupportFormatZip(reader.handle);
    if (reader.a.readOpenFilename(reader.handle, QFile::encodeName(archive).constData(), 64 * 1024) != ARCHIVE_OK) {
        *error = archiveText(reader.a, reader.handle);
        return false;
    }
    return true;
}

/// An entry's name as a list of parts without "." and empty ones; nothing when it is absolute or has a
/// ".." part.
std::optional<QStringList> safeParts(const QString& name)
{
    // Backslashes and NUL characters are refused outright instead of being interpreted.
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(u'\\') || name.contains(QChar(0))) {
        return std::nullopt;
    }
    // For example "./bin//app/" gives ["bin", "app"], while "a/../b" is refused even though it
    // would stay inside.
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            return std::nullopt;
        }
        if (part != QLatin1String(".")) {
            parts.append(part);
        }
    }
    // A name made only of "." parts and slashes, such as "./", names no entry of its own and is
    // refused.
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts;
}

/// Whether a link at `linkParts` pointing at `target` stays inside the archive's tree.
bool linkStaysInside(const QStringList& linkParts, const QString& target)
{
    // An absolute or empty target is refused without looking at its parts.
    if (target.isEmpty() || target.startsWith(u'/')) {
        return false;
    }
    // depth counts folders below the archive's root, starting at the folder holding the link. A
    // link at a/b/l (depth 2) to ../../x goes to 1, 0, then 1 and stays inside; ../../../x reaches
    // -1 and is refused.
    qsizetype depth = linkParts.size() - 1;
    for (const QString& part : target.split(u'/', Qt::SkipEmptyParts)) {
        if (part == QLatin1String("..")) {
            if (--depth < 0) {
                return false;
            }
        } else if (part != QLatin1String(".")) {
            ++depth;
        }
    }
    return true;
}

// Prefers the UTF-8 name and falls back to the raw bytes decoded as a local file name; an entry
// with neither gets an empty name, which safeParts refuses.
QString entryName(const ArchiveLibrary& a, struct archive_entry* entry)
{
    if (const char* utf8 = a.entryPathnameUtf8(entry)) {
        return QString::fromUtf8(utf8);
    }
    const char* raw = a.entryPathname(entry);
    return raw ? QFile::decodeName(raw) : QString();
}

/// The first pass: every entry is looked at before anything is written, so a hostile entry late in the
/// archive cannot follow harmless ones onto the disk.
std::optional<UpdateError> checkEntries(const ArchiveLibrary& a, const QString& archive, const UnpackLimits& limits)
{
    // This pass only looks at headers; the writing pass opens its own reader on the same file.
    ArchiveReader reader(a);
    QString error;
    if (!openZip(reader, archive, &error)) {
        return packageError(QStringLiteral("the archive cannot be read: %1").arg(error));
    }
    // links holds each symbolic link's normalized name and names each entry's parts, both taken
    // after safeParts, so "a/./b" and "a/b" compare equal.
    QSet<QString> links;
    QList<QStringList> names;
    struct archive_entry* entry = nullptr;
    int result = ARCHIVE_OK;
    while ((result = a.readNextHeader(reader.handle, &entry)) == ARCHIVE_OK) {
        const QString name = entryName(a, entry);
        const std::optional<QStringList> parts = safeParts(name);
        if (!parts) {
            return packageError(QStringLiteral("the archive holds an unsafe name: %1").arg(name));
        }
        // Any hard link refuses the archive, whatever it names.
        if (a.entryHardlink(entry)) {
            return packageError(QStringLiteral("the archive holds a hard link: %1").arg(name));
        }
        const mode_t type = a.entryFiletype(entry);
        if (type == AE_IFLNK) {
            const char* target = a.entrySymlink(entry);
            if (!target || !linkStaysInside(*parts, QFile::decodeName(target))) {
                return packageError(QStringLiteral("the archive holds a link out of its folder: %1").arg(name));
            }
            links.insert(parts->join(u'/'));
        } else if (type != AE_IFREG && type != AE_IFDIR) {
            return packageError(QStringLiteral("the archive holds a special file: %1").arg(name));
        }
        names.append(*parts);
        // Counted after appending, so exactly limits.entries entries pass and one more is refused.
        if (names.size() > limits.entries) {
            return packageError(QStringLiteral("the archive holds more than %1 entries").arg(limits.entries));
        }
        // Failing to skip an entry's data counts as damage, like a failed header.
        if (a.readDataSkip(reader.handle) != ARCHIVE_OK) {
            return packageError(QStringLiteral("the archive is damaged: %1").arg(archiveText(a, reader.handle)));
        }
    }
    // The loop also stops on ARCHIVE_WARN or a fatal code; only a clean end of the archive passes,
    // so a warning refuses the package.
    if (result != ARCHIVE_EOF) {
        return packageError(QStringLiteral("the archive is damaged: %1").arg(archiveText(a, reader.handle)));
    }
    // An archive without entries is refused instead of unpacking to nothing.
    if (names.isEmpty()) {
        return packageError(QStringLiteral("the archive is empty"));
    }
    // A write below a link of the archive would land wherever the link points.
    for (const QStringList& parts : names) {
        // Only proper prefixes are tried (n below the part count), so the link entry itself is not
        // caught. With a link named lib, the entry lib/x is refused at n = 1.
        for (qsizetype n = 1; n < parts.size(); ++n) {
            if (links.contains(parts.first(n).join(u'/'))) {
                return packageError(QStringLiteral("the archive writes through a link: %1").arg(parts.join(u'/')));
            }
        }
    }
    return std::nullopt;
}

// Runs program with arguments and waits up to timeoutMs; true only on a normal exit with code 0.
bool runTool(const QString& program, const QStringList& arguments, int timeoutMs, QString* error)
{
    QProcess process;
    // stdout and stderr are merged, so a failing tool's message ends up in error whichever channel
    // it used.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        *error = process.error() == QProcess::Timedout ? QStringLiteral("%1 took too long").arg(program)
                                                       : process.errorString();
        // A process still running after the timeout is killed and given up to a second to finish,
        // so it does not outlive the call.
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = QString::fromLocal8Bit(process.readAll()).trimmed();
        return false;
    }
    return true;
}

// access() checks with the real user and group ids, and reports a file on a read-only file system
// as not writable.
bool isWritableHere(const QString& path)
{
    return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

} // namespace

QString workFolderBase()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/Vesperlog");
}

QString makeWorkFolder(const QString& base, QString* error)
{
    // The base is made with default modes; only the work folder itself is private.
    if (!QDir().mkpath(base)) {
        *error = QStringLiteral("cannot make %1").arg(base);
        return {};
    }
    // The name must keep workFolderPrefix(): the hand-over script refuses a work folder whose last
    // part does not start with vesperlog-update-. mkdir below fails when the name exists, so an
    // existing folder is never taken over, and the umask can only clear bits of 0700.
    const QString folder = base + u'/' + workFolderPrefix() + upperUuid();
    // Made with its mode at once: nobody else may look into it, not even for a moment.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    return folder;
}

std::optional<UpdateError> verifyArchive(const QString& archive, const QString& sha256)
{
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly)) {
        return UpdateError{UpdateFailure::Download, file.errorString()};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // False for an empty file too, whose digest is still the right one: the file's error tells.
    hash.addData(&file);
    if (file.error() != QFileDevice::NoError) {
        return UpdateError{UpdateFailure::Other, file.errorString()};
    }
    // toHex gives lower-case hex and the comparison is exact, so sha256 must be lower-case; an
    // upper-case digest reports an Integrity failure even for the right file.
    const QString digest = QString::fromLatin1(hash.result().toHex());
    if (digest != sha256) {
        return UpdateError{UpdateFailure::Integrity,
                           QStringLiteral("the archive's SHA-256 is %1, the feed gives %2").arg(digest, sha256)};
    }
    return std::nullopt;
}

std::optional<UpdateError> unpackArchive(const QString& archive, const QString& folder, const UnpackLimits& limits)
{
    // Without libarchive nothing can be unpacked; why is printed once when it is first looked for.
    const ArchiveLibrary* library = ArchiveLibrary::installed();
    if (!library) {
        return UpdateError{UpdateFailure::Other, QStringLiteral("the archive library cannot be opened")};
    }
    const ArchiveLibrary& a = *library;
    // The whole archive is checked before the folder is even resolved, so a refused archive leaves
    // folder untouched.
    if (std::optional<UpdateError> refused = checkEntries(a, archive, limits)) {
        return refused;
    }
    // The folder's own path is resolved, so the check for links applies to the archive's entries only.
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty()) {
        return UpdateError{UpdateFailure::Other, QStringLiteral("the unpack folder is missing")};
    }
    // A second, independent reader, since the checking pass consumed its own.
    ArchiveReader reader(a);
    QString error;
    if (!openZip(reader, archive, &error)) {
        return packageError(QStringLiteral("the archive cannot be read: %1").arg(error));
    }
    // The disk writer is freed by writeFree on every return, including early refusals; declared
    // after reader, it is destroyed first.
    std::unique_ptr<struct archive, int (*)(struct archive*)> disk(a.writeDiskNew(), a.writeFree);
    // These libarchive options restore permissions and times, refuse writing through an existing
    // symbolic link or a path with "..", and refuse replacing an existing file.
    a.writeDiskSetOptions(disk.get(), ARCHIVE_EXTRACT_PERM | ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_SECURE_SYMLINKS
                                          | ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_NO_OVERWRITE);
    struct archive_entry* entry = nullptr;
    int result = ARCHIVE_OK;
    qint64 total = 0;
    while ((result = a.readNextHeader(reader.handle, &entry)) == ARCHIVE_OK) {
        // Not checked for nullopt: every name already passed safeParts in checkEntries on the same
        // file. The entry is renamed to its absolute place under root, in normalized form.
        const QString name = safeParts(entryName(a, entry))->join(u'/');
        a.entrySetPathname(entry, QFile::encodeName(root + u'/' + name).constData());
        // No set-user-id or sticky bits from a download; folders stay enterable for their owner.
        mode_t mode = a.entryPerm(entry) & 0777;
        if (a.entryFiletype(entry) == AE_IFDIR) {
            mode |= 0700;
        }
        a.entrySetPerm(entry, mode);
        if (a.writeHeader(disk.get(), entry) != ARCHIVE_OK) {
            return packageError(QStringLiteral("%1 cannot be unpacked: %2").arg(name, archiveText(a, disk.get())));
        }
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        int read = ARCHIVE_OK;
        while ((read = a.readDataBlock(reader.handle, &block, &size, &offset)) == ARCHIVE_OK) {
            // The sizes the archive's headers announce may lie: what is unpacked is counted, before it
            // is written.
            total += qint64(size);
            // offset + size is the file's length so far, so a file past fileBytes stops at the
            // first block that crosses it; total adds up all files.
            if (qint64(offset) + qint64(size) > limits.fileBytes) {
                return packageError(
                    QStringLiteral("%1 unpacks to more than %2").arg(name, vsp::megabytesText(limits.fileBytes)));
            }
            if (total > limits.totalBytes) {
                return packageError(
                    QStringLiteral("the archive unpacks to more than %1").arg(vsp::megabytesText(limits.totalBytes)));
            }
            if (a.writeDataBlock(disk.get(), block, size, offset) != ARCHIVE_OK) {
                return packageError(QStringLiteral("%1 cannot be unpacked: %2").arg(name, archiveText(a, disk.get())));
            }
        }
        // As with headers, a warning while reading data also refuses the package.
        if (read != ARCHIVE_EOF) {
            return packageError(QStringLiteral("%1 is damaged: %2").arg(name, archiveText(a, reader.handle)));
        }
        if (a.writeFinishEntry(disk.get()) != ARCHIVE_OK) {
            return packageError(QStringLiteral("%1 cannot be unpacked: %2").arg(name, archiveText(a, disk.get())));
        }
    }
    if (result != ARCHIVE_EOF) {
        return packageError(QStringLiteral("the archive is damaged: %1").arg(archiveText(a, reader.handle)));
    }
    // writeClose finishes work libarchive defers to the end, such as folder times and permissions,
    // so its failure refuses too.
    if (a.writeClose(disk.get()) != ARCHIVE_OK) {
        return packageError(QStringLiteral("the archive cannot be unpacked: %1").arg(archiveText(a, disk.get())));
    }
    return std::nullopt;
}

std::optional<FoundBundle> findBundle(const QString& folder, const QString& identifier, UpdateError* error)
{
    // Sorted by name so the choice is stable; hidden and system entries are listed too.
    const QFileInfoList items =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& item : items) {
        if (!item.fileName().endsWith(QLatin1String(".app"))) {
            continue;
        }
        // A .app entry that is a link or not a folder ends the search, and the call then reports
        // that there is no .app folder.
        if (item.isSymLink() || !item.isDir()) {
            break;
        }
        // Only the first real .app folder is tried: a wrong or missing manifest fails the call
        // instead of moving on.
        const std::optional<bundle::BundleManifest> manifest = bundle::readManifest(item.filePath());
        if (!manifest || manifest->identifier != identifier) {
            *error = packageError(QStringLiteral("%1 is not a Vesperlog bundle").arg(item.fileName()));
            return std::nullopt;
        }
        const QString program = item.filePath() + u'/' + manifest->executable;
        struct stat status { };
        // lstat: the program itself, never what a link would name.
        if (::lstat(QFile::encodeName(program).constData(), &status) != 0 || !S_ISREG(status.st_mode)
            || (status.st_mode & S_IXUSR) == 0) {
            *error = packageError(QStringLiteral("%1 is not an executable file").arg(manifest->executable));
            return std::nullopt;
        }
        return FoundBundle{item.filePath(), manifest->executable};
    }
    *error = packageError(QStringLiteral("the archive holds no .app folder"));
    return std::nullopt;
}

QString replaceableBundle(const QString& runningBundle)
{
    // An APPIMAGE variable means the program runs from an AppImage, whose bundle this code does
    // not replace; an empty name means no running bundle is known.
    if (runningBundle.isEmpty() || qEnvironmentVariableIsSet("APPIMAGE")) {
        return {};
    }
    const QString parent = QFileInfo(runningBundle).absolutePath();
    // Both must be writable: the script moves the bundle aside within its parent and copies the
    // new one into its place.
    if (!isWritableHere(runningBundle) || !isWritableHere(parent)) {
        return {};
    }
    return runningBundle;
}

QString fileNameSafeVersion(const QString& version)
{
    // For example "../1.2/3" becomes "..-1.2-3" and then "-1.2-3"; "..." becomes empty and so
    // "unknown". Truncation counts UTF-16 units.
    QString safe = version;
    safe.replace(u'/', u'-');
    safe.replace(QChar(0), u'-');
    while (safe.startsWith(u'.')) {
        safe.remove(0, 1);
    }
    safe.truncate(64);
    return safe.isEmpty() ? QStringLiteral("unknown") : safe;
}

QString downloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The home folder itself or an empty answer is not taken, so bundles never land directly in
    // the home folder.
    if (!folder.isEmpty() && folder != QDir::homePath()) {
        return folder;
    }
    return QDir::homePath() + QStringLiteral("/Downloads");
}

QString parkBundle(const QString& bundle, const QString& version, const QString& downloads, QString* error)
{
    if (!QDir().mkpath(downloads)) {
        *error = QStringLiteral("cannot make %1").arg(downloads);
        return {};
    }
    // Canonical, so the containment check below compares resolved paths.
    const QString home = QFileInfo(downloads).canonicalFilePath();
    const QString stem = QStringLiteral("Vesperlog ") + fileNameSafeVersion(version);
    // Names 1 to 999 are tried: n = 1 gives "Vesperlog 1.2.app", n = 2 "Vesperlog 1.2 (2).app".
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? stem + QStringLiteral(".app") : stem + QStringLiteral(" (%1).app").arg(n);
        const QString target = home + u'/' + name;
        const QFileInfo info(target);
        // The name came from the feed: whatever it holds, the result lies directly in Downloads.
        if (QFileInfo(info.absolutePath()).canonicalFilePath() != home) {
            *error = QStringLiteral("%1 is not in %2").arg(target, home);
            return {};
        }
        // exists() follows links, so a dangling link is caught by isSymLink() and its name skipped
        // as well.
        if (info.exists() || info.isSymLink()) {
            continue;
        }
        const QByteArray from = QFile::encodeName(bundle);
        const QByteArray to = QFile::encodeName(target);
        // RENAME_NOREPLACE fails with EEXIST instead of replacing something that appeared after
        // the check; that name is then skipped.
        if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno == EEXIST) {
            continue;
        }
        // EXDEV means the paths lie on different file systems; any other error ends the call with
        // the bundle untouched.
        if (errno != EXDEV) {
            *error = QStringLiteral("cannot move %1 to %2: %3")
                         .arg(bundle, target, QString::fromLocal8Bit(std::strerror(errno)));
            return {};
        }
        // Another file system: copy, and delete the original only once the copy is whole.
        QString copyError;
        // cp -a keeps modes, times and links, "--" keeps the paths from being read as options, and
        // the copy gets two minutes.
        if (!runTool(QStringLiteral("cp"), {QStringLiteral("-a"), QStringLiteral("--"), bundle, target}, 120000,
                     &copyError)) {
            // A partial copy is removed so the name stays free and the bundle remains the only
            // copy.
            QDir(target).removeRecursively();
            *error = QStringLiteral("cannot copy %1 to %2: %3").arg(bundle, target, copyError);
            return {};
        }
        // The copy is whole here; a failure to delete the original is not reported.
        QDir(bundle).removeRecursively();
        return target;
    }
    *error = QStringLiteral("no free name for %1 in %2").arg(stem, home);
    return {};
}

// The script checks its arguments before acting: pid is digits only; the three paths are absolute
// with no empty, "." or ".." parts and no trailing slash; the target ends in .app; the work
// folder's last part starts with vesperlog-update- and holds the new bundle; the executable is
// relative without "..". Any mismatch exits with code 2 before anything changes.
QString installScript()
{
    // It waits about ten seconds (100 checks of 0.1 s) for the pid to end, then sends TERM and
    // waits again, giving up with code 1. The old bundle moves to a hidden name beside it that
    // includes the script's own pid and comes back when the copy fails; whichever bundle is at the
    // target is started in a new session. If the move aside fails, the old copy is started and the
    // work folder stays.
    return QStringLiteral(R"SH(#!/bin/sh
# Hands Vesperlog over to its new version: waits for the running copy to end, moves it aside, copies
# the new one into its place (putting the old one back when that fails), starts whichever is in place,
# and removes the update's work folder.
# Arguments: pid, new bundle, bundle to replace, work folder holding the new bundle, executable path.
set -u
[ "$#" -eq 5 ] || exit 2
pid=$1 fresh=$2 target=$3 work=$4 program=$5
case $pid in '' | *[!0-9]*) exit 2 ;; esac
for path in "$fresh" "$target" "$work"; do
    case $path in '' | / | *//* | */ | */./* | */../* | */.. | [!/]*) exit 2 ;; esac
done
case $target in *.app) ;; *) exit 2 ;; esac
case ${work##*/} in vesperlog-update-?*) ;; *) exit 2 ;; esac
case $fresh in "$work"/*) ;; *) exit 2 ;; esac
case $program in '' | /* | ../* | */../* | */..) exit 2 ;; esac

wait_for() {
    n=0
    while kill -0 "$pid" 2>/dev/null && [ "$n" -lt "$1" ]; do
        sleep 0.1
        n=$((n + 1))
    done
}
# Replacing a copy that still runs is pointless: it would go on running the old version.
wait_for 100
if kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    wait_for 100
    if kill -0 "$pid" 2>/dev/null; then exit 1; fi
fi

old=$(dirname -- "$target")/.Vesperlog-previous-$$.app
rm -rf -- "$old"
if ! mv -- "$target" "$old"; then
    setsid -f -- "$target/$program" </dev/null >/dev/null 2>&1
    exit 1
fi
if cp -a -- "$fresh" "$target"; then
    rm -rf -- "$old"
else
    rm -rf -- "$target"
    mv -- "$old" "$target"
fi
setsid -f -- "$target/$program" </dev/null >/dev/null 2>&1
rm -rf -- "$work")SH");
}

bool startHandOver(const QString& workFolder, qint64 pid, const QString& fresh, const QString& target,
                   const QString& executable, QString* error)
{
    // The script lives in the work folder so that its final rm removes it with everything else;
    // the UUID keeps two scripts from sharing a name.
    const QString script = workFolder + QStringLiteral("/vesperlog-install-") + upperUuid() + QStringLiteral(".sh");
    // The file is run through /bin/sh, so it needs no execute bit.
    if (QString why; !writeFileAtomically(script, installScript().toUtf8(), &why)) {
        *error = QStringLiteral("cannot write %1: %2").arg(script, why);
        return false;
    }
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    // The order must match the script's $1 to $5; fresh must lie inside workFolder and target must
    // end in .app, or the script exits without doing anything.
    process.setArguments({script, QString::number(pid), fresh, target, workFolder, executable});
    // Out of the work folder, which the script removes at its end.
    process.setWorkingDirectory(QStringLiteral("/"));
    // Detached, the script outlives this process, which it then waits for through pid.
    if (!process.startDetached()) {
        *error = QStringLiteral("cannot start the install script: %1").arg(process.errorString());
        return false;
    }
    return true;
}

} // namespace vsp::update
