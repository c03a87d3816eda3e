/*
 * The song catalog window: a list of songs with the data module's role columns, and actions to
 * add, edit, delete, send, export, print, add categories or sound codes, play and show a song. The
 * list first opens a screen limited to kPrimeraPantalla rows; once painted, the full SQL is read
 * in the background, and m_primeraPantalla together with the list's reading state decides whether
 * "Cargando canciones..." shows. One song is edited in TFrmCancion and several in the mass-edit
 * form, while deleting, sending and the multi-edit question go through the TFlujoCanciones flow
 * made in FormCreate. A change that saves refreshes the list, and exporting and printing first
 * complete it.
 */
#include "CancionesFrm.h"

#include "ArtistasZEL.h"
#include "CancionFrm.h"
#include "CancionesZEL.h"
#include "ColumnasComunes.h"
#include "EdicionMasivaFrm.h"
#include "ExportarGridVentana.h"
#include "ListaDatos.h"
#include "ListasBiblioteca.h"
#include "SelectItemFrm.h"
#include "TGrid.h"
#include "TImpresorGrid.h"
#include "TiraBotones.h"
#include "TrabajoVentana.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmContextoTrabajo.h"
#include "tsmDialogos.h"
#include "tsmUtils.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {
// The role columns of the list (from the data module) with their field names.
struct TRolesDeLaLista
{
    // With no data module or no roles the query still gets an Interprete column, as NULL.
    QString select = QStringLiteral("NULL AS Interprete");
    QStringList campos;
    TVistaDeColumnas vista;
};

// The data module adds its role columns to the view with the aliases "ai" and "i"; without a
// module or with no roles the defaults stand: NULL Interprete, no fields, empty view.
TRolesDeLaLista RolesDeLaLista()
{
    TRolesDeLaLista r;
    if (!dmZEL)
        return r;
    int posicion = -1;
    QString roles;
    dmZEL->AgregarColumnasDeRoles(&r.vista, posicion, roles, true, QStringLiteral("ai"),
                                  QStringLiteral("i"));
    // Empty roles keep the NULL Interprete select, so the SQL always names that field.
    if (roles.isEmpty())
        return r;
    r.select = roles;
    for (const TColumnDefinition& c : r.vista.Columnas)
        r.campos << c.FieldName;
    return r;
}

// The key column sorts first, then the title, then the role columns in the data module's order,
// then the fixed columns, several of them hidden until the user shows them.
QList<TColumnDefinition> ColumnasDeLaLista(const TVistaDeColumnas& vista)
{
    QList<TColumnDefinition> c{ColumnaClave(80).Ordenada(0, 1), ColumnaTitulo(220)};
    // Each role column is copied, so only the list's copy of Interprete is made visible and 200
    // wide; the view passed in is not changed.
    for (TColumnDefinition col : vista.Columnas) {
        if (col.FieldName.compare(QStringLiteral("Interprete"), Qt::CaseInsensitive) == 0)
            col.Oculta(false).Ancho(200);
        c << col;
    }
    c << NuevaColumna(QStringLiteral("Categorias"), QStringLiteral("Categorías"),
                      TTipoColumna::Texto, 160)
      << NuevaColumna(QStringLiteral("Album"), QStringLiteral("Album"), TTipoColumna::Texto, 120)
             .Oculta()
      << NuevaColumna(QStringLiteral("Year"), QStringLiteral("Año"), TTipoColumna::Texto, 50)
             .Oculta()
      << NuevaColumna(QStringLiteral("Ritmo"), QStringLiteral("Ritmo"), TTipoColumna::Entero, 50)
             .Oculta()
      << NuevaColumna(QStringLiteral("Ranking"), QStringLiteral("Ranking"), TTipoColumna::Estrellas,
                      80)
             .Oculta()
      << NuevaColumna(QStringLiteral("Idioma"), QStringLiteral("Idioma"), TTipoColumna::Texto, 80)
             .Oculta()
      << NuevaColumna(QStringLiteral("Disquera"), QStringLiteral("Disquera"), TTipoColumna::Texto,
                      100)
             .Oculta()
      << ColumnaDuracion(70, QStringLiteral("DuracionTime"))
      << NuevaColumna(QStringLiteral("Fecha_Entrada"), QStringLiteral("Entrada"),
                      TTipoColumna::Fecha, 80)
             .Oculta()
      << NuevaColumna(QStringLiteral("Genero"), QStringLiteral("Género"), TTipoColumna::Texto, 70)
      << NuevaColumna(QStringLiteral("BPM"), QStringLiteral("BPM"), TTipoColumna::Texto, 40)
             .Oculta()
      << NuevaColumna(QStringLiteral("CodigosSonoros"), QStringLiteral("Códigos sonoros"),
                      TTipoColumna::Texto, 120)
      << NuevaColumna(QStringLiteral("EstadoAnimo"), QStringLiteral("Animo"), TTipoColumna::Entero,
                      50)
      << NuevaColumna(QStringLiteral("Versiones"), QStringLiteral("Versiones"),
                      TTipoColumna::Entero, 60)
      << NuevaColumna(QStringLiteral("Archivos"), QStringLiteral("Archivos"), TTipoColumna::Texto,
                      260);
    // The first column is the key, and its footer counts the rows.
    c.first().ConSumario(TSumario::Cuenta, QStringLiteral("%1 canciones"));
    return c;
}
} // namespace

// Dragged songs carry their IDs in this format as Latin-1 text, and their keys as plain text, one
// per line.
const QString kFormatoCanciones = QStringLiteral("application/x-zel-canciones");

TfrmCanciones::TfrmCanciones(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmCanciones"));
    setWindowTitle(QStringLiteral("Manejo de canciones"));
    EsquinaConUnClic();
    auto* capa = new QVBoxLayout(pnlMain());
    capa->addWidget(
        Titulo(pnlMain(), QStringLiteral("pnlTitulo"), QStringLiteral("Catálogo de canciones")));
    // Both queries share the role select and fields; only the first-screen one is limited by
    // kPrimeraPantalla.
    const TRolesDeLaLista roles = RolesDeLaLista();
    m_sqlCompleta = SQLListaCanciones(roles.select, roles.campos);
    m_sqlPrimeraPantalla = SQLListaCanciones(roles.select, roles.campos, kPrimeraPantalla);
    m_lista =
        new TListaDatos(pnlMain(), QStringLiteral("grdCanciones"), QStringLiteral("tvCanciones"),
                        QStringLiteral("qryCanciones"), m_sqlPrimeraPantalla);
    m_lista->Grid()->SetColumnas(ColumnasDeLaLista(roles.vista));
    m_lista->Grid()->Vista()->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Nombrar(m_lista->Grid()->Vista(), QStringLiteral("Catálogo de canciones"));
    FocoAlMostrar(this, m_lista->Grid()->Vista());
    capa->addWidget(m_lista);

    // Editing, deleting, sending and the row menu entries are allowed only while the list has at
    // least one row.
    const auto hayFila = [this] { return m_lista->NumeroDeFilas() > 0; };
    TAccionesLista acciones(this, m_lista);
    acciones.Agregar(QStringLiteral("actAgregar"), QStringLiteral("&Agregar"),
                     [this] { Agregar(); });
    auto* editar =
        acciones.Agregar(QStringLiteral("actEditar"), QStringLiteral("&Editar"),
                         [this] { Editar(); }, {.permitida = hayFila, .alActivar = true});
    acciones.Agregar(QStringLiteral("actBorrar"), QStringLiteral("&Borrar"), [this] { Borrar(); },
                     {.permitida = hayFila});
    // Sending is offered only when the configuration names a target computer or a 7-Zip folder,
    // ignoring blanks.
    m_actEnviar = acciones.Agregar(QStringLiteral("actEnviar"), QStringLiteral("Envia&r"),
                                   [this] { Enviar(); },
                                   {.permitida = hayFila, .ofrecida = [] {
                                        const TConfiguracionKestro& c = ConfiguracionKestro();
                                        return !c.EnviarComputadora.trimmed().isEmpty() ||
                                               !c.EnviarCarpeta7Zip.trimmed().isEmpty();
                                    }});
    acciones.Agregar(QStringLiteral("actExportar"), QStringLiteral("E&xportar"),
                     [this] { Exportar(); });
    acciones.Agregar(QStringLiteral("actImprimir"), QStringLiteral("&Imprimir"),
                     [this] { Imprimir(); });
    // What only the list's menu offers.
    const auto deMenu = [&](const char* nombre, const QString& caption, std::function<void()> f,
                            std::function<bool()> permitida = {}) {
        return acciones.Agregar(QString::fromLatin1(nombre), caption, std::move(f),
                                {.permitida = std::move(permitida), .boton = false});
    };
    auto* categorias = deMenu(
        "actAgregarCategorias", QStringLiteral("Agregar categorías"),
        [this] { AgregarCategorias(); }, hayFila);
    auto* codigos = deMenu(
        "actAgregarCodigosSonoros", QStringLiteral("Agregar códigos sonoros"),
        [this] { AgregarCodigosSonoros(); }, hayFila);
    auto* reproducir = deMenu(
        "actReproducir", QStringLiteral("Reproducir"),
        [this] {
            if (dmZEL)
                dmZEL->EscucharCancion(m_lista->IDActual());
        },
        hayFila);
    auto* mostrar = deMenu(
        "actMostrar", QStringLiteral("Mostrar"),
        [this] {
            if (dmZEL)
                dmZEL->MostrarCancion(m_lista->IDActual());
        },
        hayFila);
    auto* ajustar = deMenu("actAjustarColumnas", QStringLiteral("Ajustar ancho de columnas"),
                           [this] { m_lista->Grid()->AjustarColumnas(); });
    // The design's layout comes back, and the window no longer stores its own on closing.
    auto* restaurar = deMenu("actRestaurarColumnas", QStringLiteral("Restaurar columnas"),
                             [this] { BorrarConfiguracionDeVistas(m_lista->Grid()); });
    // The list's context menu shows these entries in this order.
    for (QAction* a : {reproducir, mostrar, editar, categorias, codigos, ajustar, restaurar})
        m_lista->AgregarAlMenu(a);
    // A header click sorts by the column, then by the artist and the title; the wheel moves the
    // current song one row per notch.
    OrdenarComoCanciones(m_lista->Grid(), [this] { return NombresDeRoles(ObtenerConeccion()); });
    RuedaMueveFila(m_lista->Grid());
    // The selected songs can be dragged to the windows that take them.
    HabilitarArrastre(m_lista->Grid(), {}, [this](QMimeData& datos) { LlenarArrastre(datos); });
    acciones.Cerrar();
    // "Cargando canciones..." stands just before "Cerrar".
    m_lblCargando = new QLabel(QStringLiteral("Cargando canciones..."), pnlBotones());
    m_lblCargando->setObjectName(QStringLiteral("lblCargando"));
    m_lblCargando->hide();
    // After acciones.Cerrar() the last item of the button layout is "Cerrar", so count() - 1
    // places the label just before it.
    CapaBotones()->insertWidget(CapaBotones()->count() - 1, m_lblCargando);
    // Each finished read hides or shows the loading label and re-evaluates which actions are
    // allowed.
    Conectar(m_lista, &TListaDatos::Leida, this, [this] {
        MostrarCarga();
        m_lista->ActualizarAcciones();
    });
}

TfrmCanciones::~TfrmCanciones() = default;

void TfrmCanciones::FormCreate()
{
    // The window's connection has opened the first screen of songs; the whole list is read on a
    // worker connection once it has been painted.
    TFrmBtnPanel::FormCreate();
    // The flow is made here, so Editar, Borrar and Enviar need FormCreate to have run first.
    m_flujo = std::make_unique<TFlujoCanciones>(Dialogos(), ObtenerConeccion());
    // A query already open keeps its rows and only selects the cursor's row; otherwise the first
    // screen is read now.
    if (m_lista->Consulta()->Active())
        m_lista->Grid()->SeleccionarFilaDelCursor();
    else
        m_lista->Refrescar();
    // From here on every refresh reads the full SQL, not the limited one.
    m_lista->Consulta()->SetSQL(m_sqlCompleta);
    // A first screen with fewer rows than the limit already holds every song, so no background
    // read is scheduled.
    m_primeraPantalla = m_lista->NumeroDeFilas() >= kPrimeraPantalla;
    m_lista->ActualizarAcciones();
    MostrarCarga();
    if (m_primeraPantalla)
        AlPrimerPintado(m_lista->Grid()->Vista()->viewport(), [this] {
            // Checked again because closing or a refresh before the first paint already cleared
            // the flag.
            if (m_primeraPantalla)
                Refrescar();
        });
}

void TfrmCanciones::done(int resultado)
{
    // The background read stops before the dialog closes, and the label is updated for the stopped
    // state.
    m_primeraPantalla = false;
    m_lista->DetenerLectura();
    MostrarCarga();
    TFrmBtnPanel::done(resultado);
}

bool TfrmCanciones::ListaCompleta() const
{
    // The list is complete only when no first-screen read is pending and no background read is
    // running.
    return !m_primeraPantalla && !m_lista->Leyendo();
}

// A list still on its first screen starts the full read, then waits under the busy cursor until
// the read ends.
void TfrmCanciones::CompletarLista()
{
    if (m_primeraPantalla)
        Refrescar();
    TGuardaCursorEspera espera;
    m_lista->TerminarLectura();
}

void TfrmCanciones::Refrescar(int localizar)
{
    // The full SQL is being read from now on, so the first-screen state ends here; `localizar` is
    // the ID the read should find.
    m_primeraPantalla = false;
    m_lista->RefrescarEnSegundoPlano(localizar);
    m_lista->ActualizarAcciones();
    MostrarCarga();
}

void TfrmCanciones::MostrarCarga()
{
    m_lblCargando->setVisible(!ListaCompleta());
}

QList<int> TfrmCanciones::Seleccionadas() const
{
    QList<int> ids;
    TTSMZQuery* q = m_lista->Consulta();
    // Each selected row gives the integer of its ID column, in the order FilasSeleccionadas
    // returns the rows.
    const int columna = q->FieldIndex(QStringLiteral("ID"));
    for (int fila : FilasSeleccionadas(m_lista->Grid()))
        ids << q->ValorEnFila(fila, columna).toInt();
    return ids;
}

void TfrmCanciones::LlenarArrastre(QMimeData& datos) const
{
    QList<int> ids;
    QStringList claves;
    TTSMZQuery* q = m_lista->Consulta();
    const int columnaID = q->FieldIndex(QStringLiteral("ID"));
    const int columnaClave = q->FieldIndex(QStringLiteral("Clave"));
    for (int fila : FilasSeleccionadas(m_lista->Grid())) {
        ids << q->ValorEnFila(fila, columnaID).toInt();
        claves << q->ValorEnFila(fila, columnaClave).toString();
    }
    datos.setData(kFormatoCanciones, ListaDeIDs(ids).toLatin1());
    datos.setText(claves.join(u'\n'));
}

void TfrmCanciones::Agregar()
{
    // A negative ID means nothing was saved; otherwise the refresh locates the new song.
    const int id = TFrmItem::NewItem<TFrmCancion>(ObtenerConeccion());
    if (id < 0)
        return;
    Refrescar(id);
}

void TfrmCanciones::Editar()
{
    const QList<int> ids = Seleccionadas();
    if (ids.isEmpty())
        return;
    bool guardado = false;
    // One song opens its own form; several first ask the flow with their count, and only on its
    // yes open the mass-edit form.
    if (ids.size() == 1) {
        int id = ids.first();
        guardado = TFrmItem::EditItem<TFrmCancion>(id, ObtenerConeccion());
    } else if (m_flujo->EditarVarias(int(ids.size()))) {
        guardado = TFrmEdicionMasiva::EditarCanciones(this, ids, ObtenerConeccion());
    }
    if (guardado)
        Refrescar();
}

void TfrmCanciones::Borrar()
{
    bool borradas = false;
    // Nothing changes on screen when SinFalla reports a failure or the flow deletes nothing.
    if (!SinFalla([&] { borradas = m_flujo->Borrar(Seleccionadas()); }) || !borradas)
        return;
    // The selection is cleared before the refresh, as the deleted rows leave the list.
    m_lista->Grid()->Vista()->clearSelection();
    Refrescar();
}

void TfrmCanciones::Enviar()
{
    const QList<int> ids = Seleccionadas();
    if (ids.isEmpty())
        return;
    const TTrabajoVentana trabajo({pnlMain(), pnlBotones()});
    // The flow receives the selected IDs and the work's context, with the main and button panels
    // handed to the work window.
    trabajo.Ejecutar([this, &ids](const TContextoTrabajo& c) { m_flujo->Enviar(ids, c); });
}

void TfrmCanciones::AgregarCategorias()
{
    const QList<int> canciones = Seleccionadas();
    if (canciones.isEmpty())
        return;
    // The chosen categories' keys as integers; an empty choice adds nothing and skips the refresh.
    const QList<int> ids = ClavesEnteras(ElegirItems(this, TFlujoCanciones::PeticionCategorias()));
    if (!ids.isEmpty() &&
        SinFalla([&] { AgregarCategoriasACanciones(ObtenerConeccion(), canciones, ids); }))
        Refrescar();
}

void TfrmCanciones::AgregarCodigosSonoros()
{
    const QList<int> canciones = Seleccionadas();
    if (canciones.isEmpty())
        return;
    const QList<int> ids =
        ClavesEnteras(ElegirItems(this, TFlujoCanciones::PeticionCodigosSonoros()));
    // The codes are added to every selected song on the window's connection, and the list
    // refreshes only when that succeeds.
    if (!ids.isEmpty() &&
        SinFalla([&] { AgregarCodigosSonorosACanciones(ObtenerConeccion(), canciones, ids); }))
        Refrescar();
}

void TfrmCanciones::Exportar()
{
    // Every song goes out: the whole list first.
    CompletarLista();
    // The visible view is exported with the suggested name and the Excel, HTML and text filters.
    ExportarConDialogo(m_lista->Grid()->VistaVisible(QStringLiteral("Listado de canciones")),
                       {.sugerido = QStringLiteral("Canciones.xlsx"),
                        .filtro = QStringLiteral("Excel (*.xlsx);;WEB (*.html);;Texto (*.txt)")});
}

void TfrmCanciones::Imprimir()
{
    PrepararListado()->VistaPrevia(this);
}

std::unique_ptr<TImpresorGrid> TfrmCanciones::PrepararListado()
{
    // Every song is printed: the whole list first.
    CompletarLista();
    auto impresor = std::make_unique<TImpresorGrid>(
        m_lista->Grid()->VistaVisible(QStringLiteral("Listado de canciones")));
    // The printed list is prepared without a page footer.
    impresor->SetPieDePagina(false);
    return impresor;
}
