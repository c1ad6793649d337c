// The private per-user temporary folder and this running copy's own folder in it.

#include "platform/TempFolder.h"

#include "platform/FileFill.h"
#include "platform/FilesInUse.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

const char kCopyPrefix[] = "copy-";
const char kLockName[] = ".owner.lock";

bool isPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return false;
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

QString makePrivateFolder()
{
    const QString base = QDir::tempPath();
    const QByteArray usual = QFile::encodeName(base + QStringLiteral("/halvora-%1").arg(geteuid()));
    if (mkdir(usual.constData(), 0700) == 0 || errno == EEXIST) {
        if (isPrivateFolder(usual))
            return QFile::decodeName(usual);
    }
    // Someone else's folder (or a link) stands under the usual name.
    QByteArray pattern = usual + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        return QFile::decodeName(pattern);
    return base;
}

// The file keepAtExit names, by device and inode: its path may be spelled
// in more than one way.
struct KeptFile {
    dev_t device = 0;
    ino_t inode = 0;
    bool set = false;
};
KeptFile keptAtExit;

// Overwrites a regular file with zeros and removes it; a link or anything
// else is only removed, never followed. Folders are emptied the same way and
// removed; the file kept at exit stays, and with it its folders.
void wipeAndRemove(const QByteArray& path)
{
    struct stat st {};
    if (lstat(path.constData(), &st) != 0)
        return;
    if (keptAtExit.set && S_ISREG(st.st_mode) && st.st_dev == keptAtExit.device && st.st_ino == keptAtExit.inode)
        return;
    if (S_ISDIR(st.st_mode)) {
        const QStringList names = QDir(QFile::decodeName(path))
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString& name : names)
            wipeAndRemove(path + '/' + QFile::encodeName(name));
        rmdir(path.constData());
        return;
    }
    if (S_ISREG(st.st_mode)) {
        const int fd = open(path.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened {};
        QFile file;
        if (fd >= 0 && fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)
            && file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            fillFile(file, 0);
            file.close();
            fsync(fd);
        }
        if (fd >= 0)
            close(fd);
    }
    unlink(path.constData());
}

// Takes the lock of a copy's folder without waiting; -1 when a running copy
// holds it (or it cannot be opened).
int takeLock(const QByteArray& folder)
{
    const int fd = open((folder + '/' + kLockName).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// This copy's folder: made at first use, locked while the process lives,
// wiped and removed when it ends.
class CopyFolder {
public:
    CopyFolder()
    {
        const QString parent = privateTempFolder();
        removeAbandonedCopyFolders();
        // Locked under a name the clean-up passes over, then given its
        // copy's name: no other copy can take it for abandoned meanwhile.
        const QByteArray base = QFile::encodeName(parent) + '/';
        QByteArray pattern = base + "new-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) {
            lock_ = takeLock(pattern);
            const QByteArray named = base + kCopyPrefix + pattern.mid(base.size() + 4);
            path_ = lock_ >= 0 && rename(pattern.constData(), named.constData()) == 0 ? named : pattern;
        }
        folder_ = path_.isEmpty() ? parent : QFile::decodeName(path_);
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

    const QString& folder() const { return folder_; }

private:
    QByteArray path_;
    QString folder_;
    int lock_ = -1;
};

} // namespace

QString privateTempFolder()
{
    static const QString folder = makePrivateFolder();
    return folder;
}

void removeAbandonedCopyFolders()
{
    const QByteArray parent = QFile::encodeName(privateTempFolder());
    const QStringList names = QDir(QFile::decodeName(parent))
                                  .entryList({QString::fromLatin1(kCopyPrefix) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QByteArray folder = parent + '/' + QFile::encodeName(name);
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

void keepAtExit(const QString& path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    keptAtExit = {st.st_dev, st.st_ino, true};
}

QString systemTempFolder()
{
    static const CopyFolder copy;
    return copy.folder();
}

} // namespace platform
