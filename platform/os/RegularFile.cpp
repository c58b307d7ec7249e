#include "RegularFile.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

const QString NotRegularWhy = QStringLiteral("it is not a regular file");

} // namespace

RegularFile::RegularFile(const QString &fileName, Links links)
{
    const QByteArray path = QFile::encodeName(fileName);
    // Looked at first so that a device is not even opened: opening some has effects of its
    // own (a terminal, a tape). What is opened is checked again below.
    const int looked = links == Links::Follow ? ::stat(path.constData(), &m_info)
                                              : ::lstat(path.constData(), &m_info);
    if (looked == 0 && !S_ISREG(m_info.st_mode)
        && !(links == Links::Refuse && S_ISLNK(m_info.st_mode))) {
        fail(Status::NotRegular, NotRegularWhy);
        return;
    }
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0);
    int fd = -1;
    do
        fd = ::open(path.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        fail(error == ENOENT ? Status::Missing : Status::Failed, systemError(error));
        return;
    }
    if (::fstat(fd, &m_info) != 0) {
        const int error = errno;
        ::close(fd);
        fail(Status::Failed, systemError(error));
        return;
    }
    if (!S_ISREG(m_info.st_mode)) {
        ::close(fd);
        fail(Status::NotRegular, NotRegularWhy);
        return;
    }
    m_fd = fd;
    m_status = Status::Open;
}

RegularFile::~RegularFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RegularFile::fail(Status status, const QString &why)
{
    m_status = status;
    m_why = why;
}

bool RegularFile::readAll(QByteArray &bytes, qint64 maxBytes)
{
    if (m_fd < 0)
        return false;
    const auto tooLarge = [&] {
        fail(Status::TooLarge,
             QStringLiteral("it is larger than %1")
                 .arg(QLocale::c().formattedDataSize(maxBytes, 0, QLocale::DataSizeIecFormat)));
        return false;
    };
    const qint64 expected = qint64(m_info.st_size);
    if (expected > maxBytes)
        return tooLarge();
    // One byte more than the file should hold, so that its end is seen without growing.
    QByteArray result(qsizetype(expected + 1), Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        if (done == result.size()) {
            if (done > maxBytes)
                return tooLarge();
            result.resize(qsizetype(
                std::min<qint64>(std::max<qint64>(2 * qint64(done), 65536), maxBytes + 1)));
        }
        const ssize_t n = ::read(m_fd, result.data() + done, std::size_t(result.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            fail(Status::Failed, systemError(errno));
            return false;
        }
        if (n == 0)
            break;
        done += qsizetype(n);
    }
    if (done > maxBytes)
        return tooLarge();
    result.truncate(done);
    bytes = std::move(result);
    return true;
}
