#pragma once
// TEMPORARY private stand-ins for foundation routines not yet on main; removed when they land.

#include <QString>

#include <functional>

class TZConnection;

// Private names, so that nothing clashes with the foundation's when it lands.
namespace zelprov {

using TProcAccionUnica = std::function<void(TZConnection*, QString&, QString&)>;
void EjecutarAccionUnica(TZConnection* c, int tipo, int idAccion, bool registro,
                         const QString& tabla, int nivel, const QString& descripcion,
                         QString& resultado, const TProcAccionUnica& accion);
void ConvertirCampoFechaDouble(TZConnection* c, const QString& tabla, const QString& campo,
                               const QString& tipo);
int DarMantenimientoADB(const QString& host, const QString& bd, const QString& usuario,
                        const QString& tablas, const QString& password);
QString ObtenerLlaveConfVisual(bool conVersionMayor = false);

} // namespace zelprov
