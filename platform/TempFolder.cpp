// The private per-user temporary folder and this running copy's own folder in it.

#include "platform/TempFolder.h"

#include "platform/FileWipe.h"
#include "platform/FilesInUse.h"
#include "platform/FolderWalk.h"
#include "platform/PathBytes.h"

#include <QList>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const char kCopyPrefix[] = "copy-";
const char kUnfinishedPrefix[] = "new-";
const char kLockName[] = ".owner.lock";
const char kUpdateFolderName[] = "Update";

bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The shared temporary folder as $TMPDIR names it (/tmp without it),
// resolved by its bytes; empty when it is not there.
QByteArray sharedTempFolder()
{
    QByteArray named = qgetenv("TMPDIR");
    if (named.isEmpty())
        named = "/tmp";
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(named.constData(), nullptr), &free);
    return resolved ? QByteArray(resolved.get()) : QByteArray();
}

// The usual name of the user's private folder; the fresh ones beside it add
// "-" and six characters.
QByteArray usualPrivateName()
{
    return "halvora-" + QByteArray::number(geteuid());
}

// The user's private folder: the usual one, or a fresh one beside it when
// someone else's folder (or a link) stands under the usual name. path is
// empty when neither can be made, and made says why.
struct PrivateFolder {
    QByteArray path;
    IoOutcome made;
};
PrivateFolder makePrivateFolder()
{
    const QByteArray base = sharedTempFolder();
    if (base.isEmpty())
        return {{}, IoOutcome::failed(ENOENT)};
    const QByteArray usual = base + '/' + usualPrivateName();
    if (mkdir(usual.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(usual))
            return {usual, IoOutcome::ok()};
    }
    QByteArray pattern = usual + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        return {pattern, IoOutcome::ok()};
    return {{}, IoOutcome::failedNow()};
}

// The file keepAtExit names, by device and inode: its path may be spelled
// in more than one way.
struct KeptFile {
    dev_t device = 0;
    ino_t inode = 0;
    bool set = false;
};
KeptFile keptAtExit;

// How the files of a tree go: the repair's scratch is overwritten with
// zeros first; the update's downloads are public and only removed, so a
// process that still has one open (a started installer, perhaps another
// user's by now) keeps its bytes.
enum class Erase { ZeroFirst, RemoveOnly };

// Removes every file of a tree, the way erase says; links and anything else
// are only removed, never followed. Folders are emptied the same way and
// removed; the file kept at exit stays, and with it its folders. What the
// walk could not reach stays too, and is tried again at the next start.
void removeTree(const QByteArray& path, Erase erase)
{
    (void)walkTree(path, [erase](const QByteArray& entry, const struct stat& status) {
        if (S_ISDIR(status.st_mode)) {
            rmdir(entry.constData()); // stays while anything is left in it
            return;
        }
        if (keptAtExit.set && S_ISREG(status.st_mode) && status.st_dev == keptAtExit.device
            && status.st_ino == keptAtExit.inode)
            return;
        // Nobody is told: a file that stays is tried again at the next start.
        if (erase == Erase::ZeroFirst)
            (void)wipeFile(pathText(entry), WipeSync::Yes);
        else
            unlink(entry.constData());
    });
}

// Removes a copy's folder: its update folder first, then the rest, zeroed.
void wipeAndRemove(const QByteArray& copyFolder)
{
    removeTree(copyFolder + '/' + kUpdateFolderName, Erase::RemoveOnly);
    removeTree(copyFolder, Erase::ZeroFirst);
}

// Takes the lock of a copy's folder without waiting; -1 when a running copy
// holds it (or it cannot be opened).
int takeLock(const QByteArray& folder)
{
    const int fd = open((folder + '/' + kLockName).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Every private folder of this user: the usual name and the fresh ones
// beside it, each a real folder the user owns with mode 0700.
QList<QByteArray> privateFolders()
{
    const QByteArray base = sharedTempFolder();
    if (base.isEmpty())
        return {};
    const QByteArray usual = usualPrivateName();
    const auto isPrivateName = [&usual](const QByteArray& name) {
        return name == usual || (name.size() == usual.size() + 7 && name.startsWith(usual + '-'));
    };
    QList<QByteArray> folders;
    for (const QByteArray& name : namesIn(base, FinalLink::Followed).names) {
        const QByteArray folder = base + '/' + name;
        if (isPrivateName(name) && isPrivateFolder(folder))
            folders.append(folder);
    }
    return folders;
}

// Wipes the copies' folders in parent whose lock is free: finished ones and
// ones a copy died making (a copy making its folder holds the lock from
// right after its creation and starts again should it lose the race).
void removeAbandonedIn(const QByteArray& parent)
{
    for (const QByteArray& name : namesIn(parent, FinalLink::NotFollowed).names) {
        if (!name.startsWith(kCopyPrefix) && !name.startsWith(kUnfinishedPrefix))
            continue;
        const QByteArray folder = parent + '/' + name;
        if (!isPrivateFolder(folder))
            continue;
        const int lock = takeLock(folder);
        if (lock < 0)
            continue; // its copy is still running
        // An installer its copy started and left may still be running.
        if (folderInUse(folder)) {
            close(lock);
            continue;
        }
        wipeAndRemove(folder);
        close(lock);
    }
}

// The private folder being worked in (keep) stays even while it is empty.
void removeAbandoned(const QByteArray& keep)
{
    const QByteArray usual = sharedTempFolder() + '/' + usualPrivateName();
    for (const QByteArray& folder : privateFolders()) {
        removeAbandonedIn(folder);
        if (folder != usual && folder != keep)
            rmdir(folder.constData()); // only ever removes an empty one
    }
}

// This copy's folder: made at first use, locked while the process lives,
// wiped and removed when it ends.
class CopyFolder {
public:
    CopyFolder()
    {
        // Another copy's clean-up may remove a fresh private folder that is
        // still empty, or take the lock of a folder made a moment ago: a
        // few tries then find the way.
        constexpr int kTries = 4;
        IoOutcome lastFailure;
        for (int attempt = 0; attempt < kTries && path_.isEmpty(); ++attempt) {
            const PrivateFolder privateFolder = makePrivateFolder();
            if (!privateFolder.made.succeeded()) {
                lastFailure = privateFolder.made;
                break;
            }
            const QByteArray& parent = privateFolder.path;
            removeAbandoned(parent);
            // Locked under a name that tells it is not finished, then given
            // its copy's name.
            QByteArray pattern = parent + '/' + kUnfinishedPrefix + "XXXXXX";
            if (mkdtemp(pattern.data()) == nullptr) {
                lastFailure = IoOutcome::failedNow();
                continue;
            }
            lock_ = takeLock(pattern);
            if (lock_ < 0) {
                lastFailure = IoOutcome::failedNow();
                // Leave no empty folder behind; another copy's clean-up may
                // be removing it at the same time, which is harmless.
                unlink((pattern + '/' + kLockName).constData());
                rmdir(pattern.constData());
                continue;
            }
            const QByteArray named = parent + '/' + kCopyPrefix + pattern.mid(pattern.size() - 6);
            path_ = rename(pattern.constData(), named.constData()) == 0 ? named : pattern;
        }
        if (path_.isEmpty())
            made_ = IoOutcome::failed(lastFailure.error);
    }
    ~CopyFolder()
    {
        if (path_.isEmpty())
            return;
        wipeAndRemove(path_);
        if (lock_ >= 0)
            close(lock_);
    }
    CopyFolder(const CopyFolder&) = delete;
    CopyFolder& operator=(const CopyFolder&) = delete;

    QString folder() const { return pathText(path_); }
    IoOutcome made() const { return made_; }

private:
    QByteArray path_;
    IoOutcome made_;
    int lock_ = -1;
};

const CopyFolder& copyFolder()
{
    static const CopyFolder copy;
    return copy;
}

} // namespace

UpdateFolder updateFolder()
{
    const QString copy = systemTempFolder();
    if (copy.isEmpty())
        return {QString(), temporaryFolderMade()};
    const QString path = copy + QLatin1Char('/') + QLatin1String(kUpdateFolderName);
    const QByteArray name = pathBytes(path);
    if (mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return {path, IoOutcome::failedNow()};
    struct stat st {};
    if (lstat(name.constData(), &st) != 0)
        return {path, IoOutcome::failedNow()};
    if (!S_ISDIR(st.st_mode))
        return {path, IoOutcome::failed(ENOTDIR)};
    return {path, IoOutcome::ok()};
}

void keepAtExit(const QString& path)
{
    struct stat st {};
    if (lstat(pathBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    keptAtExit = {st.st_dev, st.st_ino, true};
}

PrivateFolders::PrivateFolders()
{
    for (const QByteArray& folder : privateFolders()) {
        struct stat st {};
        if (stat(folder.constData(), &st) == 0)
            folders_.insert({st.st_dev, st.st_ino});
    }
}

bool PrivateFolders::hold(const QString& path) const
{
    if (folders_.isEmpty())
        return false;
    const QByteArray bytes = pathBytes(path);
    std::unique_ptr<char, decltype(&free)> reached(realpath(bytes.constData(), nullptr), &free);
    if (!reached) {
        const qsizetype cut = bytes.lastIndexOf('/');
        if (cut <= 0)
            return false;
        reached.reset(realpath(bytes.left(cut).constData(), nullptr));
        if (!reached)
            return false;
    }
    // The resolved path holds no link: each folder on its way is one the
    // file stands in. They are compared by identity, so a second mount of
    // the temporary folder is seen too.
    const QByteArray resolved(reached.get());
    for (qsizetype cut = resolved.indexOf('/', 1); cut > 0; cut = resolved.indexOf('/', cut + 1)) {
        struct stat st {};
        if (stat(resolved.left(cut).constData(), &st) == 0 && folders_.contains({st.st_dev, st.st_ino}))
            return true;
    }
    struct stat st {};
    return stat(resolved.constData(), &st) == 0 && S_ISDIR(st.st_mode) && folders_.contains({st.st_dev, st.st_ino});
}

QString systemTempFolder()
{
    return copyFolder().folder();
}

IoOutcome temporaryFolderMade()
{
    return copyFolder().made();
}

QString sharedTemporaryFolder()
{
    const QByteArray resolved = sharedTempFolder();
    return pathText(resolved.isEmpty() ? qgetenv("TMPDIR") : resolved);
}

} // namespace platform
