#pragma once

#include "Object.h"
#include "QzExceptionUnit.h"

#include <QSharedMemory>
#include <QString>

QZ_DECLARE_ERROR(QzSharedMemError);

// A block of memory that the running processes of one user reach under one name, holding
// one zero-terminated string (UTF-8). The first process to open a name makes the block and
// gives its size; a block this process makes reads as the empty string, also when a run
// that crashed left a segment of the same name behind.
class QzSharedMemory : public Object
{
public:
    // Opens the block, making it when no other process holds it. Raises QzSharedMemError
    // "Error creating shared memory object <name>" when the block can be neither made nor
    // found, and "Error mapping shared memory object <name>" when it cannot be reached or
    // is smaller than Size.
    QzSharedMemory(const QString &Name, int Size);
    ~QzSharedMemory() override;

    QzSharedMemory(const QzSharedMemory &) = delete;
    QzSharedMemory &operator=(const QzSharedMemory &) = delete;

    // The text up to the first zero byte, or up to the end of the block when it has none.
    QString ReadString() const;
    // Stores Text up to its first zero character, then a zero byte; the bytes after it
    // keep their contents. A text that needs Size - 1 bytes or more raises QzSharedMemError
    // "string too long" and writes nothing, so a 512-byte block holds at most 510.
    void WriteString(const QString &Text);

    const QString &Name() const { return m_name; }
    int Size() const { return m_size; }

private:
    void MapMemory();

    QString m_name;
    int m_size;
    QSharedMemory m_memory;
};
