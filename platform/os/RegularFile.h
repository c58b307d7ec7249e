#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// The largest file the program reads whole: a script or a help page is held in memory at
// once, and a larger file is refused before it is read (1 GiB, ten times the longest scripts
// in use).
constexpr qint64 MaxWholeFileBytes = qint64(1) << 30;

// A file opened for reading only when it is a regular file. Nothing here blocks: a named pipe
// at the path would hold a plain open() until some writer came, a device such as /dev/zero
// would feed a read of the whole file without end, and the program would stop answering the
// user. So the path's type is looked at before opening, the open does not wait (O_NONBLOCK),
// and the type is checked again on what was opened, which is then the file that is read; a
// regular file reads the same with or without O_NONBLOCK.
class RegularFile
{
public:
    enum class Links { Follow, Refuse };
    enum class Status { Open, Missing, NotRegular, TooLarge, Failed };

    explicit RegularFile(const QString &fileName, Links links = Links::Follow);
    ~RegularFile();
    RegularFile(const RegularFile &) = delete;
    RegularFile &operator=(const RegularFile &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    Status status() const { return m_status; }
    // Why the file could not be opened or read, as the end of a message ("... : it is not a
    // regular file"); empty while nothing failed.
    QString why() const { return m_why; }
    int descriptor() const { return m_fd; }
    // What fstat said of the open file; of a file refused for its type, what stat said.
    const struct stat &info() const { return m_info; }

    // Reads the rest of the file, refusing one of more than maxBytes without reading past
    // that: the size that fstat gives is where the read begins, not a promise (a file may
    // grow while it is read, and some report a size of 0).
    bool readAll(QByteArray &bytes, qint64 maxBytes);

private:
    void fail(Status status, const QString &why);

    int m_fd = -1;
    Status m_status = Status::Failed;
    QString m_why;
    struct stat m_info
    {
    };
};
