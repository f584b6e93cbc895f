/*
 * Moves values between a setting and its form with two mirrored functions: Fill sets a control
 * from text and ControlValue reads it back. Both find the control through ControlOf and choose a
 * rule by trying the control classes in turn, so a new class of control needs a branch in each.
 * FillControls and WriteControls run them over the whole field catalogue. A missing control or a
 * class without a rule ends in std::logic_error.
 */
#include "ui/field_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "core/dyn_string.h"
#include "ui/folder_edit.h"
#include "ui/radio_group.h"

namespace {

bool EndsWith(const char* text, const char* tail) {
    size_t length = std::strlen(text);
    size_t tailLength = std::strlen(tail);
    // The length test comes first; with a tail longer than the text the pointer would otherwise
    // move before its start.
    return length >= tailLength && std::strcmp(text + length - tailLength, tail) == 0;
}

QWidget& ControlOf(QWidget& form, const FieldInfo& field) {
    QString name = ControlNameOf(field);
    auto* control = form.findChild<QWidget*>(name);
    if (control == nullptr) {
        throw std::logic_error("the settings form has no control " + name.toStdString());
    }
    return *control;
}

void Fill(QWidget& form, const FieldInfo& field, const char* text) {
    QWidget& control = ControlOf(form, field);
    const QString value = QString::fromUtf8(text);
    DynString number(text);
    if (field.id == SettingsLLEntry::EmlUseSpecificDir) {
        // Any value but 0 and 1 leaves the form's own choice.
        long choice = number.ToInt();
        // The text itself is compared, so a value such as "01" or an empty one ticks neither
        // button.
        if (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0) {
            auto* own =
                form.findChild<QRadioButton*>(choice == 1 ? "EmlUseSpecificDir" : "EmlUseCollectionDir");
            own->setChecked(true);
        }
    } else if (auto* group = qobject_cast<RadioGroup*>(&control)) {
        group->SetItemIndex(static_cast<int>(number.ToInt()));
    } else if (auto* check = qobject_cast<QCheckBox*>(&control)) {
        check->setChecked(number.IsTrue());
    } else if (auto* spin = qobject_cast<QSpinBox*>(&control)) {
        long n = number.ToInt();
        // A long can be wider than an int, and a plain cast could turn 4294967297 into 1. After
        // this clamp the spin box applies its own bounds.
        spin->setValue(n < INT_MIN ? INT_MIN : n > INT_MAX ? INT_MAX : static_cast<int>(n));
    } else if (auto* box = qobject_cast<QComboBox*>(&control)) {
        // A Word field is looked up by the word stored as the entry's data, not by the text shown.
        // Other kinds, and words that no entry has, go by the text.
        int entry = field.kind == FieldKind::Word ? box->findData(value) : -1;
        if (entry >= 0) {
            box->setCurrentIndex(entry);
        } else {
            box->setCurrentText(value);
        }
    } else if (auto* folder = qobject_cast<FolderEdit*>(&control)) {
        folder->setText(value);
    } else if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        edit->setText(value);
    } else {
        throw std::logic_error("no rule for the control of " + std::string(field.name));
    }
}

}  // namespace

QString ControlNameOf(const FieldInfo& field) {
    switch (field.id) {
        case SettingsLLEntry::Name:
            return "edtName";
        case SettingsLLEntry::LimitPages:
            return "chkLimitPages";
        case SettingsLLEntry::EMail:
            return "chkEMail";
        case SettingsLLEntry::TifCropMode:
            return "grpTifCropMode";
        default:
            break;
    }
    if (EndsWith(field.name, "Orientation")) {
        return QString("grp") + field.name;
    }
    return field.name;
}

void FillControls(QWidget& form, SettingsLLEntry& setting) {
    // The loop skips UseJobs by comparing addresses. That works only while FindSettingField
    // returns a pointer to the same catalogue element that AllSettingFields walks.
    const FieldInfo* useJobs = FindSettingField(SettingsLLEntry::UseJobs);
    Fill(form, *useJobs, setting.GetField(useJobs->id));
    for (const FieldInfo& field : AllSettingFields()) {
        if (&field != useJobs) {
            Fill(form, field, setting.GetField(field.id));
        }
    }
}

QString ControlValue(QWidget& form, const FieldInfo& field) {
    QWidget& control = ControlOf(form, field);
    if (field.id == SettingsLLEntry::EmlUseSpecificDir) {
        // Only this button of the pair is read: when EmlUseCollectionDir is the ticked one, this
        // one is off and the value is "0".
        return qobject_cast<QRadioButton*>(&control)->isChecked() ? "1" : "0";
    }
    if (auto* group = qobject_cast<RadioGroup*>(&control)) {
        return QString::number(group->ItemIndex());
    }
    if (auto* check = qobject_cast<QCheckBox*>(&control)) {
        return check->isChecked() ? "1" : "0";
    }
    if (auto* spin = qobject_cast<QSpinBox*>(&control)) {
        return QString::number(spin->value());
    }
    if (auto* box = qobject_cast<QComboBox*>(&control)) {
        QString text = box->currentText();
        if (field.kind == FieldKind::Word) {
            // The chosen entry's word whatever language it shows in; typed text stays as typed.
            int entry = box->findText(text, Qt::MatchExactly);
            // Text typed by hand that equals an entry's caption is stored as that entry's word
            // too.
            if (entry >= 0) {
                return box->itemData(entry).toString();
            }
        }
        return text;
    }
    if (auto* folder = qobject_cast<FolderEdit*>(&control)) {
        return folder->text();
    }
    if (auto* edit = qobject_cast<QLineEdit*>(&control)) {
        return edit->text();
    }
    throw std::logic_error("no rule for the control of " + std::string(field.name));
}

void WriteControls(QWidget& form, SettingsLLEntry& setting) {
    for (const FieldInfo& field : AllSettingFields()) {
        // The UTF-8 bytes are a temporary that lives until the end of this statement, so the
        // pointer is valid during SetField but not after it.
        setting.SetField(field.id, ControlValue(form, field).toUtf8().constData());
    }
}
