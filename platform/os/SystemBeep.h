#pragma once

#include <memory>

// The system beep goes through this seam, so that tests count the beeps instead of making
// them.
class SystemBeep
{
public:
    virtual ~SystemBeep();
    virtual void beep() = 0;
};

// The beep in use: the real one until a test installs a recording one.
SystemBeep &systemBeep();
// Installs a new implementation and returns the one it replaces.
std::unique_ptr<SystemBeep> setSystemBeep(std::unique_ptr<SystemBeep> beep);

// Sounds the system beep through the beep in use.
void MessageBeep();

// The desktop's own beep.
class QtSystemBeep : public SystemBeep
{
public:
    void beep() override;
};

// Counts the beeps and sounds none.
class RecordingSystemBeep : public SystemBeep
{
public:
    void beep() override { ++count; }

    int count = 0;
};

// Installs a recording beep for the lifetime of the guard and puts the previous one back.
class ScopedRecordingBeep
{
public:
    ScopedRecordingBeep();
    ~ScopedRecordingBeep();
    ScopedRecordingBeep(const ScopedRecordingBeep &) = delete;
    ScopedRecordingBeep &operator=(const ScopedRecordingBeep &) = delete;

    int count() const { return m_recording->count; }

private:
    RecordingSystemBeep *m_recording;
    std::unique_ptr<SystemBeep> m_previous;
};
