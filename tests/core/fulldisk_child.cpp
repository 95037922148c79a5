// A write through AtomicFile onto a small file system of the child's own: a
// tmpfs of 256 KiB mounted on the folder given, in a user and mount namespace
// that only this process sees (no privilege needed, nothing left behind).
// The disk then refuses for want of space as a full disk does (ENOSPC, which
// Qt marks a resource error), not as a file size limit does (EFBIG).
//
//   fulldisk_child <folder> <case>
//
// case: "room" (the disk has room), "full" (the disk fills part way through
// the write), "small" (the disk is full and the write fits in Qt's buffer:
// the disk refuses it on flush), "readonly" (the file system is read-only).
// Prints three lines: "reason=" and the write's reason (empty once written);
// "old=" and "kept" when the file before it is there byte for byte, "new" when
// it holds what was written, else "changed"; "files=" and the folder's files
// (the filler left out), comma-separated. Exits 77 when
// the system lets it make no file system of its own.

#include "core/AtomicFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

constexpr int unavailable = 77;

bool writeProcFile(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

int cannot(const char *step)
{
    std::fprintf(stderr, "no file system of its own: %s: %s\n", step, std::strerror(errno));
    return unavailable;
}

// Fills the disk of `folder` with a file of its own until it takes no more.
bool fill(const QString &folder)
{
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) { }
    return true;
}

}

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fulldisk_child <folder> <room|full|small|readonly>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QByteArray mode(argv[2]);

    // The user namespace makes the mount allowed; the process must still be
    // one thread here, before anything of Qt's starts another.
    const QByteArray uid = QByteArray::number(uint(::geteuid()));
    const QByteArray gid = QByteArray::number(uint(::getegid()));
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return cannot("unshare");
    if (!writeProcFile("/proc/self/setgroups", "deny") || !writeProcFile("/proc/self/uid_map", "0 " + uid + " 1")
        || !writeProcFile("/proc/self/gid_map", "0 " + gid + " 1"))
        return cannot("id maps");
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return cannot("private mounts");
    if (::mount("mavelo-test", argv[1], "tmpfs", 0, "size=256k") != 0)
        return cannot("tmpfs");

    const QString path = QDir(folder).filePath(QStringLiteral("历史.json"));
    const QByteArray old("the seller's old file\n");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
            return cannot("old file");
    }
    QByteArray fresh(128 * 1024, 'n');
    if (mode == "full") {
        // Room for part of the new file: it goes in short, then the disk refuses.
        if (!fill(folder) || !QFile::resize(QDir(folder).filePath(QStringLiteral("filler")), 160 * 1024))
            return cannot("filling");
    } else if (mode == "small") {
        if (!fill(folder))
            return cannot("filling");
        fresh = fresh.left(200);
    } else if (mode == "readonly") {
        if (::mount(nullptr, argv[1], nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return cannot("read-only");
    } else if (mode != "room") {
        return 2;
    }

    const std::optional<QString> reason = AtomicFile::write(path, fresh);
    QFile written(path);
    const QByteArray now = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    files.removeAll(QStringLiteral("filler"));
    std::printf("reason=%s\nold=%s\nfiles=%s\n", reason.value_or(QString()).toUtf8().constData(),
                now == old         ? "kept"
                    : now == fresh ? "new"
                                   : "changed",
                files.join(u',').toUtf8().constData());
    return 0;
}
