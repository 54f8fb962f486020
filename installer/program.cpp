// The installer's program-wide record.
#include "installer/program.h"

InstallState Install;
