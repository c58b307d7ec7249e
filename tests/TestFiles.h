#pragma once

// Reading and writing whole files in test fixtures.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

// The file's bytes, or nothing when it cannot be read.
inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file's bytes, or "<missing>" when it cannot be read, so that a missing file never
// passes for an empty one.
inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

inline void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Keeps every file this process writes below a size until destroyed: the one way to make a
// write fail halfway that holds for root too.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = nullptr;
};

// A named pipe for as long as it lives. A program that opens it for reading without
// O_NONBLOCK waits for a writer; so that such a fault fails its test instead of hanging it,
// the pipe is fed a line and closed by a writer of its own once UnblockAfter has passed, if
// anyone is reading by then.
class NamedPipe
{
public:
    static constexpr std::chrono::milliseconds UnblockAfter {4000};

    explicit NamedPipe(const QString &path)
        : m_path(path)
    {
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
        m_writer = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, UnblockAfter, [this] { return m_stopping; }))
                return;
            // Without a reader the open fails at once (ENXIO) rather than waiting.
            const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                [[maybe_unused]] const ssize_t written = ::write(fd, "SELECT 1;\n", 10);
                ::close(fd);
            }
        });
    }
    ~NamedPipe()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_done.notify_all();
        m_writer.join();
        QFile::remove(m_path);
    }
    NamedPipe(const NamedPipe &) = delete;
    NamedPipe &operator=(const NamedPipe &) = delete;

    const QString &path() const { return m_path; }

private:
    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stopping = false;
    std::thread m_writer;
};
