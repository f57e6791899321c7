#pragma once
// The editor's command line: an optional file to open at start-up, --help and --version.
// It is read before any window exists, so the answers need no display.

#include <QString>
#include <QStringList>

struct CommandLine {
    enum class Action {
        Run,      // start the editor, opening `file` when it is not empty
        ShowHelp, // print `text` to standard output, exit 0
        ShowVersion,
        Refuse // print `text` (what is wrong and the usage line) to standard error, exit 2
    };
    Action action = Action::Run;
    QString file; // absolute path of the file to open
    QString text;
};

// Exit status for a command line the editor cannot use.
constexpr int kUsageExitStatus = 2;

// The arguments as the editor reads them: a file name keeps the bytes it was given, UTF-8
// or not (toolkit/FileName).
QStringList CommandLineArguments(int argc, char* argv[]);

// arguments[0] is the program's name. The toolkit's own options (-platform, -style ...)
// are accepted and left for it. A file given as a file: URL is taken as its local path;
// a relative path is taken from the current folder.
CommandLine ReadCommandLine(const QStringList& arguments);

// Prints what the action asks for and returns the exit status, or -1 for Action::Run.
int AnswerCommandLine(const CommandLine& commandLine);
