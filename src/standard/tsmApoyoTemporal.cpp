/*
 * Defines the registry sub-key variable only when BaseVariables.h is absent, giving the header's
 * extern declaration its definition.
 */
#include "tsmApoyoTemporal.h"

#if !__has_include("BaseVariables.h")
QString SubLlaveRegistro;
#endif
