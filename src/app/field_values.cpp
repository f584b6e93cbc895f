/*
 * Interprets what a user typed for a settings field: a misspelt name by finding the nearest known
 * one, a value by turning yes/no words into 1 or 0 and by putting a refusal into words.
 * ClosestFieldName passes the names of the setting fields to ClosestName, which ranks them with
 * Distance. NormalisedValue has to run before ValueProblem, which hands the value to
 * CheckFieldValue as it stands.
 */
#include "app/field_values.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

namespace {

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Edits (insert, delete, replace, swap of two neighbours) between the two words, letter case ignored.
size_t Distance(std::string_view a, std::string_view b) {
    // d[i][j] holds the edits between the first i letters of a and the first j of b; row 0 and
    // column 0 are the cost against an empty word.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = Lower(a[i - 1]) == Lower(b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap costs one edit instead of two replacements: for Paht against Path d[2][2] is
            // 0, so d[4][4] becomes 1, not 2.
            if (i > 1 && j > 1 && Lower(a[i - 1]) == Lower(b[j - 2]) && Lower(a[i - 2]) == Lower(b[j - 1])) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

bool IsOneOf(std::string_view value, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* word) {
        // The lengths must agree first: a string_view need not end in a zero byte, and a mere
        // beginning such as "y" must not pass for "yes".
        return value.size() == std::strlen(word) && ::strncasecmp(value.data(), word, value.size()) == 0;
    });
}

}  // namespace

std::string ClosestName(std::string_view word, std::span<const std::string_view> names) {
    // A third of the word may be wrong, at least one letter and at most three.
    size_t allowed = std::clamp<size_t>(word.size() / 3, 1, 3);
    std::string best;
    // Starting one above the limit lets the strict comparison below accept up to `allowed` edits,
    // two for a word of six letters. On a tie the earlier name stays.
    size_t bestDistance = allowed + 1;
    for (std::string_view name : names) {
        size_t distance = Distance(word, name);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = name;
        }
    }
    return best;
}

std::string ClosestFieldName(std::string_view word) {
    std::vector<std::string_view> names;
    for (const FieldInfo& field : AllSettingFields()) {
        names.push_back(field.name);
    }
    return ClosestName(word, names);
}

std::string NormalisedValue(const FieldInfo& field, std::string_view value) {
    if (field.kind == FieldKind::Boolean) {
        if (IsOneOf(value, {"1", "yes", "true", "on"})) {
            return "1";
        }
        if (IsOneOf(value, {"0", "no", "false", "off"})) {
            return "0";
        }
    }
    return std::string(value);
}

std::string ValueProblem(const FieldInfo& field, std::string_view value) {
    std::string_view problem = CheckFieldValue(field, value);
    if (problem.empty()) {
        return {};
    }
    if (field.kind == FieldKind::Boolean && value.find('\x01') == std::string_view::npos) {
        return "expected yes or no (also true/false, 1/0)";
    }
    // Only the minimum is tested for kNoBound, so a field with a minimum must have a real maximum
    // too.
    bool ranged = (field.kind == FieldKind::Integer || field.kind == FieldKind::Index) &&
                  field.minimum != FieldInfo::kNoBound;
    if (ranged && value.find('\x01') == std::string_view::npos) {
        return std::string(problem) + " (" + std::to_string(field.minimum) + " to " +
               std::to_string(field.maximum) + ")";
    }
    return std::string(problem);
}
