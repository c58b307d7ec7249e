#pragma once

// A program folder of a test's own, made the current folder and named by QBK_PROGRAM_DIR,
// with a QBK.INI whose section Settings holds the given lines; the settings are loaded from
// it as at start-up and written back, as at the end of a run, when the folder goes.

#include "IniFile.h"
#include "QzSettingsUnit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <stdexcept>

class AppTestFolder
{
public:
    explicit AppTestFolder(const QStringList &settingLines = {})
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        m_previousDir = QDir::currentPath();
        m_previousProgramDir = qgetenv("QBK_PROGRAM_DIR");
        QDir::setCurrent(m_dir.path());
        qputenv("QBK_PROGRAM_DIR", m_dir.path().toUtf8());
        QByteArray ini = "[Settings]\r\n";
        for (const QString &line : settingLines)
            ini += line.toUtf8() + "\r\n";
        QFile file(iniPath());
        if (!file.open(QIODevice::WriteOnly) || file.write(ini) != ini.size())
            throw std::runtime_error("cannot write QBK.INI");
        file.close();
        InitSettings();
    }

    ~AppTestFolder()
    {
        endRun();
        QDir::setCurrent(m_previousDir);
        if (m_previousProgramDir.isNull())
            qunsetenv("QBK_PROGRAM_DIR");
        else
            qputenv("QBK_PROGRAM_DIR", m_previousProgramDir);
    }

    AppTestFolder(const AppTestFolder &) = delete;
    AppTestFolder &operator=(const AppTestFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString iniPath() const { return m_dir.filePath(QStringLiteral("QBK.INI")); }

    // Writes the settings as the end of a run does; nothing reads them afterwards.
    void endRun()
    {
        if (AppSettings)
            SaveSettingsAtExit();
    }

    // A value of section Settings as the file holds it; "<missing>" for a key it lacks.
    QString stored(const QString &key) const
    {
        const IniFile file(iniPath());
        if (!file.valueExists(QStringLiteral("Settings"), key))
            return QStringLiteral("<missing>");
        return file.readString(QStringLiteral("Settings"), key);
    }

private:
    QTemporaryDir m_dir;
    QString m_previousDir;
    QByteArray m_previousProgramDir;
};
