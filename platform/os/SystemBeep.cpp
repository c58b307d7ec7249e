/*
 * Routes the program's beep through one replaceable object, created on first use and swapped by
 * the scoped guard, which reads its count through a plain pointer while the slot owns the
 * recorder.
 */
#include "SystemBeep.h"

#include <QApplication>

namespace {

std::unique_ptr<SystemBeep> &currentBeep()
{
    static std::unique_ptr<SystemBeep> beep = std::make_unique<QtSystemBeep>();
    return beep;
}

} // namespace

SystemBeep::~SystemBeep() = default;

SystemBeep &systemBeep()
{
    return *currentBeep();
}

std::unique_ptr<SystemBeep> setSystemBeep(std::unique_ptr<SystemBeep> beep)
{
    std::unique_ptr<SystemBeep> previous = std::move(currentBeep());
    // Null brings back the desktop beep, so systemBeep() has an object to return.
    currentBeep() = beep ? std::move(beep) : std::make_unique<QtSystemBeep>();
    return previous;
}

void MessageBeep()
{
    systemBeep().beep();
}

void QtSystemBeep::beep()
{
    QApplication::beep();
}

ScopedRecordingBeep::ScopedRecordingBeep()
{
    auto recording = std::make_unique<RecordingSystemBeep>();
    m_recording = recording.get();
    m_previous = setSystemBeep(std::move(recording));
}

ScopedRecordingBeep::~ScopedRecordingBeep()
{
    setSystemBeep(std::move(m_previous));
}
