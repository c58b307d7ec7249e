#include "QzUserCopyUnit.h"

#include "IniFile.h"
#include "QzUtilsUnit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

[[noreturn]] void refuseCopy(const QString &From, const QString &To)
{
    throw EIniFileException(QStringLiteral("Unable to copy %1 to %2").arg(From, To));
}

// The user's copy made from the program's file, through a temporary file, so that a copy cut
// short is never taken for the user's file.
void makeUserCopy(const QString &ProgramFile, const QString &UserFile)
{
    if (!QDir().mkpath(QFileInfo(UserFile).path()))
        refuseCopy(ProgramFile, UserFile);
    if (!QFileInfo::exists(ProgramFile))
        return;
    QFile source(ProgramFile);
    if (!source.open(QIODevice::ReadOnly))
        refuseCopy(ProgramFile, UserFile);
    const QByteArray bytes = source.readAll();
    if (source.error() != QFileDevice::NoError)
        refuseCopy(ProgramFile, UserFile);
    QSaveFile target(UserFile);
    // As the INI writes do: Qt 6.4's commit() does not report a failed write of its buffer.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.flush()
        || !target.commit())
        refuseCopy(ProgramFile, UserFile);
}

} // namespace

QString UserCopy::userFileName(const QString &RelativeName)
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + u'/'
        + RelativeName;
}

QString UserCopy::readFileName(const QString &RelativeName)
{
    const QString user = userFileName(RelativeName);
    return QFileInfo::exists(user) ? user : ExeDir() + RelativeName;
}

QString UserCopy::writeFileName(const QString &RelativeName)
{
    const QString user = userFileName(RelativeName);
    if (QFileInfo::exists(user))
        return user;
    const QString program = ExeDir() + RelativeName;
    if (QFileInfo(ExeDir()).isWritable())
        return program;
    makeUserCopy(program, user);
    return user;
}
