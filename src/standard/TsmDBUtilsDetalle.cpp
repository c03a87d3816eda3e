// Window datasets and copying rows between queries and in-memory datasets.

#include "TsmDBUtils.h"

#include "TsmDBUtilsInterno.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace {
// A progress level of the program's context while a scope lasts, only when progress is shown.
TContextoTrabajo ContextoDeProgreso(bool mostrar)
{
    // The context starts as a default TContextoTrabajo; clearing its progress pointer when nothing
    // is to be shown leaves the level without a display.
    TContextoTrabajo contexto;
    if (!mostrar)
        contexto.progreso = nullptr;
    return contexto;
}

// m_contexto is declared before m_nivel, so it is built first and the level receives a constructed
// context. Destruction runs in reverse, so the level ends before its context.
class TProgresoOpcional
{
public:
    TProgresoOpcional(bool mostrar, int maximo, const QString& texto)
        : m_contexto(ContextoDeProgreso(mostrar))
        , m_nivel(m_contexto, maximo, texto, {}, false)
    {}
    void Avanzar(int paso) { m_nivel.Avanzar(paso); }

private:
    const TContextoTrabajo m_contexto;
    const TNivelTrabajo m_nivel;
};
} // namespace

void AssignConnections(TZConnection* coneccion, const QList<TDataSet*>& datasets,
                       const QString& nombreVentana)
{
    // Logs the failing step, the window, the dataset name and the exception's class and message
    // without rethrowing, so one failing dataset does not stop the rest.
    auto registrar = [&](const char* que, TDataSet* ds, const std::exception& e) {
        WriteLog(QStringLiteral("TFrmBtnPanelBase.AssignConnections: %1 %2:%3\r\n    %4\r\n    %5")
                     .arg(QLatin1String(que), nombreVentana, ds->Name(), ClaseDeExcepcion(e),
                          MensajeDeExcepcion(e)),
                 -1, true, true);
    };
    // The first pass moves every query tagged to take the connection over to it, closing each one
    // first, so all of them share the connection before the second pass opens anything.
    for (TDataSet* ds : datasets) {
        auto* q = qobject_cast<TTSMZQuery*>(ds);
        const bool toma = q && (q->Tag == TEnlaceConeccion::TomarYAbrir ||
                                q->Tag == TEnlaceConeccion::TomarSinAbrir);
        // Queries already on this connection are left open and untouched.
        if (!toma || q->Connection() == coneccion)
            continue;
        try {
            q->Close();
            q->SetConnection(coneccion);
        } catch (const std::exception& e) {
            registrar("No se puedo asignar la coneccion al query", ds, e);
        }
    }
    for (TDataSet* ds : datasets) {
        // The second pass opens datasets tagged to open that are still closed; queries whose
        // connection is missing or not connected are skipped without logging.
        const bool abre =
            ds->Tag == TEnlaceConeccion::TomarYAbrir || ds->Tag == TEnlaceConeccion::AbrirSinTomar;
        if (!abre || ds->Active())
            continue;
        if (auto* q = qobject_cast<TTSMZQuery*>(ds))
            if (!q->Connection() || !q->Connection()->Connected())
                continue;
        try {
            ds->Open();
        } catch (const std::exception& e) {
            registrar("No se puedo abrir el dataset", ds, e);
        }
    }
}

namespace {
bool EsTextual(TFieldType t)
{
    return t == TFieldType::ftString || t == TFieldType::ftMemo;
}

// A time value for a TIME field: durations stay whole; a date-time gives its time of day.
QVariant ValorDeTiempo(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
        // Nulls and strings pass unchanged. Other values are read as whole seconds, and date-times
        // and times keep only the seconds of their time of day, with milliseconds dropped.
        return v;
    case QMetaType::QDateTime:
        return TiempoSQLDeSegundos(v.toDateTime().time().msecsSinceStartOfDay() / 1000);
    case QMetaType::QTime:
        return TiempoSQLDeSegundos(v.toTime().msecsSinceStartOfDay() / 1000);
    default:
        return TiempoSQLDeSegundos(v.toLongLong());
    }
}

QVariant SoloFecha(const QVariant& v)
{
    // A date-time becomes just its date, so DATE columns receive no time part; every other value
    // passes unchanged.
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v;
}

// Disabled controls (and optionally the filter) restored on every exit.
class TControlesDeshabilitados
{
public:
    // The filter flag is recorded before anything changes. On every exit, including an exception
    // unwinding, the destructor cancels any unposted edit, returns to the first row and restores
    // the filter.
    explicit TControlesDeshabilitados(TDataSet& ds)
        : m_ds(ds)
        , m_filtrado(ds.Filtered())
    {
        m_ds.DisableControls();
    }
    void QuitarFiltro() { m_ds.SetFiltered(false); }
    ~TControlesDeshabilitados()
    {
        // Errors here are logged rather than thrown, since a destructor throwing while an
        // exception unwinds would terminate the program. EnableControls sits outside the try so
        // that the disable count always stays balanced.
        try {
            if (m_ds.Active()) {
                m_ds.Cancel();
                m_ds.First();
            }
            m_ds.SetFiltered(m_filtrado);
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("TsmDBUtils.EnableControls"), e);
        }
        m_ds.EnableControls();
    }

private:
    TDataSet& m_ds;
    bool m_filtrado;
};
} // namespace

void CopiarRegistro(TDataSet& origen, TDataSet& destino, const QString& excluido)
{
    // destino must already be in edit or insert state, because SetValue throws otherwise. Source
    // columns that have no counterpart in destino are skipped, and the excluded name is compared
    // ignoring case.
    for (int i = 0; i < origen.FieldCount(); ++i) {
        const TField fuente = origen.Fields(i);
        if (!excluido.isEmpty() && fuente.FieldName().compare(excluido, Qt::CaseInsensitive) == 0)
            continue;
        const TField meta = destino.FindField(fuente.FieldName());
        if (!meta.Existe())
            continue;
        const TFieldType tipo = meta.DataType();
        if (tipo == TFieldType::ftTime && !meta.IsNull())
            meta.SetValue(ValorDeTiempo(fuente.AsVariant()));
        else if (EsTextual(tipo) && !fuente.IsNull())
            meta.SetValue(fuente.AsString());
        else
            meta.SetValue(fuente.AsVariant());
    }
}

void LimpiarCampos(TDataSet& ds)
{
    // LimpiarDefiniciones closes the dataset, dropping its rows along with the definitions.
    ds.LimpiarDefiniciones();
}

TField AgregarCampo(TDataSet& ds, const QString& nombre, TFieldType tipo, TFieldKind clase)
{
    TDefinicionCampo d;
    d.Name = nombre;
    d.DataType = tipo;
    // Text types get size 255 and others 0. AgregarDefinicion throws if the dataset is open;
    // otherwise the field just added is the last one.
    d.Size = EsTextual(tipo) ? 255 : 0;
    d.Kind = clase;
    ds.AgregarDefinicion(d);
    return ds.Fields(ds.FieldCount() - 1);
}

void AgregarCampoComo(const TDefinicionCampo& campo, TDataSet& ds, TFieldType tipo)
{
    // Only fkData definitions are copied. ftUnknown means the source's type is kept, and the kind
    // is left at the definition's default.
    if (campo.Kind != TFieldKind::fkData)
        return;
    TDefinicionCampo d;
    d.Name = campo.Name;
    d.DataType = tipo == TFieldType::ftUnknown ? campo.DataType : tipo;
    d.Size = campo.Size;
    ds.AgregarDefinicion(d);
}

void CrearCamposFaltantes(TDataSet& qry, TDataSet& destino, const QString& excluidos,
                          bool limpiarAntes)
{
    // Closing is required before definitions can be added, and it drops any rows destino held. The
    // dataset is reopened at the end even when nothing was added.
    destino.Close();
    if (limpiarAntes)
        LimpiarCampos(destino);
    for (const TDefinicionCampo& d : qry.FieldDefs())
        if (destino.FieldIndex(d.Name) < 0 &&
            !EstaEnLista(d.Name.toUpper(), QStringLiteral(","), excluidos))
            AgregarCampoComo(d, destino);
    destino.Open();
}

void CopiarQryADataset(TDataSet& destino, TZConnection* coneccion, const QString& sql,
                       int pasoProgreso, const QString& textoProgreso, bool mostrarProgreso,
                       bool limpiarAntes, bool crearFaltantes)
{
    // The guard is created first, so it is destroyed last: after the progress level and the query,
    // controls are re-enabled with destino on its first row and its filter restored.
    TControlesDeshabilitados controles(destino);
    auto q = AbrirQry(coneccion, sql);
    // The maximum is the query's RecordCount, taken before any row is copied.
    TProgresoOpcional progreso(mostrarProgreso, q->RecordCount(), textoProgreso);
    if (crearFaltantes)
        CrearCamposFaltantes(*q, destino, QString(), limpiarAntes);
    if (!destino.Active())
        destino.Open();
    int n = 0;
    for (; !q->Eof(); q->Next()) {
        destino.Append();
        CopiarRegistro(*q, destino);
        destino.Post();
        // Progress moves in whole steps: with a step of 10 and 25 rows it advances twice, for 20,
        // and the last 5 rows are not reported. A step of 0 reports nothing.
        if (pasoProgreso > 0 && ++n % pasoProgreso == 0)
            progreso.Avanzar(pasoProgreso);
    }
}

void CargarTablaEnDataset(TDataSet& destino, TZConnection* coneccion, const QString& tabla,
                          const QString& campos, const QString& campoLlave, qint64 valorLlave,
                          const QString& condicion, const QString& orden, int pasoProgreso,
                          const QString& textoProgreso)
{
    // The key value is written as a number and the condition is wrapped in parentheses. Key
    // MAESTRO = 7 with condition ACTIVO = 1 gives "WHERE (MAESTRO = 7) AND (ACTIVO = 1)".
    QString sql = QStringLiteral("SELECT ") + campos + QStringLiteral(" FROM ") + tabla;
    if (!campoLlave.isEmpty())
        sql += QStringLiteral(" WHERE (") + campoLlave + QStringLiteral(" = ") +
               QString::number(valorLlave) + QLatin1Char(')');
    if (!condicion.isEmpty())
        sql += (campoLlave.isEmpty() ? QStringLiteral(" WHERE (") : QStringLiteral(" AND (")) +
               condicion + QLatin1Char(')');
    if (!orden.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orden;
    // Progress is always shown and missing fields are created, which closes destino first, so its
    // previous rows are replaced by the loaded ones.
    CopiarQryADataset(destino, coneccion, sql, pasoProgreso, textoProgreso, true, false, true);
}

void GuardarDetalle(TDataSet& memoria, TZConnection* coneccion, const QString& tabla,
                    const TOpcionesGuardarDetalle& o)
{
    if (!memoria.Active())
        memoria.Open();
    TControlesDeshabilitados controles(memoria);
    // The filter is removed so every row of memoria is processed, and the guard restores it
    // afterwards.
    controles.QuitarFiltro();

    QStringList conservados;
    bool juntarIDs = true;
    bool tablaSinID = false;
    const int iID = memoria.FieldIndex(QStringLiteral("ID"));
    const int iFiltro = o.CampoFiltro.isEmpty() ? -1 : memoria.FieldIndex(o.CampoFiltro);
    const int iModificado =
        o.CampoModificado.isEmpty() ? -1 : memoria.FieldIndex(o.CampoModificado);
    const int iNuevoID = o.CampoNuevoID.isEmpty() ? -1 : memoria.FieldIndex(o.CampoNuevoID);

    if (!memoria.IsEmpty()) {
        TProgresoOpcional progreso(o.MostrarProgreso, memoria.RecordCount(),
                                   o.TextoProgreso.isEmpty()
                                       ? QStringLiteral("Guardando datos de ") + tabla
                                       : o.TextoProgreso);
        for (memoria.First(); !memoria.Eof(); memoria.Next()) {
            // Rows whose filter column differs still count toward progress, but their IDs are not
            // kept, so the later DELETE does not protect them.
            if (iFiltro >= 0 && memoria.Fields(iFiltro).AsInteger() != o.ValorFiltro) {
                progreso.Avanzar(1);
                continue;
            }
            qint64 idRecordado = -1;
            QString sql;
            if (iID >= 0 && !memoria.Fields(iID).IsNull()) {
                idRecordado = memoria.Fields(iID).AsInt64();
                sql = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE ID = ") +
                      QString::number(idRecordado);
            } else {
                // A row without ID selects nothing, so the query ends up appending a new record.
                sql = QStringLiteral("SELECT * FROM ") + tabla + QStringLiteral(" WHERE 0 = 1");
            }
            bool escribir = true;
            // Without a modified column every row is written. A boolean marker is read with
            // AsBoolean, and any other type counts as modified when above 0. A row that is not
            // written still keeps its ID from memoria.
            if (iModificado >= 0) {
                const TField marca = memoria.Fields(iModificado);
                escribir = marca.DataType() == TFieldType::ftBoolean ? marca.AsBoolean()
                                                                     : marca.AsInt64() > 0;
            }
            if (escribir) {
                auto q = AbrirQry(coneccion, sql);
                const int qID = q->FieldIndex(QStringLiteral("ID"));
                // Once a table lacks an ID column, IDs stop being collected for the remaining
                // rows, and deletion is later skipped.
                if (qID < 0) {
                    juntarIDs = false;
                    tablaSinID = true;
                }
                if (q->IsEmpty())
                    q->Append();
                else
                    q->Edit();
                for (int i = 0; i < memoria.FieldCount(); ++i) {
                    const TField fuente = memoria.Fields(i);
                    const TField meta = q->FindField(fuente.FieldName());
                    if (!meta.Existe())
                        continue;
                    // An ID of 0 or less, which includes a null ID, is not copied, so the database
                    // can assign one.
                    if (i == iID && fuente.AsInt64() <= 0)
                        continue;
                    if (!o.CampoMaestro.isEmpty() &&
                        fuente.FieldName().compare(o.CampoMaestro, Qt::CaseInsensitive) == 0)
                        continue;
                    if (fuente.DataType() == TFieldType::ftDate)
                        meta.SetValue(SoloFecha(fuente.AsVariant()));
                    else if (fuente.DataType() == TFieldType::ftTime)
                        meta.SetValue(ValorDeTiempo(fuente.AsVariant()));
                    else
                        meta.SetValue(fuente.AsVariant());
                }
                if (!o.CampoMaestro.isEmpty())
                    q->FieldByName(o.CampoMaestro).SetValue(o.ValorMaestro);
                q->Post();
                // The ID is read back after Post, which gives new rows the value the database
                // assigned, or -1 when the table has no ID column.
                idRecordado = qID >= 0 ? q->Fields(qID).AsInt64() : -1;
                if (iNuevoID >= 0) {
                    // Editing memoria on the same row does not move the cursor, so the loop
                    // carries on. The FilaCambiada signal is deferred because controls are
                    // disabled.
                    memoria.Edit();
                    memoria.Fields(iNuevoID).SetValue(idRecordado);
                    memoria.Post();
                }
            }
            if (juntarIDs && idRecordado != -1)
                conservados << QString::number(idRecordado);
            progreso.Avanzar(1);
        }
    }

    const bool porMaestro = o.BorrarOtrosDelMaestro && !o.CampoMaestro.isEmpty();
    if (!porMaestro && !o.BorrarTodosLosDemas)
        return;
    if (tablaSinID) {
        // Rows of a table without ID cannot be told apart: deleting "the others" would remove
        // the rows just written.
        WriteLog(QStringLiteral("TsmDBUtils.GuardarDetalle: la tabla %1 no tiene columna ID; no se "
                                "borran los demás registros")
                     .arg(tabla));
        return;
    }
    QString condicion;
    QVariantList parametros;
    // The master value is bound as a parameter, and the kept IDs are joined as numbers. Master
    // PEDIDO = 5 with kept IDs 3 and 8 gives "WHERE (PEDIDO = ?) AND (NOT ID IN (3,8))".
    if (porMaestro) {
        condicion = QStringLiteral("(") + o.CampoMaestro + QStringLiteral(" = ?)");
        parametros << o.ValorMaestro;
    }
    if (!conservados.isEmpty()) {
        if (!condicion.isEmpty())
            condicion += QStringLiteral(" AND ");
        condicion += QStringLiteral("(NOT ID IN (") + conservados.join(QLatin1Char(',')) +
                     QStringLiteral("))");
    }
    auto q = NuevoQry(coneccion);
    // With no kept IDs the condition narrows to the master alone, and with BorrarTodosLosDemas and
    // no master the statement has no WHERE, deleting every row of the table.
    q->SetSQL(QStringLiteral("DELETE FROM ") + tabla +
              (condicion.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condicion));
    q->ExecSQL(parametros);
}
