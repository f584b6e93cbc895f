/*
 * Turns the words of a preview command into a file and an output name, then runs the dry run and
 * reports it. Parsing writes nothing itself: a usage error is left in `problem`, which the caller
 * has to check before handing the arguments to RunPreview.
 */
#include "app/preview_command.h"

#include <QGuiApplication>
#include <ostream>

#include "queue/dry_run.h"

PreviewArguments ParsePreviewArguments(const std::vector<std::string>& words) {
    PreviewArguments arguments;
    std::vector<std::string> files;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "-o" || word == "--output") {
            if (i + 1 == words.size() || words[i + 1].empty()) {
                arguments.problem = word + " needs a file name";
                return arguments;
            }
            // Takes the next word whatever it looks like, so "-o -x" writes to "-x"; the increment
            // keeps that word from being read again as an option or file. A repeated option
            // overwrites the earlier one.
            arguments.output = words[++i];
        } else if (word.rfind("--output=", 0) == 0) {
            // 9 is the length of "--output=". Nothing after the equals sign leaves the output
            // empty, which the check after the loop reports.
            arguments.output = word.substr(9);
        } else if (word.size() > 1 && word[0] == '-') {
            arguments.problem = "unknown option " + word;
            return arguments;
        } else {
            files.push_back(word);
        }
    }
    if (files.size() != 1) {
        arguments.problem = files.empty() ? "needs the file to print" : "unexpected argument " + files[1];
    } else if (arguments.output.empty()) {
        arguments.problem = "needs -o OUT.pdf, the PDF file to write";
    }
    if (arguments.problem.empty()) {
        arguments.file = files.front();
    }
    return arguments;
}

int RunPreview(SettingsLLEntry& setting, const PreviewArguments& arguments, std::ostream& out,
               std::ostream& err) {
    const std::string name = setting.GetField(SettingsLLEntry::Name);
    // The cast also gives null when no application object exists at all, so both cases end here
    // before the dry run starts.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        err << "kelvane-settings: preview needs the graphical application object\n";
        return 1;
    }
    const DryRun run = PrintDryRun(setting, arguments.file, arguments.output);
    if (!run.printed) {
        for (const std::string& line : run.lines) {
            err << "kelvane-settings: setting " << name << ": " << line << "\n";
        }
        return 1;
    }
    out << "kelvane-settings: wrote " << arguments.output << ": " << run.pages
        << (run.pages == 1 ? " page" : " pages") << ", " << arguments.file << " printed as " << run.type
        << " with setting " << name << " on KelvanePDF\n";
    return 0;
}
