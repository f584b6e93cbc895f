#include "ui/ui_text.h"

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
