#include "HelpCommandsUnit.h"

#include "Application.h"
#include "HelpViewer.h"
#include "QzSettingsUnit.h"
#include "QzUtilsUnit.h"
#include "UserDialogs.h"

const char *const ProgramHelpFileName = "QBK.html";

QString ProgramHelpFile()
{
    return ExeDir() + QString::fromUtf8(ProgramHelpFileName);
}

void ShowHelpContents()
{
    const QString helpFile = ProgramHelpFile();
    // Without an Application object the help file is still shown, only not recorded.
    if (Application *app = Application::instance())
        app->HelpFile = helpFile;
    helpViewer().showContext(helpFile, 0);
}

void ShowSQLHelp(const QString &Keyword)
{
    const QString helpFile = SettingKeys::ExternalHelpfile.read();
    if (IsBlank(helpFile)) {
        const Application *app = Application::instance();
        userDialogs().showMessage(app ? app->Title : QString(),
                                  QStringLiteral("No external help file specified."),
                                  UserDialogs::Icon::None);
        return;
    }
    helpViewer().showKeyword(TrimBlanks(helpFile), Keyword);
}
