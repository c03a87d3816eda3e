#include "DisquerasFrm.h"

#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "DisqueraFrm.h"
#include "DisquerasZEL.h"
#include "ListasBiblioteca.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

TfrmDisqueras::TfrmDisqueras(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmDisqueras"));
    setWindowTitle(QStringLiteral("Manejo de compañias discográficas"));
    auto* capa = new QVBoxLayout(pnlMain());
    capa->addWidget(Titulo(pnlMain(), QStringLiteral("pnlTitulo"),
                           QStringLiteral("Catálogo de compañias discográficas")));
    m_qryDisqueras = new TTSMZQuery(nullptr, this);
    m_qryDisqueras->SetName(QStringLiteral("qryDisqueras"));
    m_qryDisqueras->SetSQL(SQLDisqueras());
    m_qryCanciones = new TTSMZQuery(nullptr, this);
    m_qryCanciones->SetName(QStringLiteral("qryCanciones"));
    m_qryCanciones->Tag = 1;
    m_tvDisqueras = GridDeLista(
        pnlMain(), QStringLiteral("tvDisqueras"), m_qryDisqueras,
        {NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"), TTipoColumna::Texto, 0)});
    m_tvCanciones = GridDeLista(
        pnlMain(), QStringLiteral("tvCanciones"), m_qryCanciones,
        {NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto, 90),
         NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto, 250),
         NuevaColumna(QStringLiteral("Interpretes"), QStringLiteral("Intérpretes"),
                      TTipoColumna::Texto, 250)});
    m_tvCanciones->SetSincronizarCursor(true);
    auto* divisor = new QSplitter(pnlMain());
    for (auto [grid, nivel] : {std::pair{m_tvDisqueras, "Compañias discográficas"},
                               std::pair{m_tvCanciones, "Canciones en la disquera seleccionada"}}) {
        auto* lado = new QWidget(divisor);
        auto* c = new QVBoxLayout(lado);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(new QLabel(QString::fromUtf8(nivel), lado));
        grid->setParent(lado);
        c->addWidget(grid);
    }
    divisor->setStretchFactor(1, 2);
    capa->addWidget(divisor, 1);
    connect(m_tvDisqueras, &TGrid::FilaActualCambiada, this, [this](int) { CargarCanciones(); });

    auto* agregar = NuevaAccion(this, QStringLiteral("actAgregar"), QStringLiteral("&Agregar"));
    auto* editar = NuevaAccion(this, QStringLiteral("actEditar"), QStringLiteral("&Editar"));
    auto* borrar = NuevaAccion(this, QStringLiteral("actBorrar"), QStringLiteral("&Borrar"));
    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    connect(agregar, &QAction::triggered, this, &TfrmDisqueras::actAgregarExecute);
    connect(editar, &QAction::triggered, this, &TfrmDisqueras::actEditarExecute);
    connect(borrar, &QAction::triggered, this, &TfrmDisqueras::actBorrarExecute);
    connect(cerrar, &QAction::triggered, this, [this] { close(); });
    connect(m_tvDisqueras, &TGrid::Activado, editar, [editar](int) { editar->trigger(); });
    for (auto [nombre, accion] : {std::pair{"btnAgregar", agregar}, std::pair{"btnEditar", editar},
                                  std::pair{"btnBorrar", borrar}})
        CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QString::fromLatin1(nombre), accion));
    CapaBotones()->addStretch();
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnCerrar"), cerrar));

    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuCanciones"));
    AgregarComandosDeCancion(
        menu, this, [this] { return CancionActual(); },
        [this] { ReabrirEn(m_tvDisqueras, m_qryDisqueras, QStringLiteral("ID"), IDActual()); });
    MenuEnGrid(m_tvCanciones, menu);
}

void TfrmDisqueras::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    m_qryCanciones->SetConnection(ObtenerConeccion());
    ReabrirEn(m_tvDisqueras, m_qryDisqueras, QStringLiteral("ID"), -1);
    CargarCanciones();
}

int TfrmDisqueras::IDActual() const
{
    return EnteroDeFilaActual(m_tvDisqueras, m_qryDisqueras, QStringLiteral("ID"));
}

int TfrmDisqueras::CancionActual() const
{
    return EnteroDeFilaActual(m_tvCanciones, m_qryCanciones, QStringLiteral("ID"));
}

void TfrmDisqueras::CargarCanciones()
{
    if (m_qryCanciones->Active())
        m_qryCanciones->Close();
    m_qryCanciones->SetSQL(SQLCancionesDeDisquera(IDActual()));
    m_qryCanciones->Open();
}

void TfrmDisqueras::actAgregarExecute()
{
    const int id = TFrmItem::NewItem<TFrmDisquera>();
    if (id != -1)
        ReabrirEn(m_tvDisqueras, m_qryDisqueras, QStringLiteral("ID"), id);
}

void TfrmDisqueras::actEditarExecute()
{
    int id = IDActual();
    if (id >= 0 && TFrmItem::EditItem<TFrmDisquera>(id))
        ReabrirEn(m_tvDisqueras, m_qryDisqueras, QStringLiteral("ID"), id);
}

void TfrmDisqueras::actBorrarExecute()
{
    const int id = IDActual();
    if (id >= 0 && TFrmItem::DeleteItem<TFrmDisquera>(id, nullptr, true, true, ObtenerConeccion()))
        ReabrirEn(m_tvDisqueras, m_qryDisqueras, QStringLiteral("ID"), -1);
    CargarCanciones();
}
