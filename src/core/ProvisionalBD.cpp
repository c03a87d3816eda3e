/*
 * Runs a database action only once per kind and number, remembering that it ran either in a
 * registry key or in a table row, and rewrites a column of day serials as a real date/time column.
 * EjecutarAccionUnica checks for the mark, runs the callback, then writes the mark with the
 * callback's output. ConvertirCampoFechaDouble moves the data through a temporary "_OLD" column
 * with a fixed order of ALTER and UPDATE statements.
 */
#include "ProvisionalBD.h"

#include "EstructuraBDZelComun.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmRegistro.h"

#include <QSqlRecord>

namespace zelprov {

// The flag is ignored: both calls give the same key.
QString ObtenerLlaveConfVisual(bool) { return QStringLiteral("TEZMO\\ZEL\\CONFVISUAL"); }

int DarMantenimientoADB(const QString&, const QString&, const QString&, const QString&, const QString&)
{
    return 0;
}

// Each action is identified by "tipo_idAccion" (tipo 3, idAccion 7 gives section "3_7"). With
// `registro` the mark is a registry key under the upper-cased table name; otherwise it is a row of
// `tabla` with that Tipo and ID_Accion. When the mark already exists the call returns with
// `resultado` cleared and the callback does not run.
void EjecutarAccionUnica(TZConnection* pc, int tipo, int idAccion, bool registro,
                         const QString& tabla, int, const QString& descripcion,
                         QString& resultado, const TProcAccionUnica& accion)
{
    TZConnection& c = *pc;
    resultado.clear();
    const QString seccion = QStringLiteral("%1_%2").arg(tipo).arg(idAccion);
    if (registro) {
        TRegistro reg(QStringLiteral("TEZMO\\ZEL\\") + tabla.toUpper() + QStringLiteral("\\") + seccion);
        if (reg.ExisteLlave())
            return;
    } else {
        // IF NOT EXISTS lets every call issue this; the table gets its columns on the first call
        // only.
        Ejecutar(c, QStringLiteral("CREATE TABLE IF NOT EXISTS ") + tabla
                           + QStringLiteral(" (ID int(11) NOT NULL auto_increment, PRIMARY KEY (ID), TS TIMESTAMP NULL DEFAULT CURRENT_TIMESTAMP ON UPDATE CURRENT_TIMESTAMP, Borrado TINYINT(1) UNSIGNED DEFAULT 0, Extra BLOB NULL, Tipo INT(11) DEFAULT 1, ID_Accion INT(11) DEFAULT NULL, Descripcion VARCHAR(250) DEFAULT \"\", Resultado VARCHAR(250) DEFAULT \"\") ENGINE=MyISAM"));
        if (!AbrirFilas(c, QStringLiteral("SELECT ID FROM %1 WHERE Tipo = %2 AND ID_Accion = %3").arg(tabla).arg(tipo).arg(idAccion)).isEmpty())
            return;
    }
    QString salida;
    // If the callback throws, no mark is written, so the action runs again on the next call. The
    // caller still sees which action failed through the prefixed `resultado`.
    try {
        accion(pc, resultado, salida);
    } catch (...) {
        resultado = QString::number(idAccion) + QStringLiteral(" -> ") + resultado;
        throw;
    }
    // An empty result falls back to the description. For idAccion 7 and description "Índices",
    // `resultado` becomes "7 -> Índices".
    if (resultado.isEmpty())
        resultado = descripcion;
    resultado = QString::number(idAccion) + QStringLiteral(" -> ") + resultado;
    // The mark stores the callback's output (`salida`), not `resultado`.
    if (registro) {
        TRegistro reg(QStringLiteral("TEZMO\\ZEL\\") + tabla.toUpper() + QStringLiteral("\\") + seccion);
        reg.Escribir(QStringLiteral("DESCRIPCION"), descripcion);
        reg.Escribir(QStringLiteral("RESULTADO"), salida);
    } else {
        Ejecutar(c, QStringLiteral("INSERT INTO %1 (Tipo,ID_Accion,Descripcion, Resultado) VALUES(%2,%3,%4,%5)")
                           .arg(tabla).arg(tipo).arg(idAccion).arg(TextoSQL(descripcion), TextoSQL(salida)));
    }
}

// Interprets the column's DOUBLE as days since 1899-12-30 with the fraction as time of day. For
// example, 45000.5 becomes 12:00:00 on the day 45000 days after that base. Returns without changes
// when the table or column is absent or the column is no longer DOUBLE, so running it again does
// nothing.
void ConvertirCampoFechaDouble(TZConnection* pc, const QString& tabla, const QString& campo,
                               const QString& tipo)
{
    TZConnection& c = *pc;
    if (!ExisteTablaEn(c, c.Database(), tabla))
        return;
    const auto f = AbrirFilas(c, QStringLiteral("SHOW COLUMNS FROM ") + tabla + QStringLiteral(" LIKE ") + TextoSQL(campo));
    // Row 0 of SHOW COLUMNS is the column itself, and its value(1) is its type text.
    if (f.isEmpty() || f[0].value(1).toString().toUpper() != QStringLiteral("DOUBLE"))
        return;
    const QString v = campo + QStringLiteral("_OLD");
    const QString a = QStringLiteral("ALTER TABLE ") + tabla + QStringLiteral("\r\n");
    const QString u = QStringLiteral("UPDATE ") + tabla + QStringLiteral("\r\n");
    Ejecutar(c, a + QStringLiteral("ADD COLUMN ") + v + QStringLiteral(" DOUBLE DEFAULT NULL;"));
    // Zeros are saved as NULL, so an empty serial does not turn into the base day.
    Ejecutar(c, u + QStringLiteral("SET %1 = IF(%2 = 0,NULL,%2);").arg(v, campo));
    Ejecutar(c, a + QStringLiteral("MODIFY COLUMN %1 DOUBLE DEFAULT NULL;").arg(campo));
    // The column is emptied before its type changes, so MODIFY has no doubles to cast into the new
    // type.
    Ejecutar(c, u + QStringLiteral("SET %1 = NULL;").arg(campo));
    Ejecutar(c, a + QStringLiteral("MODIFY COLUMN %1 %2;").arg(campo, tipo));
    // Whole days go through DATE_ADD and the fraction through seconds, truncated. A fraction of
    // 0.25 gives 21600 s, which is 06:00:00.
    Ejecutar(c, u + QStringLiteral("SET %1 = CONVERT(Concat(DATE_ADD('1899-12-30',INTERVAL truncate(%2,0) day), \" \",SEC_TO_TIME(truncate((%2 - truncate(%2,0)) * 24 * 60 * 60,0))), %3);").arg(campo, v, tipo));
    Ejecutar(c, a + QStringLiteral("DROP COLUMN ") + v);
}

} // namespace zelprov
