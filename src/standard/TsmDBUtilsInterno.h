#pragma once

// Private to the TsmDBUtils implementation files: links to the log, the SQL failure file and
// the progress window.

#include <QString>

class Exception;

namespace zel::db {

// A line in the day log (always, or only in debug mode).
void Log(const QString& linea, bool soloDebug = false);
bool ModoDebug();
// Writes the SQL failure file. A failure to write it is logged and never replaces the database
// error that the caller is about to raise.
void GuardarArchivoErrorSQL(const Exception& e, const QString& sql);
// "Silent except: <rutina> -> <clase>: <mensaje>" for failures that are swallowed.
void LogSilencioso(const QString& rutina, const std::exception& e);

// A progress level for the length of a scope. Progress is optional: the progress window calls
// are linked here.
class TNivelProgreso
{
public:
    TNivelProgreso(bool mostrar, int maximo, const QString& texto);
    ~TNivelProgreso();
    void Avanzar(int paso);
    TNivelProgreso(const TNivelProgreso&) = delete;
    TNivelProgreso& operator=(const TNivelProgreso&) = delete;

private:
    bool m_activo = false;
};

// Upper case name in a comma-separated list of names (blanks around items ignored).
bool EstaEnListaDeNombres(const QString& nombre, const QString& lista);

} // namespace zel::db
