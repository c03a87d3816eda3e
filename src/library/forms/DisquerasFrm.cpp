/*
 * Master-detail view of record labels and their songs, shown side by side in a splitter. Refrescar
 * re-reads the labels, locates one by id when given, then calls CargarCanciones, which reopens the
 * song list for the current label. A change of the current label row also reloads the songs. Add,
 * edit and delete go through the record-label item form and refresh on success. The song list's
 * menu gets the shared song commands.
 */
#include "DisquerasFrm.h"

#include "ArtistasZEL.h"
#include "ColumnasComunes.h"
#include "DisqueraFrm.h"
#include "DisquerasZEL.h"
#include "ListaDatos.h"
#include "ListasBiblioteca.h"
#include "TGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "ZELdm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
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
    auto* divisor = new QSplitter(pnlMain());
    divisor->setObjectName(QStringLiteral("splDisqueras"));
    m_disqueras =
        new TListaDatos(divisor, QStringLiteral("cxDisqueras"), QStringLiteral("tvDisqueras"),
                        QStringLiteral("qryDisqueras"), SQLDisqueras());
    // The detail starts with the query for label -1; CargarCanciones replaces it with the current
    // label's query.
    m_canciones =
        new TListaDatos(divisor, QStringLiteral("cxCanciones"), QStringLiteral("tvCanciones"),
                        QStringLiteral("qryCanciones"), SQLCancionesDeDisquera(-1));
    m_disqueras->Grid()->SetColumnas(
        {NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"), TTipoColumna::Texto, 0)});
    m_canciones->Grid()->SetColumnas(
        {ColumnaClave(90), ColumnaTitulo(250),
         NuevaColumna(QStringLiteral("Interpretes"), QStringLiteral("Intérpretes"),
                      TTipoColumna::Texto, 250)});
    // Both lists are set up the same way: the query is not opened on creation, the view is named
    // after its level text, and each list sits under its own level label in a panel of the
    // splitter. The label's name is "lbl" plus the view name without its first two characters, so
    // tvDisqueras gives lblDisqueras.
    for (auto [lista, nivel] : {std::pair{m_disqueras, "Compañias discográficas"},
                                std::pair{m_canciones, "Canciones en la disquera seleccionada"}}) {
        lista->Consulta()->Tag = TEnlaceConeccion::TomarSinAbrir;
        Nombrar(lista->Grid()->Vista(), QString::fromUtf8(nivel));
        auto* lado = new QWidget(divisor);
        auto* c = new QVBoxLayout(lado);
        c->setContentsMargins(0, 0, 0, 0);
        c->addWidget(Nivel(lado, QStringLiteral("lbl") + lista->Grid()->NombreVista().mid(2),
                           QString::fromUtf8(nivel)));
        // The list moves from the splitter into its panel, so the splitter ends up holding the two
        // panels rather than the lists.
        lista->setParent(lado);
        c->addWidget(lista, 1);
    }
    // The songs' panel, second in the splitter, receives twice the stretch of the labels' panel
    // when the splitter is resized.
    divisor->setStretchFactor(1, 2);
    FocoAlMostrar(this, m_disqueras->Grid()->Vista());
    capa->addWidget(divisor, 1);
    // The label's songs may not be read: the failure is shown.
    Conectar(m_disqueras->Grid(), &TGrid::FilaActualCambiada, this,
             [this](int) { CargarCanciones(); });
    RuedaMueveFila(m_canciones->Grid());
    // The role names are passed as a function over the current connection rather than as a list
    // read once here.
    OrdenarComoCanciones(m_canciones->Grid(),
                         [this] { return NombresDeRoles(ObtenerConeccion()); });

    TAccionesLista acciones(this, m_disqueras);
    acciones.DeCatalogo([this] { actAgregarExecute(); }, [this] { actEditarExecute(); },
                        [this] { actBorrarExecute(); });
    acciones.Cerrar();

    m_canciones->Menu()->setObjectName(QStringLiteral("mnuCanciones"));
    // Song commands act on the current song row. After one runs, the whole view is refreshed and
    // kept on the current label, so both lists show the result.
    AgregarComandosDeCancion(
        m_canciones->Menu(), this, [this] { return m_canciones->IDActual(); },
        [this] { Refrescar(IDActual()); });
}

void TfrmDisqueras::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    Refrescar(-1);
}

TTSMZQuery* TfrmDisqueras::qryDisqueras() const
{
    return m_disqueras->Consulta();
}

TTSMZQuery* TfrmDisqueras::qryCanciones() const
{
    return m_canciones->Consulta();
}

TGrid* TfrmDisqueras::tvDisqueras() const
{
    return m_disqueras->Grid();
}

TGrid* TfrmDisqueras::tvCanciones() const
{
    return m_canciones->Grid();
}

int TfrmDisqueras::IDActual() const
{
    return m_disqueras->IDActual();
}

void TfrmDisqueras::Refrescar(int id)
{
    m_disqueras->Refrescar();
    if (id != -1)
        m_disqueras->Localizar(id);
    // The songs are always reloaded after the labels, because locating a row may change the
    // current label.
    CargarCanciones();
}

void TfrmDisqueras::CargarCanciones()
{
    // The detail is reopened with freshly built SQL for the current label each time, rather than
    // filtered in place.
    AbrirDetalle(m_canciones, SQLCancionesDeDisquera(IDActual()));
}

void TfrmDisqueras::actAgregarExecute()
{
    // NewItem returns -1 when no label was created, and then nothing is re-read.
    const int id = TFrmItem::NewItem<TFrmDisquera>(ObtenerConeccion());
    if (id != -1)
        Refrescar(id);
}

void TfrmDisqueras::actEditarExecute()
{
    int id = IDActual();
    // A negative id means there is no current label; && then skips EditItem, and the list is
    // re-read only when the edit reports success.
    if (id >= 0 && TFrmItem::EditItem<TFrmDisquera>(id, ObtenerConeccion()))
        Refrescar(id);
}

void TfrmDisqueras::actBorrarExecute()
{
    const int id = IDActual();
    // After a successful delete the list is re-read without locating a row, since the deleted id
    // is no longer there.
    if (id >= 0 && TFrmItem::DeleteItem<TFrmDisquera>(id, nullptr, true, true, ObtenerConeccion()))
        Refrescar(-1);
}
