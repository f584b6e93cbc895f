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
    if (context > 0) {
        url.setFragment(QString("context-%1").arg(context));
    }
    return url;
}

void OpenHelp(const LocaleInfo& locale, int context) {
    QUrl url = HelpUrl(locale, context);
    if (!url.isEmpty()) {
        QDesktopServices::openUrl(url);
    }
}
