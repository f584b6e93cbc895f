/*
 * Looks up window texts in the language file, tells an optional observer about each lookup and
 * sets Qt's default locale from a language name. The observer is one process-wide function, shared
 * by its setter and the lookup.
 */
#include "ui/ui_text.h"

#include <QLocale>

#include "core/locale_info.h"

namespace {

LookupObserver& Observer() {
    static LookupObserver observer;
    return observer;
}

}  // namespace

QString Translated(LocaleInfo& locale, const char* section, const char* key, const char* defaultText) {
    const char* text = locale.Translate(section, key, defaultText);
    if (Observer()) {
        // The locale hands back the caller's own default pointer when it has no entry.
        Observer()(section, key, text != defaultText);
    }
    return QString::fromUtf8(text);
}

void SetLookupObserver(LookupObserver observer) {
    Observer() = std::move(observer);
}

void UseLanguageForDates(const std::string& language) {
    const QString name = QString::fromStdString(language);
    // Starting past C keeps the name "C" from matching; it ends at the system locale, as an empty
    // name does by skipping the loop.
    for (int code = QLocale::C + 1; !name.isEmpty() && code <= QLocale::LastLanguage; ++code) {
        const auto candidate = static_cast<QLocale::Language>(code);
        if (QLocale::languageToString(candidate).compare(name, Qt::CaseInsensitive) == 0) {
            QLocale::setDefault(QLocale(candidate));
            return;
        }
    }
    QLocale::setDefault(QLocale::system());
}
