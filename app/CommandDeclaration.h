#pragma once
// How the main window declares a command: once, in the table of app/MainForm.cpp, with
// everything its menu item, shortcut, button, handler and enabled state need. Every
// declared command runs through TForm1::RunCommand, which stores what the user typed into
// the patch before the handler runs, so no handler can read the set without it.

#include <QKeySequence>
#include <QList>

class TForm1;

// What RunCommand does with text typed into the name box and the patch-chain grids
// before the handler runs.
enum class TypedText {
    // Stored into the patch shown, or refused (one message, the focus on the cell that
    // needs correcting) so that the handler does not run. Every command that reads or
    // changes the set, or moves the view, is of this kind.
    StoreFirst,
    // Undo and Redo: what can be stored is stored, a step of its own undone first; grid
    // text that cannot be stored yet stays typed while a step that leaves the shown patch's
    // chain entries alone is undone or redone.
    StoreOrHold,
    // Left as typed: the command neither reads nor changes the set nor the patch shown.
    Untouched,
};

struct CommandDeclaration {
    // The action's object name, by which tests and assistive technology find it.
    const char* name;
    // The caption of the menu it is an item of, or null for a command given by a button.
    const char* menu;
    const char* caption;
    QList<QKeySequence> shortcuts;
    void (TForm1::*handler)();
    // Whether the command can be given now; checked again after every change of the set,
    // of its history and of the patch shown. Null: always.
    bool (*enabled)(const TForm1&) = nullptr;
    TypedText typedText = TypedText::StoreFirst;
    // The object name of a button of the window that gives the command too, or null. The
    // button takes no focus from a click, so the press leaves a typed cell open and the
    // command's own store is the only one.
    const char* button = nullptr;
    // A separator line above the item in its menu.
    bool separatorBefore = false;
};
