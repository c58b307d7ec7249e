#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Sound files are played through this seam, so that tests decide whether a sound plays or
// fails, and see which file was asked for, instead of depending on the machine's sound
// device and media backend.
class SoundPlayer
{
public:
    virtual ~SoundPlayer();
    // Plays the file (an absolute path) to its end. Empty text when it played, else why not.
    virtual QString play(const QString &fileName) = 0;
};

// The player in use: the real one until a test installs a recording one.
SoundPlayer &soundPlayer();
// Installs a new implementation and returns the one it replaces.
std::unique_ptr<SoundPlayer> setSoundPlayer(std::unique_ptr<SoundPlayer> player);

// Qt Multimedia's player on the active window, for the length of one sound.
class QtSoundPlayer : public SoundPlayer
{
public:
    QString play(const QString &fileName) override;
};

// Records each file it is asked to play and answers with failure (empty: it played).
class RecordingSoundPlayer : public SoundPlayer
{
public:
    QString play(const QString &fileName) override;

    QStringList played;
    QString failure;
};

// Installs a recording player for the lifetime of the guard and puts the previous one back.
class ScopedRecordingSoundPlayer
{
public:
    ScopedRecordingSoundPlayer();
    ~ScopedRecordingSoundPlayer();
    ScopedRecordingSoundPlayer(const ScopedRecordingSoundPlayer &) = delete;
    ScopedRecordingSoundPlayer &operator=(const ScopedRecordingSoundPlayer &) = delete;

    RecordingSoundPlayer *operator->() const { return m_recording; }

private:
    RecordingSoundPlayer *m_recording;
    std::unique_ptr<SoundPlayer> m_previous;
};
