// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <cstring>

#include "platform/errors/DeskError.h"

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

QString kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return QStringLiteral("a folder");
    }
    if (S_ISFIFO(mode)) {
        return QStringLiteral("a FIFO");
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return QStringLiteral("a device");
    }
    if (S_ISSOCK(mode)) {
        return QStringLiteral("a socket");
    }
    return QStringLiteral("not a plain file");
}

PlainFile::Contents refused(const QString& reason) {
    PlainFile::Contents contents;
    contents.state = PlainFile::Contents::State::Refused;
    contents.reason = reason;
    return contents;
}

bool writeAll(int fd, const QByteArray& data) {
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, data.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += n;
    }
    return true;
}

QString folderOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

[[noreturn]] void fail(const QString& path, int error) {
    throw DeskError(QStringLiteral("Unable to write to %1: %2").arg(path, systemError(error)));
}

// A new file in the folder of path, holding data with the given mode and flushed to disk,
// still without a name: a write cut off at any moment leaves nothing behind.
Descriptor unnamedFile(const QString& path, const QByteArray& data, mode_t mode, gid_t group) {
    Descriptor file(::open(QFile::encodeName(folderOf(path)).constData(),
                           O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (file.fd() < 0) {
        fail(path, errno);
    }
    // Best effort for the group: a writer may hand the file only to a group of its own.
    if (group != static_cast<gid_t>(-1)) {
        [[maybe_unused]] const int kept = ::fchown(file.fd(), static_cast<uid_t>(-1), group);
    }
    if (::fchmod(file.fd(), mode) != 0 || !writeAll(file.fd(), data) || ::fsync(file.fd()) != 0) {
        fail(path, errno);
    }
    return file;
}

// Gives the unnamed file a name; fails with EEXIST when something is there.
int linkAs(const Descriptor& file, const QByteArray& name) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(file.fd());
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

}  // namespace

namespace PlainFile {

Contents read(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const QString tooLarge = QStringLiteral("it is larger than %1 bytes").arg(kMaxSize);
    // The type is checked at the name first, so that a device or a FIFO planted there is
    // never opened (opening some devices acts on them).
    struct stat named {};
    if (::lstat(name.constData(), &named) != 0) {
        return errno == ENOENT ? Contents{} : refused(systemError(errno));
    }
    if (S_ISLNK(named.st_mode)) {
        return refused(QStringLiteral("it is a symbolic link"));
    }
    if (!S_ISREG(named.st_mode)) {
        return refused(QStringLiteral("it is %1").arg(kindOf(named.st_mode)));
    }
    if (named.st_size > kMaxSize) {
        return refused(tooLarge);
    }
    // Still opened without following a link and without blocking, and checked to be the file
    // just looked at: the name may have been replaced in between.
    const Descriptor file(::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (file.fd() < 0) {
        if (errno == ENOENT) {
            return {};
        }
        return refused(errno == ELOOP ? QStringLiteral("it is a symbolic link")
                                      : systemError(errno));
    }
    struct stat status {};
    if (::fstat(file.fd(), &status) != 0) {
        return refused(systemError(errno));
    }
    if (!S_ISREG(status.st_mode) || status.st_dev != named.st_dev ||
        status.st_ino != named.st_ino) {
        return refused(QStringLiteral("it was replaced while it was being read"));
    }
    if (status.st_size > kMaxSize) {
        return refused(tooLarge);
    }
    // Read one byte past the cap, in case the file grew since fstat.
    QByteArray data(kMaxSize + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < data.size()) {
        const ssize_t n = ::read(file.fd(), data.data() + size, data.size() - size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return refused(systemError(errno));
        }
        if (n == 0) {
            break;
        }
        size += n;
    }
    if (size > kMaxSize) {
        return refused(tooLarge);
    }
    data.truncate(size);
    Contents contents;
    contents.state = Contents::State::Read;
    contents.data = data;
    contents.mode = status.st_mode & 07777;
    contents.group = status.st_gid;
    return contents;
}

void replace(const QString& path, const QByteArray& data, const Contents& before) {
    // At most the mode a new file gets: a file left wider (or with special bits) narrows.
    const Descriptor file = unnamedFile(path, data, before.mode & kNewFileMode, before.group);
    // Named beside the file first, then renamed over it: the name always holds a whole file.
    const QByteArray target = QFile::encodeName(path);
    QByteArray temporary;
    int error = EEXIST;
    for (int attempt = 0; error == EEXIST && attempt < 100; ++attempt) {
        temporary =
            target + ".new-" + QByteArray::number(::getpid()) + '-' + QByteArray::number(attempt);
        error = linkAs(file, temporary);
    }
    if (error != 0) {
        fail(path, error);
    }
    if (::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        ::unlink(temporary.constData());
        fail(path, error);
    }
}

void create(const QString& path, const QByteArray& data, mode_t mode) {
    const Descriptor file = unnamedFile(path, data, mode, static_cast<gid_t>(-1));
    if (const int error = linkAs(file, QFile::encodeName(path)); error != 0) {
        fail(path, error);
    }
}

}  // namespace PlainFile
