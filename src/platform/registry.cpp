#include "platform/registry.h"

#include <QSettings>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>

namespace {

// How a value is kept in the INI text: integers in the regedit export form, strings as they are, with
// "sz:" put in front of a string that would otherwise read as an integer or as an escaped string.
constexpr std::string_view kIntegerPrefix = "dword:";
constexpr std::string_view kStringPrefix = "sz:";

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string EncodeInteger(int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "dword:%08x", static_cast<uint32_t>(value));
    return buffer;
}

std::string EncodeString(const std::string& value) {
    if (StartsWith(value, kIntegerPrefix) || StartsWith(value, kStringPrefix)) {
        return std::string(kStringPrefix) + value;
    }
    return value;
}

// The integer a stored text holds: "dword:" and one to eight hex digits.
std::optional<int> DecodeInteger(const std::string& stored) {
    if (!StartsWith(stored, kIntegerPrefix)) {
        return std::nullopt;
    }
    const std::string digits = stored.substr(kIntegerPrefix.size());
    if (digits.empty() || digits.size() > 8) {
        return std::nullopt;
    }
    uint32_t value = 0;
    for (const char c : digits) {
        int digit;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return static_cast<int>(value);
}

// The stored text of a value. QSettings reads an unquoted value holding commas as a list; such a value
// can only come from editing the file by hand, and is read back as the text it was.
std::string StoredText(const QVariant& value) {
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    }
    return value.toString().toStdString();
}

std::string KeyToGroup(const std::string& key) {
    std::string group;
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = key.find('\\', start);
        if (end == std::string::npos) {
            end = key.size();
        }
        if (end > start) {
            if (!group.empty()) {
                group += '/';
            }
            group.append(key, start, end - start);
        }
        start = end + 1;
    }
    return group;
}

}  // namespace

Registry::Registry(const std::string& filePath)
    : filePath_(filePath),
      settings_(std::make_unique<QSettings>(QString::fromStdString(filePath), QSettings::IniFormat)) {}

Registry::~Registry() = default;

std::string Registry::DefaultPath(Hive hive, const std::string& programFolder) {
    if (hive == Hive::LocalMachine) {
        std::string path = programFolder;
        if (!path.empty() && path.back() != '/') {
            path += '/';
        }
        return path + "kelvane-machine.ini";
    }
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString() +
           "/kelvane/kelvane-user.ini";
}

bool Registry::OpenKey(const std::string& key, bool canCreate) {
    CloseKey();
    settings_->sync();
    const std::string group = KeyToGroup(key);
    bool exists = group.empty();
    if (!exists) {
        settings_->beginGroup(QString::fromStdString(group));
        exists = !settings_->childKeys().isEmpty() || !settings_->childGroups().isEmpty();
        settings_->endGroup();
    }
    if (!exists && !canCreate) {
        return false;
    }
    group_ = group;
    open_ = true;
    return true;
}

void Registry::CloseKey() {
    group_.clear();
    open_ = false;
}

std::string Registry::ValuePath(const std::string& name) const {
    if (!open_) {
        throw RegistryError("No registry key is open for value '" + name + "'");
    }
    return group_.empty() ? name : group_ + "/" + name;
}

bool Registry::ValueExists(const std::string& name) const {
    return settings_->contains(QString::fromStdString(ValuePath(name)));
}

int Registry::ReadInteger(const std::string& name) const {
    const QString path = QString::fromStdString(ValuePath(name));
    if (!settings_->contains(path)) {
        throw RegistryError("Invalid data type for '" + name + "'");
    }
    const std::optional<int> value = DecodeInteger(StoredText(settings_->value(path)));
    if (!value) {
        throw RegistryError("Invalid data type for '" + name + "'");
    }
    return *value;
}

std::string Registry::ReadString(const std::string& name) const {
    const QString path = QString::fromStdString(ValuePath(name));
    if (!settings_->contains(path)) {
        return {};
    }
    const std::string stored = StoredText(settings_->value(path));
    if (StartsWith(stored, kStringPrefix)) {
        return stored.substr(kStringPrefix.size());
    }
    if (StartsWith(stored, kIntegerPrefix)) {
        throw RegistryError("Invalid data type for '" + name + "'");
    }
    return stored;
}

void Registry::WriteInteger(const std::string& name, int value) {
    Write(name, EncodeInteger(value));
}

void Registry::WriteString(const std::string& name, const std::string& value) {
    Write(name, EncodeString(value));
}

void Registry::Write(const std::string& name, const std::string& stored) {
    const QString path = QString::fromStdString(ValuePath(name));
    const bool existed = settings_->contains(path);
    const QVariant previous = settings_->value(path);
    settings_->setValue(path, QString::fromStdString(stored));
    settings_->sync();
    if (settings_->status() == QSettings::NoError) {
        return;
    }
    // QSettings keeps an unwritten change in memory (shared by every QSettings on this file) and would
    // write it with a later change; take it back so that nothing shows or stores what failed. A fresh
    // QSettings also clears the error, which QSettings otherwise keeps reporting.
    if (existed) {
        settings_->setValue(path, previous);
    } else {
        settings_->remove(path);
    }
    settings_.reset();
    settings_ = std::make_unique<QSettings>(QString::fromStdString(filePath_), QSettings::IniFormat);
    throw RegistryError("Failed to set data for '" + name + "' in " + filePath_);
}
