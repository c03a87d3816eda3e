#pragma once

// Names as the catalogues and the users compare and store them.

#include <QString>

// The name without blanks of any kind at either end: controls, spaces, tabs, line breaks,
// no-break and other Unicode spaces, zero-width spaces and direction marks.
QString RecortarNombre(const QString& texto);
