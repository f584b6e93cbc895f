/*
 * Stores and reads the window's values under one registry key of the user hive. Each call opens
 * the hive afresh, so nothing is cached between a write and the next read. Reads answer any
 * exception with a default, while writes share one helper that reports a failure on stderr.
 */
#include "ui/window_state.h"

#include <cstdio>

#include "platform/registry.h"

namespace {

constexpr const char* kColumnValue = "pzlCurrent_SortedColumn";
constexpr const char* kDirectionValue = "pzlCurrent_SortedDirection";
constexpr const char* kPlacementValue = "Placement";

// Losing the window state is no reason to stop the server; say so and go on.
template <typename Write>
void WriteUserValues(const std::string& hive, const std::string& key, Write write) {
    try {
        Registry registry(hive);
        // A key that does not open is passed over without a message; only an exception is
        // reported.
        if (registry.OpenKey(key, true)) {
            write(registry);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvane: window state not saved: %s\n", e.what());
    }
}

}  // namespace

WindowState::Sort WindowState::ReadSort() const {
    Sort sort;
    try {
        Registry registry(userHive_);
        if (!registry.OpenKey(key_, false)) {
            return sort;
        }
        std::string column = registry.ReadString(kColumnValue);
        size_t used = 0;
        int number = std::stoi(column, &used);
        // stoi stops at the first character it cannot use: "3x" gives 3 with used 1 against a size
        // of 2, and is refused. Text without a leading number throws and ends in the catch.
        if (used != column.size() || number < 0 || number >= QueueRow::kColumnCount) {
            return sort;
        }
        sort.column = number;
        sort.order =
            registry.ReadString(kDirectionValue) == "sdAscending" ? Qt::AscendingOrder : Qt::DescendingOrder;
    } catch (...) {
        // A fresh Sort, because the column may already be set when reading the direction throws.
        return Sort{};
    }
    return sort;
}

void WindowState::WriteSort(const Sort& sort) {
    WriteUserValues(userHive_, key_, [&sort](Registry& registry) {
        registry.WriteString(kColumnValue, std::to_string(sort.column));
        registry.WriteString(kDirectionValue,
                             sort.order == Qt::AscendingOrder ? "sdAscending" : "sdDescending");
    });
}

bool WindowState::ReadCheckBox(const std::string& name) const {
    try {
        Registry registry(userHive_);
        // The existence test comes first, so an absent name gives false before any number is read.
        return registry.OpenKey(key_, false) && registry.ValueExists(name) && registry.ReadInteger(name) != 0;
    } catch (...) {
        return false;
    }
}

void WindowState::WriteCheckBox(const std::string& name, bool checked) {
    WriteUserValues(userHive_, key_,
                    [&](Registry& registry) { registry.WriteInteger(name, checked ? 1 : 0); });
}

QByteArray WindowState::ReadPlacement() const {
    try {
        Registry registry(userHive_);
        if (!registry.OpenKey(key_, false)) {
            return {};
        }
        return QByteArray::fromBase64(QByteArray::fromStdString(registry.ReadString(kPlacementValue)));
    } catch (...) {
        return {};
    }
}

void WindowState::WritePlacement(const QByteArray& placement) {
    WriteUserValues(userHive_, key_, [&placement](Registry& registry) {
        // Geometry is binary and the value is text, hence Base64; ReadPlacement decodes it again.
        registry.WriteString(kPlacementValue, placement.toBase64().toStdString());
    });
}
