#pragma once

// Qt's own texts in the program's language.

class QTranslator;

// Qt's own texts (standard buttons, file, folder, print and input dialogs) in Spanish, from the
// distribution's translations. Returns the translator installed (owned by the application), or
// nullptr when the translations are missing (written to the day log).
QTranslator* InstalarTraduccionesQt();
