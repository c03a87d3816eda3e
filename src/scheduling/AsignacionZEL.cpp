/*
 * Builds the SQL and texts for hour-assignment sets, stored as rows keyed by hour in three tables:
 * weekly, annual and special. TConjuntoAsignacion turns a set into its table name and WHERE
 * condition, and every query here reuses those two pieces. TFlujoAsignacion runs the editor's
 * actions on one connection. Adding a date inserts 24 hour rows, and deleting asks first. Each row
 * edit checks the row still exists, writes it, and then logs an activity line through the context.
 * Copying snapshots the source rows into a temporary table before replacing the target's rows, and
 * the text helpers turn month/day and special dates into list strings and back.
 */
#include "AsignacionZEL.h"

#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "tsmDialogos.h"
#include "tsmFechas.h"

namespace {

// Object name under which every activity line written by this file is recorded.
const QString kObjeto = QStringLiteral("Asignaciones");
// The columns Copiar carries over besides the key columns; each destination supplies its own key
// (Dia, Mes and Dia, or Fecha) as constants.
const QString kColumnas =
    QStringLiteral("Hora, ID_Formula, Parametro1, Parametro2, NombreFormula, Tipo, Prioridad");

// Lowercased long day name, used inside the special-date text, such as the "(lunes)" part.
QString DiaLargo(const QDate& f)
{
    return NombreDelDia(DiaDeLaSemana(f)).toLower();
}

} // namespace

QString TConjuntoAsignacion::Tabla() const
{
    // Especial leaves the switch and falls to the final return, so the special table is the
    // default for any type not handled above.
    switch (Tipo) {
    case TTipoAsignacion::Semanal:
        return QStringLiteral("Asignacion");
    case TTipoAsignacion::Anual:
        return QStringLiteral("AsignacionesAnuales");
    case TTipoAsignacion::Especial:
        break;
    }
    return QStringLiteral("AsignacionesEspeciales");
}

QString TConjuntoAsignacion::Condicion() const
{
    // Traced: Anual with Mes 5 and Dia 18 gives "Mes = 5 AND Dia = 18"; Semanal with Dia 0 gives
    // "Dia = 0"; a special set compares Fecha with FechaSQL of its date.
    switch (Tipo) {
    case TTipoAsignacion::Semanal:
        return QStringLiteral("Dia = ") + QString::number(Dia);
    case TTipoAsignacion::Anual:
        return QStringLiteral("Mes = %1 AND Dia = %2").arg(Mes).arg(Dia);
    case TTipoAsignacion::Especial:
        break;
    }
    return QStringLiteral("Fecha = ") + FechaSQL(Fecha);
}

// For Semanal(2) this yields "SELECT *, ... FROM Asignacion WHERE Dia = 2 ORDER BY Hora", so rows
// come back hour 0 first.
QString TConjuntoAsignacion::SQL() const
{
    // The hour as the grids show it: "05 Hrs.".
    return QStringLiteral("SELECT *, CONCAT(LPAD(Hora, 2, '0'), ' Hrs.') AS HoraTexto FROM ") +
           Tabla() + QStringLiteral(" WHERE ") + Condicion() + QStringLiteral(" ORDER BY Hora");
}

QString TConjuntoAsignacion::Descripcion() const
{
    switch (Tipo) {
    case TTipoAsignacion::Semanal:
        // QStringList::value returns an empty string for an index outside 0..6, so an out-of-range
        // weekday gives " semanal ()" rather than failing.
        return QStringLiteral(" semanal (") + TextosDiaSemana().value(Dia) + u')';
    case TTipoAsignacion::Anual:
        return QStringLiteral(" anual (") + TextoDeMesYDia(Mes, Dia) + u')';
    case TTipoAsignacion::Especial:
        break;
    }
    return QStringLiteral(" especial (") + TextoDeFechaEspecial(Fecha) + u')';
}

QString TextoDeMesYDia(int mes, int dia)
{
    return NombreDelMes(mes) + u' ' + QString::number(dia);
}

// Splits at the first space: the month name comes before it and an integer after it, so "Mayo 18"
// gives the number of "Mayo" and 18. The day's range is not checked. On false, mes and dia keep
// their previous values.
bool MesYDiaDeTexto(const QString& texto, int& mes, int& dia)
{
    const int blanco = int(texto.indexOf(u' '));
    if (blanco < 0)
        return false;
    bool ok = false;
    const int d = texto.mid(blanco + 1).trimmed().toInt(&ok);
    const int m = NumeroDeMes(texto.left(blanco));
    // A day that is not an integer, or a month number below 1, rejects the whole text.
    if (!ok || m < 1)
        return false;
    mes = m;
    dia = d;
    return true;
}

QString TextoDeFechaEspecial(const QDate& fecha)
{
    // Format "yyyy/MM/dd (day)": a date gives its slash-separated digits followed by its
    // lowercased weekday name in parentheses.
    return fecha.toString(QStringLiteral("yyyy/MM/dd")) + QStringLiteral(" (") + DiaLargo(fecha) +
           u')';
}

QDate FechaDeTextoEspecial(const QString& texto)
{
    // By position: any one-character separator.
    if (texto.size() < 10)
        return {};
    // Reads fixed positions 0-3, 5-6 and 8-9. A non-numeric part reads as 0, which makes the QDate
    // invalid.
    return QDate(texto.mid(0, 4).toInt(), texto.mid(5, 2).toInt(), texto.mid(8, 2).toInt());
}

QStringList TextosDiaSemana()
{
    // The index is the weekday number stored in Dia, 0 being Monday.
    return {QStringLiteral("Lunes"),  QStringLiteral("Martes"),  QStringLiteral("Miercoles"),
            QStringLiteral("Jueves"), QStringLiteral("Viernes"), QStringLiteral("Sabado"),
            QStringLiteral("Domingo")};
}

QStringList TextosDiaRepeticion()
{
    // Indexes 0..6 are the weekdays and 7 is the same day. AsignarRepeticion stores the index as
    // Parametro1, so the order must not change.
    return {QStringLiteral("Lunes anterior"),     QStringLiteral("Martes anterior"),
            QStringLiteral("Miércoles anterior"), QStringLiteral("Jueves anterior"),
            QStringLiteral("Viernes anterior"),   QStringLiteral("Sábado anterior"),
            QStringLiteral("Domingo anterior"),   QStringLiteral("Mismo día")};
}

QStringList TextosHoraRepeticion()
{
    // The index equals the hour, and AsignarRepeticion stores it as Parametro2.
    QStringList r;
    for (int h = 0; h < 24; ++h)
        r << QStringLiteral("%1 hrs.").arg(h, 2, 10, QLatin1Char('0'));
    return r;
}

TReloj RelojDeFormula(TZConnection* coneccion, int idFormula)
{
    TReloj r;
    // The LEFT JOIN keeps events without a category, and IFNULL turns a NULL duration into 0
    // seconds. Rows follow e.pos.
    auto q = AbrirQry(coneccion,
                      QStringLiteral("SELECT e.evento, IFNULL(TIME_TO_SEC(e.Duracion),0), "
                                     "c.ColorCategoria FROM Eventos_Formula e LEFT JOIN Categorias "
                                     "c ON c.ID = e.id_categoria WHERE e.id_formula = ") +
                          QString::number(idFormula) + QStringLiteral(" ORDER BY e.pos"));
    for (; !q->Eof(); q->Next()) {
        TSegmentoReloj s;
        s.Caption = q->Value(0).toString();
        s.Segundos = q->Value(1).toInt();
        // A NULL colour means no category row matched, so the segment is drawn in clBlanco.
        s.Color = q->Value(2).isNull() ? clBlanco : quint32(q->Value(2).toLongLong());
        r << s;
    }
    return r;
}

TFlujoCopiarAsignacion::TFlujoCopiarAsignacion(TDialogos& dialogos)
    : TFlujoValor(dialogos, [](const TDestinoElegido& d) {
        // Only annual destinations are validated, through ValidarMesDia on the chosen month and
        // day; other kinds pass with an empty error list.
        return d.destino.Tipo == TTipoAsignacion::Anual ? ValidarMesDia(d.mes, d.dia)
                                                        : QStringList();
    })
{}

// m_dialogos is held by reference, so the dialogs object must outlive this flow.
TFlujoAsignacion::TFlujoAsignacion(TDialogos& dialogos, TZConnection* coneccion,
                                   TContextoTrabajo contexto)
    : m_con(coneccion)
    , m_dialogos(dialogos)
    , m_ctx(std::move(contexto))
{}

void TFlujoAsignacion::Error(const QString& texto)
{
    m_dialogos.Mensaje(texto, TTipoMensaje::Error, mbOK);
}

void TFlujoAsignacion::SinConjuntoParaCopiar(TTipoAsignacion tipo)
{
    Error(tipo == TTipoAsignacion::Anual
              ? QStringLiteral("No se ha seleccionado una asignación anual para copiar.")
              : QStringLiteral("No se ha seleccionado una asignación especial para copiar."));
}

QString TFlujoAsignacion::SQLFormulas()
{
    // Static and needs no connection; the caller runs it for the draggable list.
    return QStringLiteral("SELECT ID, Nombre FROM Formulas ORDER BY Nombre");
}

QList<std::pair<int, int>> TFlujoAsignacion::FechasAnuales()
{
    QList<std::pair<int, int>> r;
    // One entry per month/day pair that has any row, ordered by month and then day.
    auto q = AbrirQry(m_con, QStringLiteral("SELECT DISTINCT Mes, Dia FROM AsignacionesAnuales "
                                            "ORDER BY Mes, Dia"));
    for (; !q->Eof(); q->Next())
        r.append({q->Value(0).toInt(), q->Value(1).toInt()});
    return r;
}

QList<QDate> TFlujoAsignacion::FechasEspeciales()
{
    QList<QDate> r;
    auto q = AbrirQry(
        m_con, QStringLiteral("SELECT DISTINCT Fecha FROM AsignacionesEspeciales ORDER BY Fecha"));
    for (; !q->Eof(); q->Next())
        r.append(q->Value(0).toDate());
    return r;
}

// The order is ask, reject a duplicate, log, then insert. A cancelled or duplicate request inserts
// nothing, although mes and dia keep whatever pedir wrote.
bool TFlujoAsignacion::AgregarAnual(const std::function<bool(int&, int&)>& pedir, int& mes,
                                    int& dia)
{
    if (!pedir(mes, dia))
        return false;
    if (ExisteFilaSQL(m_con, QStringLiteral("SELECT DISTINCT Mes, Dia FROM AsignacionesAnuales "
                                            "WHERE Mes = %1 AND Dia = %2")
                                 .arg(mes)
                                 .arg(dia))) {
        Error(QStringLiteral("Ya existe una asignacion anual para ese mes y dia."));
        return false;
    }
    m_ctx.RegistrarActividad(QStringLiteral("Nueva asignación anual: ") + TextoDeMesYDia(mes, dia),
                             kObjeto, -1);
    QStringList filas;
    for (int h = 0; h < 24; ++h)
        filas << QStringLiteral("(%1,%2,%3)").arg(mes).arg(dia).arg(h);
    EjecutarSQL(m_con, QStringLiteral("INSERT INTO AsignacionesAnuales (Mes, Dia, Hora) VALUES") +
                           filas.join(u','));
    return true;
}

bool TFlujoAsignacion::AgregarEspecial(const std::function<bool(QDate&)>& pedir, QDate& fecha)
{
    // Mirrors AgregarAnual: ask, reject an existing date, log, then insert 24 rows keyed by
    // FechaSQL of the date with hours 0..23.
    if (!pedir(fecha))
        return false;
    if (ExisteFilaSQL(m_con, QStringLiteral("SELECT DISTINCT Fecha FROM AsignacionesEspeciales "
                                            "WHERE Fecha = ") +
                                 FechaSQL(fecha))) {
        Error(QStringLiteral("Ya existe una asignacion especial para esa fecha."));
        return false;
    }
    m_ctx.RegistrarActividad(QStringLiteral("Nueva asignación especial: ") +
                                 fecha.toString(QStringLiteral("yyyy-MM-dd")),
                             kObjeto, -1);
    QStringList filas;
    for (int h = 0; h < 24; ++h)
        filas << QStringLiteral("(%1,%2)").arg(FechaSQL(fecha)).arg(h);
    EjecutarSQL(m_con, QStringLiteral("INSERT INTO AsignacionesEspeciales (Fecha, Hora) VALUES") +
                           filas.join(u','));
    return true;
}

bool TFlujoAsignacion::BorrarAnual(const QString& seleccion)
{
    int mes = 0, dia = 0;
    // seleccion is the list text, such as "Mayo 18", parsed back into month and day. Any answer
    // other than Yes to the question below leaves the rows.
    if (seleccion.isEmpty() || !MesYDiaDeTexto(seleccion, mes, dia)) {
        Error(QStringLiteral("No se ha seleccionado una asignación anual para borrar."));
        return false;
    }
    if (m_dialogos.Mensaje(
            QStringLiteral("¿Está seguro de querer borrar la asignación anual seleccionada?"),
            TTipoMensaje::Advertencia, mbYesNo) != mrYes)
        return false;
    m_ctx.RegistrarActividad(QStringLiteral("Borrar asignación anual: ") + seleccion, kObjeto, -1);
    // Removes all 24 hour rows of that month and day in one statement.
    EjecutarSQL(m_con, QStringLiteral("DELETE FROM AsignacionesAnuales WHERE Mes = %1 AND Dia = %2")
                           .arg(mes)
                           .arg(dia));
    return true;
}

bool TFlujoAsignacion::BorrarEspecial(const QString& seleccion)
{
    // An empty selection fails the length check inside FechaDeTextoEspecial, so it reaches the
    // same error as an unparseable one.
    const QDate fecha = FechaDeTextoEspecial(seleccion);
    if (!fecha.isValid()) {
        Error(QStringLiteral("No se ha seleccionado una asignación especial para borrar."));
        return false;
    }
    if (m_dialogos.Mensaje(
            QStringLiteral("¿Está seguro de querer borrar la asignación especial seleccionada?"),
            TTipoMensaje::Advertencia, mbYesNo) != mrYes)
        return false;
    m_ctx.RegistrarActividad(QStringLiteral("Borrar asignación especial: ") +
                                 fecha.toString(QStringLiteral("yyyy-MM-dd")),
                             kObjeto, -1);
    EjecutarSQL(m_con, QStringLiteral("DELETE FROM AsignacionesEspeciales WHERE fecha = ") +
                           FechaSQL(fecha));
    return true;
}

void TFlujoAsignacion::RegistrarCambio(const TConjuntoAsignacion& c, int id)
{
    // The row is read after the write, so the log line shows the stored values. An ID that no
    // longer exists logs nothing.
    auto q = AbrirQry(m_con, QStringLiteral("SELECT ID_Formula, NombreFormula, Hora FROM ") +
                                 c.Tabla() + QStringLiteral(" WHERE ID = ") + QString::number(id));
    if (q->Eof())
        return;
    const QString texto =
        (q->Value(0).isNull() ? QStringLiteral("Borrar asignación ")
                              : QStringLiteral("Asignar formula ") + q->Value(1).toString() +
                                    QStringLiteral(" a asignación ")) +
        c.Descripcion() + QStringLiteral(" Hora: ") + q->Value(2).toString();
    m_ctx.RegistrarActividad(texto, kObjeto, id);
}

namespace {
// An hour of a set another computer deleted while it was shown (the set deleted with its hours):
// nothing is written to it.
void RevisarHora(TZConnection* con, const TConjuntoAsignacion& c, int id)
{
    RevisarQueExisteFila(con, c.Tabla(), QStringLiteral("ID"), id,
                         MensajeFilaBorrada(QStringLiteral("la hora de la asignación"), true));
}
} // namespace

void TFlujoAsignacion::AsignarFormula(const TConjuntoAsignacion& c, int id, int idFormula,
                                      const QString& nombre)
{
    RevisarHora(m_con, c, id);
    // Tipo 0 marks the row as a plain formula; the name goes through TextoSQL before it enters the
    // statement.
    EjecutarSQL(m_con, QStringLiteral("UPDATE ") + c.Tabla() +
                           QStringLiteral(" SET ID_Formula = %1, NombreFormula = %2, Tipo = 0 "
                                          "WHERE ID = %3")
                               .arg(idFormula)
                               .arg(TextoSQL(nombre))
                               .arg(id));
    RegistrarCambio(c, id);
}

bool TFlujoAsignacion::AsignarRepeticion(const TConjuntoAsignacion& c, int id, int hora,
                                         const QString& textoDia, const QString& textoHora)
{
    // Both cells are matched by exact text, so an empty or unknown cell gives -1 and the error
    // below.
    const int dia = int(TextosDiaRepeticion().indexOf(textoDia));
    const int h = int(TextosHoraRepeticion().indexOf(textoHora));
    if (dia < 0 || h < 0) {
        Error(QStringLiteral("Es necesario especificar los parámetros para ese comando."));
        return false;
    }
    // For "Mismo día" (index 7), the query looks for a row of this set at hour h that already
    // repeats this row's hour on the same day. For example, setting hour 5 to repeat hour 10 is
    // refused when hour 10 already repeats hour 5.
    if (dia == 7) {
        QString sql = QStringLiteral("SELECT ID FROM ") + c.Tabla() +
                      QStringLiteral(" WHERE Tipo = 1 AND Parametro1 = 7 AND Parametro2 = %1 AND "
                                     "Hora = %2")
                          .arg(hora)
                          .arg(h);
        // Annual and special sets add their own date to the filter; weekly adds nothing further.
        if (c.Tipo == TTipoAsignacion::Anual)
            sql += QStringLiteral(" AND Mes = %1 AND Dia = %2").arg(c.Mes).arg(c.Dia);
        else if (c.Tipo == TTipoAsignacion::Especial)
            sql += QStringLiteral(" AND DATE(Fecha) = ") + FechaSQL(c.Fecha);
        if (ExisteFilaSQL(m_con, sql)) {
            Error(QStringLiteral("No se permiten referencias circulares."));
            return false;
        }
    }
    RevisarHora(m_con, c, id);
    // The stored name reads, for example, "Igual que el Lunes anterior a las 05 hrs.".
    const QString nombre =
        QStringLiteral("Igual que el ") + textoDia + QStringLiteral(" a las ") + textoHora + u'.';
    // ID_Formula -1 together with Tipo 1 marks a repeat row. Parametro1 and Parametro2 hold the
    // day and hour indexes from the lists above.
    EjecutarSQL(m_con, QStringLiteral("UPDATE ") + c.Tabla() +
                           QStringLiteral(" SET ID_Formula = -1, NombreFormula = %1, Parametro1 = "
                                          "%2, Parametro2 = %3, Tipo = 1 WHERE ID = %4")
                               .arg(TextoSQL(nombre))
                               .arg(dia)
                               .arg(h)
                               .arg(id));
    RegistrarCambio(c, id);
    return true;
}

void TFlujoAsignacion::Limpiar(const TConjuntoAsignacion& c, int id)
{
    RevisarHora(m_con, c, id);
    // Every formula and repeat column goes to NULL, which is what makes RegistrarCambio log
    // "Borrar asignación".
    EjecutarSQL(m_con, QStringLiteral("UPDATE ") + c.Tabla() +
                           QStringLiteral(" SET ID_Formula = NULL, NombreFormula = NULL, "
                                          "Parametro1 = NULL, Parametro2 = NULL, Tipo = NULL "
                                          "WHERE ID = ") +
                           QString::number(id));
    RegistrarCambio(c, id);
}

void TFlujoAsignacion::CambiarPrioridad(const TConjuntoAsignacion& c, int id, int prioridad)
{
    RevisarHora(m_con, c, id);
    // Only the priority changes; the formula and repeat columns are left as they are.
    EjecutarSQL(m_con,
                QStringLiteral("UPDATE ") + c.Tabla() +
                    QStringLiteral(" SET Prioridad = %1 WHERE ID = %2").arg(prioridad).arg(id));
    RegistrarCambio(c, id);
}

void TFlujoAsignacion::AsignarATodoElDia(const TConjuntoAsignacion& c, int idFormula,
                                         const QString& nombre)
{
    QList<int> ids;
    {
        // The IDs are collected and the query's scope closed before any update, so no cursor stays
        // open while each AsignarFormula runs its own queries.
        auto q = AbrirQry(m_con, QStringLiteral("SELECT ID FROM ") + c.Tabla() +
                                     QStringLiteral(" WHERE ") + c.Condicion() +
                                     QStringLiteral(" ORDER BY Hora"));
        for (; !q->Eof(); q->Next())
            ids << q->Value(0).toInt();
    }
    for (int id : ids) {
        // Each hour goes through AsignarFormula, so it gets the existence check and its own
        // activity line. The context is attended between rows.
        AsignarFormula(c, id, idFormula, nombre);
        m_ctx.Atender();
    }
}

QDate TFlujoAsignacion::SiguienteFechaLibre(const QDate& fecha)
{
    // Loads all special dates once and starts at the day after fecha. With specials on May 19 and
    // 20, a start of May 18 returns May 21.
    const QList<QDate> ocupadas = FechasEspeciales();
    QDate d = fecha.addDays(1);
    while (ocupadas.contains(d))
        d = d.addDays(1);
    return d;
}

bool TFlujoAsignacion::Copiar(const TConjuntoAsignacion& origen, const TDestinoCopia& destino)
{
    const QString fuente = QStringLiteral(" FROM ") + origen.Tabla() + QStringLiteral(" WHERE ") +
                           origen.Condicion() + QStringLiteral(" ORDER BY Hora");
    const QString& otras = kColumnas;
    // The source's rows are read first and the target's old rows deleted only once the new ones
    // are in: a copy onto itself, or an insert that fails, never leaves a set without its hours.
    const auto copiar = [&](const TConjuntoAsignacion& d, const QString& columnasClave,
                            const QString& valoresClave) {
        // The temporary table has a fixed name, so any one left by an earlier copy is dropped
        // first.
        const QString temporal = QStringLiteral("tmp_CopiaAsignacion");
        EjecutarSQL(m_con, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + temporal);
        // Snapshots only the kColumnas values of the source's hours, in hour order, before the
        // target is touched.
        EjecutarSQL(m_con, QStringLiteral("CREATE TEMPORARY TABLE ") + temporal +
                               QStringLiteral(" ENGINE=MyISAM SELECT ") + otras + fuente);
        const TEstadoDeSesion copia(m_con, QStringLiteral("tabla:") + temporal,
                                    QStringLiteral("la copia temporal de la asignación que se "
                                                   "estaba copiando"));
        ReemplazarFilasSQL(m_con, d.Tabla(), d.Condicion(),
                           QStringLiteral("INSERT INTO ") + d.Tabla() + QStringLiteral(" (") +
                               columnasClave + QStringLiteral(", ") + otras +
                               QStringLiteral(") SELECT ") + valoresClave + QStringLiteral(", ") +
                               otras + QStringLiteral(" FROM ") + temporal +
                               QStringLiteral(" ORDER BY Hora"));
        EjecutarSQL(m_con, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + temporal);
    };
    switch (destino.Tipo) {
    case TTipoAsignacion::Semanal:
        // Weekdays 0..6 are tried in order, and only those in Dias are copied. The target may be
        // the source's own weekday, since each copy snapshots first.
        for (int i = 0; i < 7; ++i)
            if (destino.Dias.contains(i))
                copiar(TConjuntoAsignacion::Semanal(i), QStringLiteral("Dia"),
                       QString::number(i) + QStringLiteral(" AS Dia"));
        return true;
    case TTipoAsignacion::Anual: {
        int mi = 0, d = 0;
        // The month comes back zero-based, hence mi + 1 wherever it is compared or written.
        MesYDiaDeDiaDelAnio(destino.DiaDelAnio, mi, d);
        if (origen.Tipo == TTipoAsignacion::Anual && origen.Mes == mi + 1 && origen.Dia == d) {
            Error(QStringLiteral("No se puede seleccionar la misma asignación para ser copiada."));
            return false;
        }
        copiar(TConjuntoAsignacion::Anual(mi + 1, d), QStringLiteral("Mes, Dia"),
               QStringLiteral("%1 AS Mes, %2 AS Dia").arg(mi + 1).arg(d));
        return true;
    }
    case TTipoAsignacion::Especial:
        break;
    }
    const bool esEspecial = origen.Tipo == TTipoAsignacion::Especial;
    // Copying a special set onto a range that is only its own date is refused. A wider range just
    // skips that date in the loop.
    if (esEspecial && destino.Inicio == origen.Fecha && destino.Fin == origen.Fecha) {
        Error(QStringLiteral("No se puede seleccionar la misma asignación para ser copiada."));
        return false;
    }
    // The range is inclusive. An invalid Inicio, or one after Fin, copies nothing and still
    // returns true.
    for (QDate f = destino.Inicio; f.isValid() && f <= destino.Fin; f = f.addDays(1)) {
        if (esEspecial && f == origen.Fecha)
            continue;
        copiar(TConjuntoAsignacion::Especial(f), QStringLiteral("Fecha"),
               FechaSQL(f) + QStringLiteral(" AS fecha"));
    }
    return true;
}
