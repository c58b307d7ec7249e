#pragma once

// A program folder of the test's own: it is the current directory and QBK_PROGRAM_DIR,
// holds QBK.INI with the settings started over it, and a dictionary file that the test
// writes. Message boxes are scripted and beeps counted, so nothing waits for a user.

#include "QzSettingsUnit.h"
#include "SQLKeywordUnit.h"
#include "SystemBeep.h"
#include "TestFiles.h"
#include "UserDialogs.h"

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class AuthoringTestFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousDir = QDir::currentPath();
        QDir::setCurrent(dir.path());
        previousProgramDir = qgetenv("QBK_PROGRAM_DIR");
        qputenv("QBK_PROGRAM_DIR", dir.path().toUtf8());
        writeAll(path("QBK.INI"), "[Settings]\r\n");
        InitSettings();
        SetKeywordFileName(QString());
    }

    void TearDown() override
    {
        SetKeywordFileName(QString());
        if (AppSettings)
            SaveSettingsAtExit();
        QDir::setCurrent(previousDir);
        if (previousProgramDir.isNull())
            qunsetenv("QBK_PROGRAM_DIR");
        else
            qputenv("QBK_PROGRAM_DIR", previousProgramDir);
    }

    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // SQLKWORD.TXT of the program folder with these lines, CR LF after each.
    void writeKeywords(const QStringList &lines)
    {
        QByteArray bytes;
        for (const QString &line : lines)
            bytes += line.toUtf8() + "\r\n";
        writeAll(path("SQLKWORD.TXT"), bytes);
    }

    void setSetting(const char *name, const QString &value)
    {
        AppSettings->Get(QString::fromLatin1(name))->SetValue(value);
    }
    QString setting(const char *name) const
    {
        return AppSettings->Get(QString::fromLatin1(name))->GetValue();
    }

    QTemporaryDir dir;
    QString previousDir;
    QByteArray previousProgramDir;
    ScopedScriptedDialogs dialogs;
    ScopedRecordingBeep beeps;
};
