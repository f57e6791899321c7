/*
 * Turns the raw program arguments into a decision and carries out those that need no window.
 * CommandLineArguments decodes argv, ReadCommandLine parses the list into a CommandLine without
 * printing or exiting, and AnswerCommandLine prints its text and yields the exit status. A problem
 * travels as a Refuse action with its message already complete, so parsing and output stay apart.
 */
#include "app/CommandLine.h"

#include "toolkit/FileName.h"

#include <QCommandLineParser>
#include <QDir>
#include <QUrl>

#include <cstdio>

namespace {

const char kProgram[] = "quelm-editor";

QString UsageLine() {
    return QStringLiteral("Usage: %1 [--help] [--version] [FILE]").arg(QLatin1String(kProgram));
}

// Options QGuiApplication takes out of the command line itself.
const char* const kToolkitValueOptions[] = {
    "platform",     "platformpluginpath", "platformtheme", "plugin",          "display",
    "style",        "stylesheet",         "session",       "qwindowgeometry", "geometry",
    "qwindowtitle", "qwindowicon",        "name"};
const char* const kToolkitFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// Does not check that the file exists. An absolute path keeps its place; a file: URL is decoded
// first, since as plain text it would count as a relative path.
QString LocalPath(const QString& argument) {
    QString path = argument;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument);
        if (url.isLocalFile())
            path = FileName::FromLocalUrl(url);
    }
    return QDir::current().absoluteFilePath(path);
}

} // namespace

QStringList CommandLineArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << FileName::FromBytes(QByteArray(argv[i]));
    return arguments;
}

CommandLine ReadCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Edits the 50 stored patches of the Quelm MIDI patch bay in its SysEx "
                       "dump files (.syx) and its synth definition files (.dat)."));
    // Makes -platform one option instead of a bundle of the letters p, l, a and so on.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(
        {QStringLiteral("h"), QStringLiteral("help"), QStringLiteral("?")},
        QStringLiteral("Shows this help and exits."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Shows the version and exits."));
    parser.addOption(help);
    parser.addOption(version);
    // These must be declared as taking a value: otherwise the word after -platform would be
    // counted as FILE. Left undeclared, the option itself would make parse fail.
    for (const char* name : kToolkitValueOptions) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setValueName(QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kToolkitFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(
        QStringLiteral("FILE"),
        QStringLiteral("A SysEx patch file (.syx) or synth definition file (.dat) to open, as "
                       "File > Open would."),
        QStringLiteral("[FILE]"));

    CommandLine result;
    auto refuse = [&](const QString& problem) {
        result.action = CommandLine::Action::Refuse;
        result.text =
            QStringLiteral("%1: %2\n%3\n").arg(QLatin1String(kProgram), problem, UsageLine());
        return result;
    };
    // parse only reports a failure, where process would print and end the program itself. An
    // unknown option is refused even beside --help.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // Help wins over version, and both over the file checks: --help with two files still shows the
    // help.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::ShowHelp;
        // The parser's own first line names the program only once an application exists.
        const QString text = parser.helpText();
        // The parser's text is kept from its first line break on, so that break ends the usage
        // line put in front.
        result.text = UsageLine() + text.mid(text.indexOf(QLatin1Char('\n')));
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::ShowVersion;
        result.text = QStringLiteral("%1 %2\n").arg(QLatin1String(kProgram),
                                                    QStringLiteral(QUELM_EDITOR_VERSION));
        return result;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() > 1)
        return refuse(QStringLiteral("one file at most, %1 given.").arg(files.size()));
    if (files.size() == 1) {
        // An empty argument differs from none: LocalPath would turn it into the current folder's
        // path.
        if (files.front().isEmpty())
            return refuse(QStringLiteral("the file name is empty."));
        result.file = LocalPath(files.front());
    }
    return result;
}

int AnswerCommandLine(const CommandLine& commandLine) {
    const QByteArray text = commandLine.text.toLocal8Bit();
    switch (commandLine.action) {
    case CommandLine::Action::Run:
        return -1;
    case CommandLine::Action::ShowHelp:
    case CommandLine::Action::ShowVersion:
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
        return 0;
    case CommandLine::Action::Refuse:
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
        return kUsageExitStatus;
    }
    // Reached only if action holds none of the listed values, which then counts as Run.
    return -1;
}
