/*
 * Plays one sound file at a time and keeps the caller waiting until it ends, through a replaceable
 * player held in a function-local static. Callers reach that player with soundPlayer() and get the
 * outcome as text; the scoped guard swaps in a recording player and restores the former one.
 */
#include "SoundPlayer.h"

#include "Application.h"

#include <QAudioOutput>
#include <QEventLoop>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>

namespace {

std::unique_ptr<SoundPlayer> &currentPlayer()
{
    static std::unique_ptr<SoundPlayer> player = std::make_unique<QtSoundPlayer>();
    return player;
}

} // namespace

SoundPlayer::~SoundPlayer() = default;

SoundPlayer &soundPlayer()
{
    return *currentPlayer();
}

std::unique_ptr<SoundPlayer> setSoundPlayer(std::unique_ptr<SoundPlayer> player)
{
    std::unique_ptr<SoundPlayer> previous = std::move(currentPlayer());
    // Null puts a fresh Qt player in place, so the slot stays filled and soundPlayer() can
    // dereference it unchecked.
    currentPlayer() = player ? std::move(player) : std::make_unique<QtSoundPlayer>();
    return previous;
}

QString QtSoundPlayer::play(const QString &fileName)
{
    Application *app = Application::instance();
    // The player sits on the active window for the length of one sound and goes with it.
    auto player = std::make_unique<QMediaPlayer>(app ? app->ActiveForm() : nullptr);
    // The output is both a child of the player and owned here. Declared later, it is destroyed
    // first and leaves its parent's child list, so it is not deleted twice.
    auto output = std::make_unique<QAudioOutput>(player.get());
    player->setAudioOutput(output.get());

    QString failure;
    QEventLoop loop;
    QObject::connect(player.get(), &QMediaPlayer::errorOccurred, &loop,
                     [&](QMediaPlayer::Error, const QString &message) {
                         failure = message.isEmpty() ? QStringLiteral("cannot be played") : message;
                         loop.quit();
                     });
    QObject::connect(player.get(), &QMediaPlayer::mediaStatusChanged, &loop,
                     [&](QMediaPlayer::MediaStatus status) {
                         if (status == QMediaPlayer::EndOfMedia)
                             loop.quit();
                         else if (status == QMediaPlayer::InvalidMedia) {
                             failure = QStringLiteral("not a sound the player can open");
                             loop.quit();
                         }
                     });
    player->setSource(QUrl::fromLocalFile(fileName));
    if (!player->isAvailable())
        failure = QStringLiteral("no sound device or media backend");
    else {
        player->play();
        // A backend that neither plays nor fails must not hang the program: no sound the
        // status bar plays lasts anywhere near this long.
        QTimer::singleShot(60000, &loop, [&] {
            failure = QStringLiteral("the sound did not finish");
            loop.quit();
        });
        // Events keep being handled while this waits. The timer has the loop as its context, so a
        // sound that ends early takes the pending shot with it, and the lambda cannot touch locals
        // that are gone.
        loop.exec();
    }
    player->stop();
    return failure;
}

QString RecordingSoundPlayer::play(const QString &fileName)
{
    played.append(fileName);
    return failure;
}

ScopedRecordingSoundPlayer::ScopedRecordingSoundPlayer()
{
    auto recording = std::make_unique<RecordingSoundPlayer>();
    // Taken before the move: the slot owns the recorder from then on.
    m_recording = recording.get();
    m_previous = setSoundPlayer(std::move(recording));
}

ScopedRecordingSoundPlayer::~ScopedRecordingSoundPlayer()
{
    // The returned recorder dies at the end of this statement, so nested guards must end in
    // reverse order.
    setSoundPlayer(std::move(m_previous));
}
