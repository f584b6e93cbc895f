#include "engines/html/web_engine_flags.h"

#include <unistd.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <fstream>
#include <sstream>

namespace {

// The first number in a /proc/sys file; `absent` when the file does not exist.
long SysValue(const char* path, long absent) {
    std::ifstream file(path);
    long value = absent;
    if (file) {
        file >> value;
    }
    return value;
}

bool HasFlag(const std::string& flags, const std::string& flag) {
    std::istringstream words(flags);
    std::string word;
    while (words >> word) {
        if (word == flag || word.rfind(flag + "=", 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

SandboxFacts ReadSandboxFacts() {
    SandboxFacts facts;
    facts.root = ::geteuid() == 0;
    // Debian's switch; other kernels only limit the count.
    facts.userNamespaces = SysValue("/proc/sys/kernel/unprivileged_userns_clone", 1) != 0 &&
                           SysValue("/proc/sys/user/max_user_namespaces", 1) > 0;
    facts.sandboxSwitchedOff = !qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX");
    return facts;
}

std::string ChromiumFlags(const std::string& existing, const SandboxFacts& facts) {
    std::string flags = existing;
    auto add = [&flags](const std::string& flag) {
        if (!HasFlag(flags, flag)) {
            flags += (flags.empty() ? "" : " ") + flag;
        }
    };
    add("--disable-background-networking");
    add("--disable-component-update");
    add("--disable-sync");
    add("--disable-breakpad");
    add("--disable-domain-reliability");
    if (facts.root || !facts.userNamespaces || facts.sandboxSwitchedOff) {
        add("--no-sandbox");
    }
    return flags;
}

void ApplyChromiumFlags() {
    const std::string existing = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS").toStdString();
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS",
            QByteArray::fromStdString(ChromiumFlags(existing, ReadSandboxFacts())));
    // The engine's start-up report (graphics back end, its whole command line) is a developer's aid; in a
    // service it would be twenty lines of the journal at the first HTML job. QT_LOGGING_RULES still wins.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}
