#include "CatalogoKestroFrm.h"

#include "ControlesVentana.h"
#include "ListasProgramacion.h"
#include "ReproducirEnCueFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TsmDBUtils.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>

std::unique_ptr<TfrmCatalogoKestro> TfrmCatalogoKestro::Crear(QWidget* owner,
                                                              TZConnection* coneccion)
{
    auto catalogo = std::make_unique<TCatalogoKestro>(coneccion);
    auto* forma = new TfrmCatalogoKestro(owner, std::move(catalogo));
    std::unique_ptr<TfrmCatalogoKestro> ventana(forma);
    ventana->Inicializar();
    return ventana;
}

TfrmCatalogoKestro::TfrmCatalogoKestro(QWidget* owner, std::unique_ptr<TCatalogoKestro> catalogo)
    : TFrmOKCancel(owner)
    , m_catalogo(std::move(catalogo))
{
    setObjectName(QStringLiteral("frmCatalogoKestro"));
    setWindowTitle(QStringLiteral("Catálogo de Tezmo Kestro"));
    resize(820, 520);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* nivel = new QGroupBox(QStringLiteral("Catálogo de Kestro"), pnlMain());
    nivel->setObjectName(QStringLiteral("lvKestro"));
    auto* capaNivel = new QVBoxLayout(nivel);
    // The query keeps the playout connection, not the window's.
    m_qry = new TTSMZQuery(m_catalogo->Coneccion(), this);
    m_qry->SetName(QStringLiteral("qryKestro"));
    m_qry->Tag = 3;
    m_qry->SetSQL(m_catalogo->SQL());
    m_grid = new TGrid(nivel);
    m_grid->setObjectName(QStringLiteral("cxGrid1"));
    m_grid->SetNombreVista(QStringLiteral("tvKestro"));
    m_grid->Vista()->setAccessibleName(QStringLiteral("Catálogo de Kestro"));
    MenuConTeclado(m_grid->Vista());
    m_grid->SetColumnas(
        {NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto, 90),
         NuevaColumna(QStringLiteral("Interprete"), QStringLiteral("Intérprete"),
                      TTipoColumna::Texto, 200),
         NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto, 220),
         NuevaColumna(QStringLiteral("Categoria"), QStringLiteral("Categoría"), TTipoColumna::Texto,
                      100),
         NuevaColumna(QStringLiteral("Duracion"), QStringLiteral("Duración"), TTipoColumna::Hora,
                      70),
         NuevaColumna(QStringLiteral("Versiones"), QStringLiteral("Versiones"),
                      TTipoColumna::Entero, 60)});
    m_grid->SetDataset(m_qry);
    m_grid->SetSoloLectura(true);
    capaNivel->addWidget(m_grid);
    capa->addWidget(nivel);
    auto* reproducir =
        NuevaAccion(this, QStringLiteral("actReproducir"), QStringLiteral("&Reproducir"));
    connect(reproducir, &QAction::triggered, this, [this] {
        if (FilaActual())
            EscucharClaveEnCue(this, Clave(), true);
    });
    m_menu = new QMenu(this);
    m_menu->addAction(reproducir);
    m_grid->Vista()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid->Vista(), &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        if (FilaActual())
            m_menu->exec(m_grid->Vista()->viewport()->mapToGlobal(p));
    });
    connect(m_grid, &TGrid::Activado, actOK(), &QAction::trigger);
    connect(m_grid, &TGrid::ColumnaBusquedaCambiada, this,
            [this](int columna) { Ordenar(columna); });
}

TfrmCatalogoKestro::~TfrmCatalogoKestro() = default;

void TfrmCatalogoKestro::FormCreate()
{
    TFrmOKCancel::FormCreate();
    m_qry->Open();
    m_grid->SeleccionarFilaDelCursor();
}

bool TfrmCatalogoKestro::FilaActual() const
{
    if (!m_qry->Active() || m_qry->RecordCount() == 0)
        return false;
    const int fila = m_grid->FilaFuenteActual();
    if (fila >= 0 && m_qry->RecNo() != fila + 1)
        m_qry->SetRecNo(fila + 1);
    return m_qry->RecNo() > 0;
}

void TfrmCatalogoKestro::Ordenar(int columna)
{
    const QList<TColumnDefinition> columnas = m_grid->Columnas();
    if (columna < 0 || columna >= columnas.size())
        return;
    m_grid->OrdenarPor({{columnas[columna].FieldName, Qt::AscendingOrder},
                        {QStringLiteral("Titulo"), Qt::AscendingOrder}});
    m_grid->SeleccionarFilaFuente(m_grid->Modelo()->FilaFuente(m_grid->Modelo()->index(0, 0)));
}

QString TfrmCatalogoKestro::Clave() const
{
    return FilaActual() ? m_qry->FieldByName(QStringLiteral("Clave")).AsString() : QString();
}

QString TfrmCatalogoKestro::Interprete() const
{
    return FilaActual() ? m_qry->FieldByName(QStringLiteral("Interprete")).AsString() : QString();
}

QString TfrmCatalogoKestro::Titulo() const
{
    return FilaActual() ? m_qry->FieldByName(QStringLiteral("Titulo")).AsString() : QString();
}

double TfrmCatalogoKestro::Duracion() const
{
    return FilaActual() ? m_qry->FieldByName(QStringLiteral("Duracion")).AsFloat() : 0;
}
