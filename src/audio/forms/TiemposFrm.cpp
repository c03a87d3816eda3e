#include "TiemposFrm.h"

#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmTiempos::TfrmTiempos(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("frmTiempos"));
    setWindowTitle(QStringLiteral("Encontrar tiempos"));
    resize(820, 560);
    btnAceptar()->hide();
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
    m_chkDuracion = opcion("chkDuracion", QStringLiteral("&Duración"), false);
    m_chkCue = opcion("chkCue", QStringLiteral("C&ue"), true);
    m_chkOnda = opcion("chkOnda", QStringLiteral("&Onda"), true);
    m_chkNormalizar = opcion("chkNormalizar", QStringLiteral("&Normalizar"), false);
    arriba->addWidget(grupo);
    auto* procesar = NuevaAccion(this, QStringLiteral("actProcesar"), QStringLiteral("&Procesar"));
    auto* btnProcesar = new QPushButton(pnlMain());
    btnProcesar->setObjectName(QStringLiteral("btnProcesar"));
    btnProcesar->setText(procesar->text());
    connect(btnProcesar, &QPushButton::clicked, procesar, &QAction::trigger);
    connect(procesar, &QAction::triggered, this, [this] { Procesar(); });
    arriba->addWidget(btnProcesar, 0, Qt::AlignBottom);
    arriba->addStretch();
    capa->addLayout(arriba);
    m_grid = new TGrid(pnlMain());
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->SetNombreVista(QStringLiteral("tvTiempos"));
    m_grid->SetNombreAccesible(QStringLiteral("Archivos"));
    m_grid->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->SetColumnas(
        {NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto, 80),
         NuevaColumna(QStringLiteral("Interprete"), QStringLiteral("Intérprete"),
                      TTipoColumna::Texto, 200),
         NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto, 220),
         NuevaColumna(QStringLiteral("Cue"), QStringLiteral("Cue"), TTipoColumna::Numero, 70),
         NuevaColumna(QStringLiteral("Duracion"), QStringLiteral("Duración"), TTipoColumna::Numero,
                      80),
         NuevaColumna(QStringLiteral("Archivo"), QStringLiteral("Archivo")).Oculta(),
         NuevaColumna(QStringLiteral("ArchivoUbicacion"), QStringLiteral("ArchivoUbicacion"))
             .Oculta()});
    capa->addWidget(m_grid, 1);
    m_qry = std::make_unique<TTSMZQuery>();
    m_qry->SetName(QStringLiteral("qryLista"));
}

TfrmTiempos::~TfrmTiempos()
{
    m_grid->SetDataset(nullptr);
}

QString TfrmTiempos::SQLArchivosDeCanciones()
{
    return QStringLiteral(
        "SELECT a.Clave, F_INTERPRETES_DE_AUDIO(a.ID) AS Interprete, a.Titulo, "
        "F_CATEGORIAS_DE_AUDIO(a.ID) AS Categoria, aa.Archivo, aa.Archivo as ArchivoUbicacion, "
        "aa.Cue, aa.Duracion FROM audio a INNER JOIN audioarchivos aa ON aa.ID_Audio = a.ID "
        "ORDER BY aa.Archivo IS NULL OR aa.Archivo = \"\", a.Clave, Interprete, a.Titulo, "
        "aa.archivo");
}

QString TfrmTiempos::SQLDuracionDeCanciones()
{
    return QStringLiteral(
        "UPDATE audio a INNER JOIN (SELECT ID_Audio, MAX(Duracion) AS MaxDuracion FROM "
        "audioarchivos GROUP BY ID_Audio) aa ON aa.ID_Audio = a.ID SET a.Duracion = "
        "ROUND(aa.MaxDuracion,2) WHERE a.Clave = \"%s\" ");
}

void TfrmTiempos::FormCreate()
{
    TFrmOKCancel::FormCreate();
    actOK()->setEnabled(false);
    actCancel()->setText(QStringLiteral("&Cerrar"));
}

void TfrmTiempos::AsignarConexion(TZConnection* conexion)
{
    m_proceso.Conexion = conexion;
    AbrirLista();
}

void TfrmTiempos::AsignarSQL(const QString& sql)
{
    m_sql = sql;
    AbrirLista();
}

void TfrmTiempos::AsignarTabla(const QString& tabla)
{
    m_proceso.Tabla = tabla;
    AbrirLista();
}

void TfrmTiempos::AsignarSQLDuracion(const QString& sql)
{
    m_proceso.SQLDuracion = sql;
}

void TfrmTiempos::AsignarArchivosDeCanciones(TZConnection* conexion)
{
    AsignarSQLDuracion(SQLDuracionDeCanciones());
    AsignarTabla(QStringLiteral("audioarchivos"));
    AsignarSQL(SQLArchivosDeCanciones());
    AsignarConexion(conexion);
}

void TfrmTiempos::EncontrarTiempos(QWidget* owner, TZConnection* conexion)
{
    std::unique_ptr<TfrmTiempos> f(TFrmBase::Crear<TfrmTiempos>(owner));
    f->AsignarArchivosDeCanciones(conexion);
    f->exec();
}

void TfrmTiempos::AbrirLista()
{
    if (!m_proceso.Conexion || m_sql.isEmpty() || m_proceso.Tabla.isEmpty())
        return;
    m_grid->SetDataset(nullptr);
    m_qry->Close();
    m_qry->SetConnection(m_proceso.Conexion);
    m_qry->SetSQL(m_sql);
    m_qry->Open();
    m_grid->SetDataset(m_qry.get());
}

int TfrmTiempos::NumeroDeFilas() const
{
    return m_qry->Active() ? m_qry->RecordCount() : 0;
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
    QList<int> filas;
    for (const QModelIndex& i : m_grid->Vista()->selectionModel()->selectedRows()) {
        const int fila = m_grid->Modelo()->FilaFuente(i);
        if (fila >= 0)
            filas << fila;
    }
    if (filas.isEmpty())
        for (int i = 0; i < NumeroDeFilas(); ++i)
            filas << i;
    std::sort(filas.begin(), filas.end());
    const int clave = m_qry->FieldIndex(QStringLiteral("Clave"));
    const int archivo = m_qry->FieldIndex(QStringLiteral("Archivo"));
    const int ubicacion = m_qry->FieldIndex(QStringLiteral("ArchivoUbicacion"));
    QList<TFilaTiempos> r;
    for (int fila : filas)
        r << TFilaTiempos{m_qry->ValorEnFila(fila, clave).toString(),
                          m_qry->ValorEnFila(fila, archivo).toString(),
                          m_qry->ValorEnFila(fila, ubicacion).toString()};
    return r;
}

void TfrmTiempos::Procesar()
{
    TContextoTrabajo contexto;
    Procesar(contexto);
}

void TfrmTiempos::Procesar(const TContextoTrabajo& contexto)
{
    const TOpcionesTiempos opciones = Opciones();
    if (!opciones.Alguna()) {
        Dialogos().Mensaje(QStringLiteral("No se ha seleccionado que se está buscando."),
                           TTipoMensaje::Error, mbOK);
        return;
    }
    if (!m_qry->Active())
        return;
    const QList<TFilaTiempos> filas = FilasSeleccionadas();
    try {
        TGuardaCursorEspera cursor;
        m_proceso.Procesar(filas, opciones, contexto);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        contexto.AnotarError(MensajeDeExcepcion(e));
    }
    m_grid->SetDataset(nullptr);
    m_qry->Refresh();
    m_grid->SetDataset(m_qry.get());
    contexto.MostrarErrores(QStringLiteral("Se produjeron los siguientes errores:"));
}
