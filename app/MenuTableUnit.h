#pragma once

#include <span>

class QObject;
class TMenuForm;

// Each menu command is declared once, in one row of a table: the menu holder builds its menus
// and actions from these rows, names each action after its row, and connects it to its
// handler through the one command runner.
struct MenuItemRow
{
    enum Kind { Menu, Item, Separator };

    Kind kind;
    // 0: a top-level entry of its menu; 1: inside the nearest menu of depth 0 above it; 2:
    // inside the nearest menu of depth 1 above it.
    int depth;
    const char *objectName;
    // The program's text, "&" before the access letter.
    const char *caption;
    // A key sequence in portable text ("Ctrl+S"), empty for none.
    const char *shortcut;
    void (TMenuForm::*handler)(QObject *Sender);
    // A check mark that the handler sets.
    bool checkable = false;
};

struct MenuTable
{
    // The name of the menu bar or pop-up menu the rows fill.
    const char *menuName;
    std::span<const MenuItemRow> rows;
};

// The menu bar "MainMenu", then the pop-up menus "ObjectsPopup", "FieldListPopup" and
// "EditPopup".
std::span<const MenuTable> MenuTables();
