// The one mapping between a setting's fields and the controls of the setting details form. It walks the
// field catalogue (settings/setting_fields.h) and finds each field's control by name, so adding a field
// to the catalogue and a control of that name to the form is all it takes; no field is mapped twice.
//
// Values pass by the kind of control: edit, folder and printer boxes hold the text; a check box is "1"
// or "0" (filled as ticked when the text reads yes); a spin box holds the number, clamped to its bounds;
// a radio group holds the entry's position; the pair EmlUseCollectionDir / EmlUseSpecificDir holds 0 or
// 1; the TifSkipPages drop-down stores the untranslated word of the chosen entry.
#pragma once

#include <QString>

#include "settings/setting_fields.h"

class QWidget;

// The object name of the control that edits `field`: the field's own name, except Name (edtName),
// LimitPages (chkLimitPages), EMail (chkEMail), TifCropMode (grpTifCropMode) and the orientations
// ("grp" + the field's name).
QString ControlNameOf(const FieldInfo& field);

// Sets every control from the setting. UseJobs is set before EMail, so that a setting holding both
// opens the way the two rules that exclude each other leave it. Throws std::logic_error when the form
// lacks a field's control.
void FillControls(QWidget& form, SettingsLLEntry& setting);

// Writes all fields of the setting from the controls, in catalogue order.
void WriteControls(QWidget& form, SettingsLLEntry& setting);

// The text a control holds for `field`, as WriteControls would store it.
QString ControlValue(QWidget& form, const FieldInfo& field);
