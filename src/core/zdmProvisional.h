#pragma once
// Provisional stand-ins for foundation routines that are not in the tree yet. Everything here
// lives in namespace zdmp and is removed as the real units arrive.

#include <QDate>
#include <QString>

namespace zdmp {

QString ObtenerLlaveRegistro(bool conVersionMayor);
QString CalcularMD5(const QString& texto);
QString ObtenerIP();
QString NombreCortoDelDia(int dia); // 0 = Monday
int DiaDeLaSemana(const QDate& fecha);

// Table maintenance and the broadcaster's structure check.
int DarMantenimientoADB(const QString& host, const QString& bd);
void RevisarEstructuraBDZel(const QString& host, const QString& bd);

} // namespace zdmp
