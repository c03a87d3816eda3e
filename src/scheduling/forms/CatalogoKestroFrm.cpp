/*
 * Lets the user pick one item from the playout catalogue. Crear builds the catalogue on the given
 * connection, wraps it in the window and initialises it. The constructor builds a data list whose
 * query runs the catalogue's SQL on the catalogue's own connection. It also wires row activation
 * to OK, a "Reproducir" action to cue playback and header clicks to sorting. FormCreate loads the
 * rows, and LeerEditores copies the current row into the flow's value, which the flow later gives
 * back as the choice.
 */
#include "CatalogoKestroFrm.h"

#include "ColumnasComunes.h"
#include "ListaDatos.h"
#include "ReproducirEnCueFrm.h"
#include "TGrid.h"
#include "TModeloGrid.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"

#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QTreeView>
#include <QVBoxLayout>

std::unique_ptr<TfrmCatalogoKestro> TfrmCatalogoKestro::Crear(QWidget* owner,
                                                              TZConnection* coneccion)
{
    auto catalogo = std::make_unique<TCatalogoKestro>(coneccion);
    auto* forma = new TfrmCatalogoKestro(owner, std::move(catalogo));
    // The unique_ptr owns the window before Inicializar runs, so if Inicializar throws, the window
    // is deleted during unwinding.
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
    m_lista = new TListaDatos(nivel, QStringLiteral("cxGrid1"), QStringLiteral("tvKestro"),
                              QStringLiteral("qryKestro"), m_catalogo->SQL());
    // The grid's stored layout keeps its name: the list adds no level to it.
    m_lista->setObjectName(QString());
    // The query keeps the playout connection, not the window's.
    m_lista->Consulta()->Tag = TEnlaceConeccion::Propia;
    m_lista->Consulta()->SetConnection(m_catalogo->Coneccion());
    m_lista->Grid()->Vista()->setAccessibleName(QStringLiteral("Catálogo de Kestro"));
    m_lista->Grid()->SetColumnas(ColumnasCatalogoKestro());
    capaNivel->addWidget(m_lista);
    capa->addWidget(nivel);
    m_lista->AgregarAlMenu(m_lista->AgregarAccion(this, QStringLiteral("actReproducir"),
                                                  QStringLiteral("&Reproducir"), [this] {
                                                      // Playback needs a current row; with none, the
                                                      // action does nothing.
                                                      if (FilaActual())
                                                          EscucharClaveEnCue(this, Clave(), true);
                                                  }));
    // Activating a row triggers OK, so activation accepts the dialog with that row as the choice.
    connect(m_lista, &TListaDatos::Activada, actOK(), &QAction::trigger);
    // Every header click (after the grid made the column its search column): that column, then
    // the title, from the first row.
    Conectar(m_lista->Grid()->Vista()->header(), &QHeaderView::sectionClicked, this,
             [this](int columna) { Ordenar(columna); });
    // m_flujo is a non-owning pointer, taken before ownership of the flow moves to the base
    // through AsignarFlujo.
    auto flujo = std::make_unique<TFlujoCatalogoKestro>(Dialogos());
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
}

TfrmCatalogoKestro::~TfrmCatalogoKestro() = default;

void TfrmCatalogoKestro::FormCreate()
{
    TFrmOKCancel::FormCreate();
    // Rows are loaded only after the base class has finished its own FormCreate.
    m_lista->Refrescar();
}

void TfrmCatalogoKestro::LeerEditores()
{
    // Every value is read from the current row, in the order Interprete, Titulo, Clave, Duracion.
    m_flujo->valor = {Interprete(), Titulo(), Clave(), Duracion()};
}

TGrid* TfrmCatalogoKestro::Grid() const
{
    return m_lista->Grid();
}

TTSMZQuery* TfrmCatalogoKestro::qryKestro() const
{
    return m_lista->Consulta();
}

bool TfrmCatalogoKestro::FilaActual() const
{
    return m_lista->FilaActual();
}

void TfrmCatalogoKestro::Ordenar(int columna)
{
    TGrid* grid = m_lista->Grid();
    const QList<TColumnDefinition> columnas = grid->Columnas();
    // The header section index is used as a column index, so a section beyond the defined columns
    // is ignored.
    if (columna < 0 || columna >= columnas.size())
        return;
    // Titulo breaks ties. For example, clicking the Interprete column sorts by performer and,
    // within one performer, by title.
    grid->OrdenarPor({{columnas[columna].FieldName, Qt::AscendingOrder},
                      {QStringLiteral("Titulo"), Qt::AscendingOrder}});
    // After sorting, the source row behind the first visible row becomes current, so the selection
    // starts at the top.
    grid->SeleccionarFilaFuente(grid->Modelo()->FilaFuente(grid->Modelo()->index(0, 0)));
}

QString TfrmCatalogoKestro::Clave() const
{
    return m_lista->Texto(QStringLiteral("Clave"));
}

QString TfrmCatalogoKestro::Interprete() const
{
    return m_lista->Texto(QStringLiteral("Interprete"));
}

QString TfrmCatalogoKestro::Titulo() const
{
    return m_lista->Texto(QStringLiteral("Titulo"));
}

double TfrmCatalogoKestro::Duracion() const
{
    // With no current row the duration is 0, and the field is not read.
    return m_lista->FilaActual()
               ? m_lista->Consulta()->FieldByName(QStringLiteral("Duracion")).AsFloat()
               : 0;
}
