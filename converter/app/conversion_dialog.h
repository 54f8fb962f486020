// The conversion dialog: the price date, the price file, Browse, Convert and Help.
//
// The main window opens it for CurrentConversionType. The date starts as today and may be
// typed, or stepped a day at a time with "+" (or "=") and "-"; the path starts as the last
// one used for the format. Convert remembers the path, converts and says how it went.
#pragma once

#include "converter/engine/calendar.h"
#include "converter/engine/conversion_type.h"
#include "converter/engine/output_form.h"
#include "platform/user/windows.h"

// The dialog's procedure.
BOOL FILEPMPTMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Keeps `current` in step with the date field: called on each EN_UPDATE of the field.
void OnDateFieldUpdate(HWND dialog, int fieldId, engine::CalendarDate& current);

// Runs the Open dialog for the format; nonzero when a file was chosen, whose full path is
// then in `fileName` (68 bytes) and its name in `fileTitle` (12 bytes). The chosen file's
// folder is remembered for the next Browse.
int BrowseForSourceFile(HWND owner, char* fileName, char* fileTitle, engine::ConversionType type);

// Fills the Open dialog's record once, with `owner` as its owner.
void InitOpenFileRecord(HWND owner);

// The form the window's conversions write, as the Options menu chose it (the settings'
// "form" key; csv when it is absent or names no form).
engine::OutputForm ChosenOutputForm();

// The dialog's current date, while it is open.
extern engine::CalendarDate DialogDate;
