/*
 * Finds the help file, turns it into an address and opens it, each step built on the one before.
 * An empty result stands for a missing file all the way up to OpenHelp, which turns it into a
 * message.
 */
#include "ui/help.h"

#include <QDesktopServices>
#include <QFileInfo>

#include "core/locale_info.h"

QString HelpFilePath(const LocaleInfo& locale) {
    QString path = QString::fromUtf8(locale.HelpFile());
    return !path.isEmpty() && QFileInfo(path).isFile() ? path : QString();
}

QUrl HelpUrl(const LocaleInfo& locale, int context) {
    QString path = HelpFilePath(locale);
    if (path.isEmpty()) {
        return {};
    }
    QUrl url = QUrl::fromLocalFile(path);
    // Context 400 gives the fragment "context-400"; 0 and negative values add none.
    if (context > 0) {
        url.setFragment(QString("context-%1").arg(context));
    }
    return url;
}

bool OpenHelp(const LocaleInfo& locale, int context, const UserPrompts& prompts) {
    QUrl url = HelpUrl(locale, context);
    QString problem;
    if (url.isEmpty()) {
        problem = QString("There is no help file %1 in the program folder or the installation.")
                      .arg(QFileInfo(QString::fromUtf8(locale.HelpFile())).fileName());
    } else if (!QDesktopServices::openUrl(url)) {
        problem = QString("The desktop could not open the help file %1.").arg(url.toLocalFile());
    }
    if (problem.isEmpty()) {
        return true;
    }
    // The callback may be unset; the caller then learns of the failure from the return value
    // alone.
    if (prompts.message) {
        prompts.message("Help", problem, QMessageBox::Warning);
    }
    return false;
}
