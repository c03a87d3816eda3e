#pragma once

// Stand-in for the process-wide variable of the registry sub-key until its unit is in the tree.

#include <QString>

#if __has_include("BaseVariables.h")
#include "BaseVariables.h"
#else
// Last component of the registry key: the open broadcaster's Siglas.
extern QString SubLlaveRegistro;
#endif
