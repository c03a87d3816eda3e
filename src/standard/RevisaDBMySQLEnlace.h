#pragma once

// What the schema synchroniser and the foundation tables take from the rest of the foundation,
// gathered in one place.

#include <QString>

namespace revisa {

bool ModoDebug();
// A line in the day log (always written).
void EscribirLog(const QString& texto);
QString NombreProducto(); // upper case
QString VersionPrograma();
int CompararVersiones(const QString& a, const QString& b, int partes);
QString TextoSQL(const QString& texto);
// The maintenance password: INI [DB] PASSWORD, default "14abr63".
QString ContrasenaMantenimiento();
// The server port: INI [DB] PORT, default 3306.
int PuertoServidor();
bool AplicacionTerminando();
void TerminarAplicacion();

// This computer: host name, the local IPv4 address toward a host, the MAC of a local address.
QString NombreComputadora();
QString IPLocalHacia(const QString& host);
QString MacDeIP(const QString& ip);
// The registry base key ("TEZMO\ZEL" + "\" + SubLlaveRegistro when set).
QString LlaveRegistro();
// Advances a progress level by one.
void AvanzarProgress(int nivel);

} // namespace revisa
