#include "InterpretesFrm.h"

#include "ArtistasZEL.h"
#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "InterpreteFrm.h"
#include "ListasBiblioteca.h"
#include "MostrarCatalogo.h"
#include "RolFrm.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

TfrmInterpretes::TfrmInterpretes(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmInterpretes"));
    setWindowTitle(QStringLiteral("Manejo de artistas"));
    auto* capa = new QVBoxLayout(pnlMain());
    m_qryArtistas = new TTSMZQuery(nullptr, this);
    m_qryArtistas->SetName(QStringLiteral("qryArtistas"));
    m_qryArtistas->Tag = 1;
    m_qryCanciones = new TTSMZQuery(nullptr, this);
    m_qryCanciones->SetName(QStringLiteral("qryCanciones"));
    m_qryCanciones->Tag = 1;

    auto* divisor = new QSplitter(pnlMain());
    auto* izquierda = new QWidget(divisor);
    auto* ci = new QVBoxLayout(izquierda);
    ci->setContentsMargins(0, 0, 0, 0);
    ci->addWidget(
        Titulo(izquierda, QStringLiteral("pnlTitulo"), QStringLiteral("Catálogo de artistas")));
    m_cboRoles = new QComboBox(izquierda);
    m_cboRoles->setObjectName(QStringLiteral("cboRoles"));
    auto* lblRoles = new QLabel(QStringLiteral("&Rol:"), izquierda);
    lblRoles->setObjectName(QStringLiteral("lblRoles"));
    lblRoles->setBuddy(m_cboRoles);
    auto* filtro = new QHBoxLayout;
    filtro->addWidget(lblRoles);
    filtro->addWidget(m_cboRoles, 1);
    ci->addLayout(filtro);
    m_tvArtistas = GridDeLista(
        izquierda, QStringLiteral("tvArtistas"), m_qryArtistas,
        {NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"), TTipoColumna::Texto, 220),
         NuevaColumna(QStringLiteral("Genero"), QStringLiteral("Género"), TTipoColumna::Texto, 80),
         NuevaColumna(QStringLiteral("TiempoSeparacionArtista"), QStringLiteral("Separación"),
                      TTipoColumna::Texto, 80)});
    ci->addWidget(m_tvArtistas, 1);
    auto* derecha = new QWidget(divisor);
    auto* cd = new QVBoxLayout(derecha);
    cd->setContentsMargins(0, 0, 0, 0);
    cd->addWidget(new QLabel(QStringLiteral("Canciones del artista señalado"), derecha));
    m_tvCanciones = GridDeLista(derecha, QStringLiteral("tvCanciones"), m_qryCanciones, {});
    cd->addWidget(m_tvCanciones, 1);
    divisor->setStretchFactor(1, 2);
    capa->addWidget(divisor, 1);

    connect(m_cboRoles, &QComboBox::currentIndexChanged, this, [this] { CargarArtistas(); });
    connect(m_tvArtistas, &TGrid::FilaActualCambiada, this, [this](int) {
        if (!m_ocupado)
            CargarCanciones();
    });
    HabilitarArrastre(m_tvCanciones, {});
    HabilitarSoltar(
        m_tvArtistas,
        [this](int fila) {
            return m_qryArtistas->ValorEnFila(fila, m_qryArtistas->FieldIndex(QStringLiteral("ID")))
                       .toInt() != IDActual();
        },
        [this](int fila) {
            MoverCancionesAArtista(
                m_qryArtistas->ValorEnFila(fila, m_qryArtistas->FieldIndex(QStringLiteral("ID")))
                    .toInt());
        });

    auto* agregar = NuevaAccion(this, QStringLiteral("actAgregar"), QStringLiteral("&Agregar"));
    auto* editar = NuevaAccion(this, QStringLiteral("actEditar"), QStringLiteral("&Editar"));
    auto* borrar = NuevaAccion(this, QStringLiteral("actBorrar"), QStringLiteral("&Borrar"));
    auto* roles = NuevaAccion(this, QStringLiteral("actRoles"), QStringLiteral("R&oles"));
    auto* exportar = NuevaAccion(this, QStringLiteral("actExportar"), QStringLiteral("E&xportar"));
    auto* imprimir = NuevaAccion(this, QStringLiteral("actImprimir"), QStringLiteral("&Imprimir"));
    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    connect(agregar, &QAction::triggered, this, &TfrmInterpretes::actAgregarExecute);
    connect(editar, &QAction::triggered, this, &TfrmInterpretes::actEditarExecute);
    connect(borrar, &QAction::triggered, this, &TfrmInterpretes::actBorrarExecute);
    connect(roles, &QAction::triggered, this, &TfrmInterpretes::actRolesExecute);
    connect(exportar, &QAction::triggered, this, [this] {
        const QString archivo = Dialogos().ElegirArchivoGuardar(
            QStringLiteral("Exportar"),
            m_qryArtistas->Active() && IDActual() >= 0
                ? m_qryArtistas->FieldByName(QStringLiteral("Nombre")).AsString()
                : QString(),
            QStringLiteral("Excel (*.xlsx);;HTML (*.html);;Texto (*.txt)"));
        if (!archivo.isEmpty())
            m_tvCanciones->Exportar(archivo);
    });
    connect(imprimir, &QAction::triggered, this, [this] {
        m_tvCanciones->VistaPreviaDeImpresion(
            QStringLiteral("Listado de caciones: ") +
            (IDActual() >= 0 ? m_qryArtistas->FieldByName(QStringLiteral("Nombre")).AsString()
                             : QString()));
    });
    connect(cerrar, &QAction::triggered, this, [this] { close(); });
    connect(m_tvArtistas, &TGrid::Activado, editar, [editar](int) { editar->trigger(); });
    for (auto [nombre, accion] :
         {std::pair{"btnAgregar", agregar}, std::pair{"btnEditar", editar},
          std::pair{"btnBorrar", borrar}, std::pair{"btnRoles", roles},
          std::pair{"btnExportar", exportar}, std::pair{"btnImprimir", imprimir}})
        CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QString::fromLatin1(nombre), accion));
    CapaBotones()->addStretch();
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnCerrar"), cerrar));

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuCanciones"));
    AgregarComandosDeCancion(
        menu, this, [this] { return CancionActual(); }, [this] { CargarArtistas(); });
    ComandoDeMenu(menu, QStringLiteral("Ajustar columnas"), this,
                  [this] { m_tvCanciones->AjustarColumnas(); });
    MenuEnGrid(m_tvCanciones, menu);
}

void TfrmInterpretes::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    m_qryArtistas->SetConnection(ObtenerConeccion());
    m_qryCanciones->SetConnection(ObtenerConeccion());
    CargarRoles();
}

void TfrmInterpretes::CargarRoles()
{
    const QSignalBlocker bloqueo(m_cboRoles);
    const int rol = RolFiltro();
    m_cboRoles->clear();
    m_roles = {0};
    m_cboRoles->addItem(QStringLiteral("Todos"));
    auto q = ::AbrirQry(ObtenerConeccion(), QStringLiteral("SELECT ID, Nombre FROM RolesArtistas "
                                                           "ORDER BY ID"));
    for (; !q->Eof(); q->Next()) {
        m_roles << q->Fields(0).AsInteger();
        m_cboRoles->addItem(q->Fields(1).AsString());
    }
    m_cboRoles->setCurrentIndex(std::max(0, int(m_roles.indexOf(rol))));
    CargarArtistas();
}

int TfrmInterpretes::RolFiltro() const
{
    const int i = m_cboRoles->currentIndex();
    return i > 0 && i < m_roles.size() ? m_roles[i] : 0;
}

int TfrmInterpretes::IDActual() const
{
    return EnteroDeFilaActual(m_tvArtistas, m_qryArtistas, QStringLiteral("ID"));
}

int TfrmInterpretes::CancionActual() const
{
    return EnteroDeFilaActual(m_tvCanciones, m_qryCanciones, QStringLiteral("ID"));
}

void TfrmInterpretes::Localizar(int id)
{
    m_ocupado = true;
    const int actual = id == -1 ? IDActual() : id;
    m_qryArtistas->SetSQL(SQLArtistas(RolFiltro()));
    ReabrirEn(m_tvArtistas, m_qryArtistas, QStringLiteral("ID"), actual);
    m_ocupado = false;
    CargarCanciones();
}

void TfrmInterpretes::CargarArtistas()
{
    Localizar(-1);
}

void TfrmInterpretes::CargarCanciones()
{
    QString roles;
    int posicion = -1;
    if (dmZEL)
        dmZEL->AgregarColumnasDeRoles(nullptr, posicion, roles, true, QStringLiteral("ai"),
                                      QStringLiteral("i"), ObtenerConeccion());
    if (m_qryCanciones->Active())
        m_qryCanciones->Close();
    m_qryCanciones->SetSQL(SQLCancionesDeArtista(IDActual(), RolFiltro(), roles));
    m_qryCanciones->Open();
    if (m_tvCanciones->Columnas().isEmpty()) {
        m_tvCanciones->ColumnasDeFuente();
        for (const char* oculto : {"ID", "Album", "Year", "Ritmo", "Disquera", "DuracionTIme",
                                   "Fecha_Entrada", "Idioma", "Ranking"})
            m_tvCanciones->ConfigurarColumna(QString::fromLatin1(oculto),
                                             [](TColumnDefinition& c) { c.Visible = false; });
        m_tvCanciones->ConfigurarColumna(QStringLiteral("Titulo"), [](TColumnDefinition& c) {
            c.Caption = QStringLiteral("Título");
        });
        m_tvCanciones->ConfigurarColumna(QStringLiteral("Categorias"), [](TColumnDefinition& c) {
            c.Caption = QStringLiteral("Categorías");
        });
        m_tvCanciones->ConfigurarColumna(QStringLiteral("Interprete"), [](TColumnDefinition& c) {
            c.Visible = true;
            c.Caption = QStringLiteral("Intérprete");
        });
    }
}

QList<int> TfrmInterpretes::CancionesSeleccionadas() const
{
    QList<int> ids;
    const int col = m_qryCanciones->FieldIndex(QStringLiteral("ID"));
    for (int f : FilasSeleccionadas(m_tvCanciones))
        ids << m_qryCanciones->ValorEnFila(f, col).toInt();
    return ids;
}

void TfrmInterpretes::MoverCancionesAArtista(int destino)
{
    const int origen = IDActual();
    if (origen < 0 || destino == origen)
        return;
    for (int cancion : CancionesSeleccionadas())
        ReasignarArtista(ObtenerConeccion(), cancion, origen, RolFiltro(), destino);
    CargarCanciones();
}

void TfrmInterpretes::actAgregarExecute()
{
    const int id = TFrmItem::NewItem<TFrmInterprete>();
    if (id != -1)
        Localizar(id);
}

void TfrmInterpretes::actEditarExecute()
{
    int id = IDActual();
    if (id < 0)
        return;
    const QString antes = m_qryArtistas->FieldByName(QStringLiteral("Nombre")).AsString();
    if (!TFrmItem::EditItem<TFrmInterprete>(id))
        return;
    const QString despues =
        ObtenerValorSQL(ObtenerConeccion(),
                        QStringLiteral("SELECT Nombre FROM Artistas WHERE ID = ") +
                            QString::number(id))
            .toString();
    if (despues != antes) {
        TContextoTrabajo contexto;
        ReemplazarNombreDeArtistaEnCanciones(ObtenerConeccion(), id, antes, despues, contexto);
    }
    Localizar(id);
}

void TfrmInterpretes::actBorrarExecute()
{
    const int id = IDActual();
    if (id >= 0 && BorrarArtista(ObtenerConeccion(), id,
                                 m_qryArtistas->FieldByName(QStringLiteral("Nombre")).AsString()))
        Localizar(-1);
}

void TfrmInterpretes::actRolesExecute()
{
    std::unique_ptr<TFrmZELCatalog> lista(
        TFrmBase::Crear<TFrmZELCatalog>(this, &TipoItem<TfrmRol>(), ObtenerConeccion()));
    lista->exec();
    CargarRoles();
}
