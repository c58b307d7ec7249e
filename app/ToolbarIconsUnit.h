#pragma once

#include <QIcon>

// The pictures of the main window's toolbar buttons.
enum class ToolbarPicture {
    NewScript,
    OpenScript,
    SaveScript,
    PrintScript,
    CommentOut,
    Parenthesise,
    ExecuteText,
    ExecuteScript,
    Refresh,
    Disconnect,
    SQLHelp,
    Help,
};

// The desktop icon theme's picture where the theme has one under the freedesktop name of the
// command, else the program's own drawing.
QIcon ToolbarIcon(ToolbarPicture Picture);
// The program's own drawing: dark outlines and full colours that read at the toolbar's
// 16 pixels, on a light or a dark toolbar alike, drawn for every common size.
QIcon DrawnToolbarIcon(ToolbarPicture Picture);
// The freedesktop icon name of the command; empty for the commands no standard name fits.
QString ToolbarIconName(ToolbarPicture Picture);
