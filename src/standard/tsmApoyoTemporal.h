#pragma once

// Small private stand-ins for routines of units that are not in this tree yet (strings, day log,
// debug mode, process-wide variables). Each is replaced by the real routine when its unit lands.

#include <QString>
#include <QStringList>

namespace zel::apoyo {

// Day log line (always written).
void EscribirBitacora(const QString& texto);
// Debug mode of the program.
bool ModoDebug();
// Appends a message to a list of messages kept as text, one per line.
void AgregarMensaje(QString& mensajes, const QString& mensaje);
// Cuts a text at a separator, trimming the pieces.
QStringList SepararTexto(const QString& texto, const QString& separador);
// True when the value is one of the separated items (without regard to case).
bool EstaEnLista(const QString& valor, const QString& lista, const QString& separador);
// Last component of the registry key (the open broadcaster's Siglas).
extern QString SubLlaveRegistro;

} // namespace zel::apoyo
