// The installer's program group: the Program Manager client.
#pragma once

#include "platform/user/windows.h"

// Registers the window class "DDEClient" of the conversation with Program Manager; nonzero
// on success.
int RegisterDdeClientClass(HINSTANCE instance);

// Asks Program Manager for the group "Pricemill" with the items "Pricemill 1.6" and
// "Read Me" for the converter installed in `installDir`; nonzero when the group was made.
int CreateProgramManagerGroup(HINSTANCE instance, const char* installDir);
