// The layer's tests are no program: they have no resources of their own.
#include "platform/user/resources.h"

const win16::ResourceTable ProgramResources{};
