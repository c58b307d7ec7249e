#include "QzSharedMemoryUnit.h"

#include "AppWindows.h"

#include <algorithm>
#include <cstring>

#include <unistd.h>

QzSharedMemory::QzSharedMemory(const QString &Name, int Size)
    : m_name(Name)
    , m_size(Size)
{
    MapMemory();
}

QzSharedMemory::~QzSharedMemory() = default;

QString QzSharedMemory::ReadString() const
{
    const char *bytes = static_cast<const char *>(m_memory.constData());
    // A block filled by another program need not hold a zero at all.
    const char *end = std::find(bytes, bytes + m_size, '\0');
    return QString::fromUtf8(bytes, end - bytes);
}

void QzSharedMemory::WriteString(const QString &Text)
{
    QByteArray bytes = Text.toUtf8();
    if (bytes.size() >= qsizetype(m_size) - 1)
        RaiseError<QzSharedMemError>(QStringLiteral("string too long"));
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    char *block = static_cast<char *>(m_memory.data());
    std::memcpy(block, bytes.constData(), std::size_t(bytes.size()));
    block[bytes.size()] = '\0';
}

void QzSharedMemory::MapMemory()
{
    // Qt's keys are machine-wide: the user's id keeps one user's program from handing
    // files to another's, and the instance name keeps a named instance (a test's) apart.
    QString key = m_name + QLatin1Char('-') + QString::number(::getuid());
    if (const QString instance = InstanceName(); !instance.isEmpty())
        key += QLatin1Char('-') + instance;
    m_memory.setKey(key);
    const QString failedToCreate = QStringLiteral("Error creating shared memory object %s");
    const QString failedToMap = QStringLiteral("Error mapping shared memory object %s");

    if (!m_memory.create(m_size)) {
        if (m_memory.error() != QSharedMemory::AlreadyExists)
            RaiseErrorFmt<QzSharedMemError>(failedToCreate, {m_name});
        // A segment of this name exists: another instance holds it, or a run that crashed
        // left it behind with its old text. Qt removes a segment when the last process
        // attached to it detaches, so attaching once and detaching clears a left-over one
        // and leaves a live one alone; the second create tells which it was.
        if (m_memory.attach())
            m_memory.detach();
        if (!m_memory.create(m_size)) {
            if (m_memory.error() != QSharedMemory::AlreadyExists)
                RaiseErrorFmt<QzSharedMemError>(failedToCreate, {m_name});
            if (!m_memory.attach())
                RaiseErrorFmt<QzSharedMemError>(failedToMap, {m_name});
            // The first process to make the block set its size; a smaller one than ours
            // would be written past its end.
            if (m_memory.size() < m_size) {
                m_memory.detach();
                RaiseErrorFmt<QzSharedMemError>(failedToMap, {m_name});
            }
            return;
        }
    }
    // Fresh from the system it is zero already; said here so that it reads empty whatever
    // the system does.
    std::memset(m_memory.data(), 0, std::size_t(m_size));
}
