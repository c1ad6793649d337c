// Scratch files held in memory while they are small and on disk once they
// grow, each opened as a stdio stream of its own.

#include "engine/ScratchFiles.h"

#include "engine/TempFolderWiper.h"
#include "platform/AbsolutePath.h"
#include "platform/FileDescriptor.h"
#include "platform/MakeFolder.h"
#include "platform/PathBytes.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace scratchfiles {
namespace {

// The most bytes a scratch file holds in memory: none while the debugging
// switch HALVORA_SCRATCH_ON_DISK is set, so that every scratch file can be
// looked at on disk.
int64_t memoryLimit()
{
    static const int64_t limit = qEnvironmentVariableIsSet("HALVORA_SCRATCH_ON_DISK") ? 0 : kMemoryLimit;
    return limit;
}

// The bytes of one scratch file: in memory up to kMemoryLimit, else in its
// file on disk. The file, once made, stays open until the store is wiped; a
// rewrite empties it and starts again in memory, so a large first stream
// does not send every small one after it to the disk.
class Store {
public:
    explicit Store(const QString& path) : path_(path) {}
    ~Store()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    int64_t size() const { return size_; }

    // The bytes read, or -1 when a read of the file on disk failed (errno
    // says why): never fewer bytes, as if the file ended there.
    int64_t readAt(int64_t pos, char* out, int64_t count) const
    {
        count = std::min(count, size_ - pos);
        if (pos < 0 || count <= 0)
            return 0;
        if (!onDisk_) {
            std::memcpy(out, memory_.data() + pos, size_t(count));
            return count;
        }
        return platform::readUpTo(fd_, out, size_t(count), off_t(pos));
    }

    // Bytes between the old end and pos read as 0, as in a file.
    platform::IoOutcome writeAt(int64_t pos, const char* data, int64_t count)
    {
        const int64_t end = pos + count;
        if (pos < 0)
            return platform::IoOutcome::failed(EINVAL);
        if (!onDisk_ && end > memoryLimit()) {
            if (const platform::IoOutcome moved = moveToDisk(); !moved.succeeded())
                return moved;
        }
        if (onDisk_) {
            if (const platform::IoOutcome written = writeToDisk(pos, data, count); !written.succeeded())
                return written;
        } else {
            if (end > int64_t(memory_.size()))
                memory_.resize(size_t(end));
            std::memcpy(memory_.data() + pos, data, size_t(count));
        }
        size_ = std::max(size_, end);
        return platform::IoOutcome::ok();
    }

    platform::IoOutcome truncate()
    {
        if (onDisk_ && ::ftruncate(fd_, 0) != 0)
            return platform::IoOutcome::failedNow();
        onDisk_ = false;
        memory_.clear(); // keeps its capacity for the next pass
        size_ = 0;
        return platform::IoOutcome::ok();
    }

    // Empties the store; its file on disk is overwritten and removed.
    void wipe()
    {
        if (fd_ >= 0) {
            TempFolderWiper().wipeFile(path_);
            ::close(fd_);
            fd_ = -1;
        }
        onDisk_ = false;
        std::vector<char>().swap(memory_);
        size_ = 0;
    }

private:
    platform::IoOutcome writeToDisk(int64_t pos, const char* data, int64_t count)
    {
        for (int64_t done = 0; done < count;) {
            const ssize_t put = ::pwrite(fd_, data + done, size_t(count - done), off_t(pos + done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return platform::IoOutcome::failedNow();
            if (put == 0)
                return platform::IoOutcome::failed(EIO);
            done += put;
        }
        return platform::IoOutcome::ok();
    }

    // Whatever stood under the name is removed before the file is made
    // (never written through), so a link cannot redirect the write.
    platform::IoOutcome moveToDisk()
    {
        if (fd_ < 0) {
            // The scratch folder is made at the first file that needs the
            // disk; when it cannot be, its own reason is the write's.
            if (const platform::IoOutcome folder = platform::makeFolder(QFileInfo(path_).path()); !folder.succeeded())
                return folder;
            const QByteArray name = platform::pathBytes(path_);
            ::remove(name.constData());
            fd_ = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd_ < 0)
                return platform::IoOutcome::failedNow();
        }
        if (const platform::IoOutcome written = writeToDisk(0, memory_.data(), size_); !written.succeeded()) {
            (void)::ftruncate(fd_, 0);
            return written;
        }
        onDisk_ = true;
        std::vector<char>().swap(memory_);
        return platform::IoOutcome::ok();
    }

    QString path_;
    std::vector<char> memory_;
    int fd_ = -1;
    bool onDisk_ = false;
    int64_t size_ = 0;
};

// One open stream on a store, with its own position.
struct View {
    std::shared_ptr<Store> store;
    int64_t position = 0;
    FILE* stream = nullptr;
};

std::map<QString, std::shared_ptr<Store>> stores;
std::unordered_map<FILE*, View*> views;

QString key(const QString& path)
{
    return platform::tidyPath(path);
}

ssize_t viewRead(void* cookie, char* buffer, size_t size)
{
    auto* view = static_cast<View*>(cookie);
    const int64_t got = view->store->readAt(view->position, buffer, int64_t(size));
    if (got < 0)
        return -1; // the stream's error flag is set; errno says why
    view->position += got;
    return ssize_t(got);
}

ssize_t viewWrite(void* cookie, const char* buffer, size_t size)
{
    auto* view = static_cast<View*>(cookie);
    if (const platform::IoOutcome written = view->store->writeAt(view->position, buffer, int64_t(size));
        !written.succeeded()) {
        errno = written.error; // the stream's error flag is set; errno says why
        return 0;
    }
    view->position += int64_t(size);
    return ssize_t(size);
}

int viewSeek(void* cookie, off64_t* offset, int whence)
{
    auto* view = static_cast<View*>(cookie);
    int64_t base = 0;
    if (whence == SEEK_CUR)
        base = view->position;
    else if (whence == SEEK_END)
        base = view->store->size();
    else if (whence != SEEK_SET)
        return -1;
    const int64_t position = base + int64_t(*offset);
    if (position < 0)
        return -1;
    view->position = position;
    *offset = off64_t(position);
    return 0;
}

int viewClose(void* cookie)
{
    auto* view = static_cast<View*>(cookie);
    views.erase(view->stream);
    delete view;
    return 0;
}

// Null when no stream can be had (errno says why).
FILE* open(const std::shared_ptr<Store>& store, const char* mode)
{
    auto* view = new View {store, 0, nullptr};
    const cookie_io_functions_t io {viewRead, viewWrite, viewSeek, viewClose};
    view->stream = fopencookie(view, mode, io);
    if (view->stream == nullptr) {
        const int error = errno;
        delete view;
        errno = error;
        return nullptr;
    }
    views[view->stream] = view;
    return view->stream;
}

} // namespace

platform::OpenedStream rewrite(const QString& path)
{
    std::shared_ptr<Store>& store = stores[key(path)];
    if (store == nullptr)
        store = std::make_shared<Store>(path);
    else if (const platform::IoOutcome emptied = store->truncate(); !emptied.succeeded())
        return {nullptr, emptied};
    FILE* stream = open(store, "w+");
    return {stream, stream != nullptr ? platform::IoOutcome::ok() : platform::IoOutcome::failedNow()};
}

FILE* openForReading(const QString& path)
{
    if (stores.empty())
        return nullptr;
    const auto found = stores.find(key(path));
    return found == stores.end() ? nullptr : open(found->second, "r");
}

int64_t sizeOf(const QString& path)
{
    if (stores.empty())
        return -1;
    const auto found = stores.find(key(path));
    return found == stores.end() ? -1 : found->second->size();
}

platform::IoOutcome truncate(FILE* stream)
{
    if (stream == nullptr)
        return platform::IoOutcome::failed(EBADF);
    if (fflush(stream) != 0)
        return platform::IoOutcome::failedNow();
    const auto found = views.find(stream);
    if (found != views.end()) {
        if (const platform::IoOutcome emptied = found->second->store->truncate(); !emptied.succeeded())
            return emptied;
    } else if (::ftruncate(fileno(stream), 0) != 0) {
        return platform::IoOutcome::failedNow();
    }
    if (fseeko(stream, 0, SEEK_SET) != 0)
        return platform::IoOutcome::failedNow();
    return platform::IoOutcome::ok();
}

void discard(const QString& path)
{
    if (stores.empty())
        return;
    const auto found = stores.find(key(path));
    if (found == stores.end())
        return;
    found->second->wipe();
    stores.erase(found);
}

void discardAll()
{
    for (auto& entry : stores)
        entry.second->wipe();
    stores.clear();
}

} // namespace scratchfiles
