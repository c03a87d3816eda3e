/*
 * Lists audio files from a query and hands the rows the user selects, with four options (duration,
 * cue, waveform, normalise), to a TFlujoTiempos. Afterwards it refreshes the list and shows the
 * errors the flow gathered. The list stays closed until a connection, SQL text and table are all
 * set. Each of those three setters calls AbrirLista, which does nothing until the last one
 * arrives, so they may come in any order and a later call reopens the query. The connection and
 * table live in the flow's proceso, the SQL in the window.
 */
#include "TiemposFrm.h"

#include "ColumnasComunes.h"
#include "ControlesVentana.h"
#include "ListaDatos.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

TfrmTiempos::TfrmTiempos(QWidget* owner, TZConnection* archivosDeCanciones)
    : TFrmOKCancel(owner)
    , m_flujo(std::make_unique<TFlujoTiempos>(Dialogos()))
    , m_archivosDeCanciones(archivosDeCanciones)
{
    setObjectName(QStringLiteral("frmTiempos"));
    setWindowTitle(QStringLiteral("Encontrar tiempos"));
    resize(820, 560);
    // OK is hidden here and disabled in FormCreate, because the window only processes and closes;
    // Cancel is relabelled as the close button.
    actOK()->setVisible(false);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* arriba = new QHBoxLayout;
    auto* grupo = new QGroupBox(QStringLiteral("Encontrar"), pnlMain());
    grupo->setObjectName(QStringLiteral("gbEncontrar"));
    auto* capaGrupo = new QHBoxLayout(grupo);
    const auto opcion = [&](const char* nombre, const QString& texto, bool marcada) {
        auto* c = new QCheckBox(texto, grupo);
        c->setObjectName(QString::fromLatin1(nombre));
        c->setChecked(marcada);
        capaGrupo->addWidget(c);
        return c;
    };
    // Cue and waveform start checked, while duration and normalising start cleared, so a bare
    // Procesar computes only cue points and waveforms.
    m_chkDuracion = opcion("chkDuracion", QStringLiteral("&Duración"), false);
    m_chkCue = opcion("chkCue", QStringLiteral("C&ue"), true);
    m_chkOnda = opcion("chkOnda", QStringLiteral("&Onda"), true);
    m_chkNormalizar = opcion("chkNormalizar", QStringLiteral("&Normalizar"), false);
    arriba->addWidget(grupo);
    auto* procesar = NuevaAccion(this, QStringLiteral("actProcesar"), QStringLiteral("&Procesar"));
    Conectar(procesar, &QAction::triggered, this, [this] { Procesar(); });
    arriba->addWidget(BotonQueSigueAccion(pnlMain(), QStringLiteral("btnProcesar"), procesar), 0,
                      Qt::AlignBottom);
    arriba->addStretch();
    capa->addLayout(arriba);
    m_lista = new TListaDatos(pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("tvTiempos"),
                              QStringLiteral("qryLista"), QString());
    // The grid's stored layout keeps its name: the list adds no level to it.
    m_lista->setObjectName(QString());
    m_lista->Grid()->SetNombreAccesible(QStringLiteral("Archivos"));
    // On the connection given (AsignarConexion).
    m_lista->Consulta()->Tag = TEnlaceConeccion::Propia;
    m_lista->Grid()->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Archivo and ArchivoUbicacion are hidden but must stay in the query, because
    // FilasSeleccionadas reads them by field name to build each row it hands to the flow.
    m_lista->Grid()->SetColumnas(
        ColumnasDeCancion({.clave = 80})
        << NuevaColumna(QStringLiteral("Cue"), QStringLiteral("Cue"), TTipoColumna::Numero, 70)
        << ColumnaDuracion(80, QStringLiteral("Duracion"), TFormatoDuracion::Segundos)
        << NuevaColumna(QStringLiteral("Archivo"), QStringLiteral("Archivo")).Oculta()
        << NuevaColumna(QStringLiteral("ArchivoUbicacion"), QStringLiteral("ArchivoUbicacion"))
               .Oculta());
    capa->addWidget(m_lista, 1);
}

TfrmTiempos::~TfrmTiempos() = default;

void TfrmTiempos::FormCreate()
{
    TFrmOKCancel::FormCreate();
    actOK()->setEnabled(false);
    actCancel()->setText(QStringLiteral("&Cerrar"));
    // The song-file list given to the constructor is set up only here, after the base FormCreate;
    // with a null connection the caller sets SQL, table and connection itself.
    if (m_archivosDeCanciones)
        AsignarArchivosDeCanciones(m_archivosDeCanciones);
}

void TfrmTiempos::AsignarConexion(TZConnection* conexion)
{
    m_flujo->proceso.Conexion = conexion;
    AbrirLista();
}

void TfrmTiempos::AsignarSQL(const QString& sql)
{
    m_sql = sql;
    AbrirLista();
}

void TfrmTiempos::AsignarTabla(const QString& tabla)
{
    m_flujo->proceso.Tabla = tabla;
    AbrirLista();
}

void TfrmTiempos::AsignarSQLDuracion(const QString& sql)
{
    m_flujo->proceso.SQLDuracion = sql;
}

void TfrmTiempos::AsignarArchivosDeCanciones(TZConnection* conexion)
{
    // The duration SQL goes first because it opens nothing, and the connection goes last, so when
    // none was set before, the query opens only once, on the final call.
    AsignarSQLDuracion(SQLDuracionDeCanciones());
    AsignarTabla(QStringLiteral("audioarchivos"));
    AsignarSQL(SQLArchivosDeCanciones());
    AsignarConexion(conexion);
}

void TfrmTiempos::EncontrarTiempos(QWidget* owner, TZConnection* conexion)
{
    // The unique_ptr owns the window, so it is deleted as soon as the modal loop returns.
    std::unique_ptr<TfrmTiempos> f(TFrmBase::Crear<TfrmTiempos>(owner, conexion));
    f->exec();
}

void TfrmTiempos::AbrirLista()
{
    // If any of the three is missing, the query is left as it was, closed or still open on the
    // earlier settings.
    if (!m_flujo->proceso.Conexion || m_sql.isEmpty() || m_flujo->proceso.Tabla.isEmpty())
        return;
    TTSMZQuery* q = m_lista->Consulta();
    q->Close();
    q->SetConnection(m_flujo->proceso.Conexion);
    q->SetSQL(m_sql);
    Refrescar();
}

void TfrmTiempos::Refrescar()
{
    m_lista->Refrescar();
    // Nothing selected: "Procesar" takes only the rows the user chooses.
    m_lista->Grid()->Vista()->clearSelection();
}

TGrid* TfrmTiempos::Grid() const
{
    return m_lista->Grid();
}

int TfrmTiempos::NumeroDeFilas() const
{
    return m_lista->NumeroDeFilas();
}

TOpcionesTiempos TfrmTiempos::Opciones() const
{
    TOpcionesTiempos o;
    o.Duracion = m_chkDuracion->isChecked();
    o.Cue = m_chkCue->isChecked();
    o.Onda = m_chkOnda->isChecked();
    o.Normalizar = m_chkNormalizar->isChecked();
    return o;
}

void TfrmTiempos::AsignarOpciones(const TOpcionesTiempos& o)
{
    m_chkDuracion->setChecked(o.Duracion);
    m_chkCue->setChecked(o.Cue);
    m_chkOnda->setChecked(o.Onda);
    m_chkNormalizar->setChecked(o.Normalizar);
}

QList<TFilaTiempos> TfrmTiempos::FilasSeleccionadas() const
{
    // The rows are sorted ascending so they reach the flow in query order whatever order they were
    // selected in; selections 7, 2 and 5 become 2, 5, 7.
    QList<int> filas = m_lista->Grid()->FilasFuenteSeleccionadas();
    std::sort(filas.begin(), filas.end());
    const TTSMZQuery* q = m_lista->Consulta();
    // Field indices are looked up once and then used for every selected row.
    const int clave = q->FieldIndex(QStringLiteral("Clave"));
    const int archivo = q->FieldIndex(QStringLiteral("Archivo"));
    const int ubicacion = q->FieldIndex(QStringLiteral("ArchivoUbicacion"));
    QList<TFilaTiempos> r;
    for (int fila : filas)
        r << TFilaTiempos{q->ValorEnFila(fila, clave).toString(),
                          q->ValorEnFila(fila, archivo).toString(),
                          q->ValorEnFila(fila, ubicacion).toString()};
    return r;
}

void TfrmTiempos::Procesar()
{
    Procesar(ContextoDeVentana());
}

void TfrmTiempos::Procesar(const TContextoTrabajo& contexto)
{
    const TOpcionesTiempos opciones = Opciones();
    // Invalid options or a closed list end the call with nothing processed; an empty selection
    // still runs the job with no rows.
    if (!m_flujo->OpcionesValidas(opciones) || !m_lista->Consulta()->Active())
        return;
    const QList<TFilaTiempos> filas = FilasSeleccionadas();
    // The job lambda captures filas and opciones by reference, so Ejecutar must be done with it
    // before Procesar returns.
    TTrabajoVentana({pnlMain(), pnlBotones()})
        .Ejecutar(contexto, [this, &filas, &opciones](const TContextoTrabajo& c) {
            m_flujo->Procesar(filas, opciones, c);
        });
    // The refresh also clears the selection, so a second Procesar needs a new choice of rows;
    // errors are shown only after it.
    SinFalla([this] { Refrescar(); });
    m_flujo->MostrarErrores(contexto);
}
