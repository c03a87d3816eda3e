#include "CategoriasFrm.h"

#include "CategoriaFrm.h"
#include "ControlesVentana.h"
#include "CoolPanel.h"
#include "ListasBiblioteca.h"
#include "SelectItemFrm.h"
#include "TGrid.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

#include <memory>

namespace {
// The song columns, the role columns (performer first) after the title.
QList<TColumnDefinition> ColumnasDeCanciones(const TVistaDeColumnas& roles = {})
{
    TColumnDefinition clave =
        NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto, 90);
    clave.Sumario = TSumario::Cuenta;
    QList<TColumnDefinition> r{clave};
    if (roles.Columnas.isEmpty())
        r << NuevaColumna(QStringLiteral("InterpreteAMostrar"), QStringLiteral("Intérprete"),
                          TTipoColumna::Texto, 220);
    r << NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto, 250);
    for (const TColumnDefinition& c : roles.Columnas) {
        const bool interprete = c.FieldName == QLatin1String("Interprete");
        auto columna =
            NuevaColumna(c.FieldName, c.Caption, TTipoColumna::Texto, interprete ? 220 : 160);
        if (interprete)
            r.insert(1, columna);
        else
            r << columna;
    }
    return r << NuevaColumna(QStringLiteral("Genero"), QStringLiteral("Género"),
                             TTipoColumna::Texto, 80)
                    .Oculta()
             << NuevaColumna(QStringLiteral("FechaCategoria"), QStringLiteral("Fecha Cat"),
                             TTipoColumna::Fecha, 90)
                    .Oculta()
             << NuevaColumna(QStringLiteral("Fecha_Entrada"), QStringLiteral("Fecha entrada"),
                             TTipoColumna::Fecha, 90)
                    .Oculta()
             << NuevaColumna(QStringLiteral("Year"), QStringLiteral("Año"), TTipoColumna::Texto, 60)
                    .Oculta();
}
} // namespace

TfrmCategorias::TfrmCategorias(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmCategorias"));
    setWindowTitle(QStringLiteral("Manejo de categorias"));
    auto* capa = new QVBoxLayout(pnlMain());
    capa->addWidget(
        Titulo(pnlMain(), QStringLiteral("pnlTitulo"), QStringLiteral("Catálogo de categorias")));
    m_qryCategorias = new TTSMZQuery(nullptr, this);
    m_qryCategorias->SetName(QStringLiteral("qryCategorias"));
    m_qryCategorias->SetSQL(SQLListaCategorias());
    m_qryCategorias->Tag = 1;
    m_qryCanciones = new TTSMZQuery(nullptr, this);
    m_qryCanciones->SetName(QStringLiteral("qryCanciones"));
    m_qryCanciones->Tag = 1;
    m_qryPaquetes = new TTSMZQuery(nullptr, this);
    m_qryPaquetes->SetName(QStringLiteral("qryCancionesPack"));
    m_qryPaquetes->Tag = 1;

    auto* divisor = new QSplitter(pnlMain());
    m_tvCategorias =
        GridDeLista(divisor, QStringLiteral("tvCategorias"), m_qryCategorias,
                    {NuevaColumna(QStringLiteral("descripcion"), QStringLiteral("Descripción"),
                                  TTipoColumna::Texto, 200),
                     NuevaColumna(QStringLiteral("ColorCategoria"), QStringLiteral("Color"),
                                  TTipoColumna::Color, 40),
                     NuevaColumna(QStringLiteral("canciones"), QStringLiteral("Canciones"),
                                  TTipoColumna::Entero, 70),
                     NuevaColumna(QStringLiteral("Prioridad"), QStringLiteral("Prioridad"),
                                  TTipoColumna::Entero, 60),
                     NuevaColumna(QStringLiteral("AgruparInterpretes"), QStringLiteral("Agrupar"),
                                  TTipoColumna::Casilla, 60),
                     NuevaColumna(QStringLiteral("EsVestidura"), QStringLiteral("Vestidura"),
                                  TTipoColumna::Casilla, 60),
                     NuevaColumna(QStringLiteral("DuracionPromedio"),
                                  QStringLiteral("Dur. promedio"), TTipoColumna::Hora, 80)
                         .Oculta()});
    auto* derecha = new QSplitter(Qt::Vertical, divisor);
    m_tvCanciones =
        GridDeLista(derecha, QStringLiteral("tvCanciones"), m_qryCanciones, ColumnasDeCanciones());
    m_tvPaquete = GridDeLista(derecha, QStringLiteral("dbtvCancionesPack"), m_qryPaquetes,
                              ColumnasDeCanciones());
    divisor->setStretchFactor(1, 2);
    derecha->setStretchFactor(0, 3);
    capa->addWidget(divisor, 1);
    m_tvPaquete->SetFiltro([this](int fila) {
        return m_qryPaquetes
                   ->ValorEnFila(fila, m_qryPaquetes->FieldIndex(QStringLiteral("ID_Paquete")))
                   .toInt() == PaqueteActual();
    });

    connect(m_tvCategorias, &TGrid::FilaActualCambiada, this, [this](int) {
        if (m_refrescando == 0)
            CargarCanciones();
    });
    connect(m_tvCanciones, &TGrid::FilaActualCambiada, this, [this](int) { MostrarPaquete(); });
    for (auto [grid, dePaquete] : {std::pair{m_tvCanciones, false}, std::pair{m_tvPaquete, true}}) {
        HabilitarArrastre(grid, [this, dePaquete = dePaquete] {
            m_arrastradas = CancionesSeleccionadas(dePaquete);
            m_arrastreDePaquete = dePaquete;
        });
    }
    HabilitarSoltar(
        m_tvCategorias,
        [this](int fila) {
            return m_qryCategorias
                       ->ValorEnFila(fila, m_qryCategorias->FieldIndex(QStringLiteral("id")))
                       .toInt() != CategoriaActual();
        },
        [this](int fila) {
            MoverCancionesA(
                m_qryCategorias
                    ->ValorEnFila(fila, m_qryCategorias->FieldIndex(QStringLiteral("id")))
                    .toInt(),
                m_arrastradas);
        });

    const auto accion = [this](const char* nombre, const char* caption,
                               void (TfrmCategorias::*metodo)()) {
        return NuevaAccionDeMenu(QString::fromLatin1(nombre), QString::fromUtf8(caption), metodo);
    };
    auto* agregar = accion("actAgregar", "&Agregar", &TfrmCategorias::actAgregarExecute);
    auto* editar = accion("actEditar", "&Editar", &TfrmCategorias::actEditarExecute);
    auto* borrar = accion("actBorrar", "&Borrar", &TfrmCategorias::actBorrarExecute);
    auto* barajar = accion("actBarajar", "B&arajar", &TfrmCategorias::actBarajarExecute);
    auto* cerrar = NuevaAccion(this, QStringLiteral("actCerrar"), QStringLiteral("&Cerrar"));
    connect(cerrar, &QAction::triggered, this, [this] { close(); });
    auto* contraer =
        NuevaAccion(this, QStringLiteral("ActContraer"), QStringLiteral("Contraer todo"));
    connect(contraer, &QAction::triggered, m_tvCategorias, &TGrid::ContraerTodo);
    auto* expandir =
        NuevaAccion(this, QStringLiteral("actExpandir"), QStringLiteral("Expandir todo"));
    connect(expandir, &QAction::triggered, m_tvCategorias, &TGrid::ExpandirTodo);
    connect(m_tvCategorias, &TGrid::Activado, editar, [editar](int) { editar->trigger(); });
    for (auto [nombre, a] : {std::pair{"btnAgregar", agregar}, std::pair{"btnEditar", editar},
                             std::pair{"btnBorrar", borrar}, std::pair{"btnBarajar", barajar}})
        CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QString::fromLatin1(nombre), a));
    CapaBotones()->addStretch();
    CapaBotones()->addWidget(BotonDeAccion(pnlBotones(), QStringLiteral("btnCerrar"), cerrar));

    m_mnuCanciones = new QMenu(this);
    m_mnuCanciones->setObjectName(QStringLiteral("mnuCanciones"));
    AgregarComandosDeCancion(
        m_mnuCanciones, this, [this] { return CancionActual(); },
        [this] { RefrescarCategorias(-1); });
    m_mnuPaquetes = m_mnuCanciones->addMenu(QStringLiteral("Paquetes"));
    m_mnuPaquetes->setObjectName(QStringLiteral("mnuPaquetes"));
    m_mnuPaquetes->addAction(accion("actNuevoPaquete", "Agregar a paquete nuevo",
                                    &TfrmCategorias::actNuevoPaqueteExecute));
    m_mnuPaquetes->addAction(accion("ActAgregarAPaquete", "Agregar a paquete existente",
                                    &TfrmCategorias::ActAgregarAPaqueteExecute));
    m_mnuCanciones->addAction(accion("actSacarDePaquete", "Sacar canción de paquete",
                                     &TfrmCategorias::SacarDePaqueteExecute));
    m_mnuCanciones->addAction(accion("actPaqueteRenombrar", "Renombrar paquete",
                                     &TfrmCategorias::actPaqueteRenombrarExecute));
    m_mnuCanciones->addAction(
        accion("actBorrarPaquete", "Borrar paquete", &TfrmCategorias::BorrarPaqueteExecute));
    m_mnuCanciones->addSeparator();
    ComandoDeMenu(m_mnuCanciones, QStringLiteral("Ajustar columnas"), this, [this] {
        m_tvCanciones->AjustarColumnas();
        m_tvPaquete->AjustarColumnas();
    });
    ComandoDeMenu(m_mnuCanciones, QStringLiteral("Restaurar columnas"), this, [this] {
        BorrarConfiguracionDeVistas(this);
        close();
    });
    MenuEnGrid(m_tvCanciones, m_mnuCanciones, [this] { PrepararMenu(false); });
    MenuEnGrid(m_tvPaquete, m_mnuCanciones, [this] { PrepararMenu(true); });
}

QAction* TfrmCategorias::NuevaAccionDeMenu(const QString& nombre, const QString& caption,
                                           void (TfrmCategorias::*metodo)())
{
    auto* a = NuevaAccion(this, nombre, caption);
    connect(a, &QAction::triggered, this, [this, metodo] {
        try {
            (this->*metodo)();
        } catch (const Exception& e) {
            MostrarError(e.Message());
        }
    });
    return a;
}

QAction* TfrmCategorias::Accion(const QString& nombre) const
{
    return findChild<QAction*>(nombre);
}

void TfrmCategorias::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    for (TTSMZQuery* q : {m_qryCategorias, m_qryCanciones, m_qryPaquetes})
        q->SetConnection(ObtenerConeccion());
    RefrescarCategorias(-1);
}

int TfrmCategorias::CategoriaActual() const
{
    return EnteroDeFilaActual(m_tvCategorias, m_qryCategorias, QStringLiteral("id"));
}

QString TfrmCategorias::DescripcionActual() const
{
    return CategoriaActual() == -1 && !CursorEnFilaActual(m_tvCategorias, m_qryCategorias)
               ? QString()
               : m_qryCategorias->FieldByName(QStringLiteral("descripcion")).AsString();
}

bool TfrmCategorias::AgrupaInterpretes() const
{
    return CursorEnFilaActual(m_tvCategorias, m_qryCategorias) &&
           m_qryCategorias->FieldByName(QStringLiteral("AgruparInterpretes")).AsInteger() == 1;
}

int TfrmCategorias::PaqueteActual() const
{
    return EnteroDeFilaActual(m_tvCanciones, m_qryCanciones, QStringLiteral("ID_Paquete"));
}

int TfrmCategorias::CancionActual() const
{
    if (m_menuDePaquete)
        return EnteroDeFilaActual(m_tvPaquete, m_qryPaquetes, QStringLiteral("ID"));
    return PaqueteActual() == -1
               ? EnteroDeFilaActual(m_tvCanciones, m_qryCanciones, QStringLiteral("ID"))
               : -1;
}

void TfrmCategorias::CargarCanciones()
{
    const int categoria = CategoriaActual();
    QString roles;
    int posicion = -1;
    TVistaDeColumnas vista;
    if (dmZEL)
        dmZEL->AgregarColumnasDeRoles(&vista, posicion, roles, true, QStringLiteral("ai"),
                                      QStringLiteral("i"), ObtenerConeccion());
    const int nRoles =
        ObtenerEnteroSQL(ObtenerConeccion(), QStringLiteral("SELECT COUNT(*) FROM RolesArtistas"));
    // Roles made or renamed since the last load change the columns.
    QStringList campos;
    for (const TColumnDefinition& c : std::as_const(vista.Columnas))
        campos << c.FieldName + u'\t' + c.Caption;
    if (campos != m_columnasDeRoles) {
        m_columnasDeRoles = campos;
        m_tvCanciones->SetColumnas(ColumnasDeCanciones(vista));
        m_tvPaquete->SetColumnas(ColumnasDeCanciones(vista));
    }
    for (TTSMZQuery* q : {m_qryCanciones, m_qryPaquetes})
        if (q->Active())
            q->Close();
    m_qryCanciones->SetSQL(SQLCancionesDeCategoria(categoria, DescripcionActual(), roles, nRoles));
    m_qryCanciones->Open();
    if (categoria != -1) {
        m_qryPaquetes->SetSQL(SQLCancionesDePaquetes(categoria, roles));
        m_qryPaquetes->Open();
    }
    if (!m_qryCanciones->IsEmpty())
        m_tvCanciones->SeleccionarFilaFuente(0);
    MostrarPaquete();
}

void TfrmCategorias::MostrarPaquete()
{
    // The filter reads the current package: set it again to apply the new one.
    m_tvPaquete->SetFiltro([this](int fila) {
        return m_qryPaquetes->Active() &&
               m_qryPaquetes
                       ->ValorEnFila(fila, m_qryPaquetes->FieldIndex(QStringLiteral("ID_Paquete")))
                       .toInt() == PaqueteActual();
    });
}

void TfrmCategorias::RefrescarCategorias(int id)
{
    ++m_refrescando;
    const int actual = id == -1 ? CategoriaActual() : id;
    ReabrirEn(m_tvCategorias, m_qryCategorias, QStringLiteral("id"), actual);
    --m_refrescando;
    CargarCanciones();
}

QList<int> TfrmCategorias::CancionesSeleccionadas(bool vistaDePaquete) const
{
    TGrid* grid = vistaDePaquete ? m_tvPaquete : m_tvCanciones;
    TTSMZQuery* q = vistaDePaquete ? m_qryPaquetes : m_qryCanciones;
    QList<TFilaCancion> filas;
    const int id = q->FieldIndex(QStringLiteral("ID"));
    const int paquete = q->FieldIndex(QStringLiteral("ID_Paquete"));
    for (int f : FilasSeleccionadas(grid))
        filas << TFilaCancion{q->ValorEnFila(f, id).toInt(), q->ValorEnFila(f, paquete).toInt()};
    return CancionesDeFilas(filas, vistaDePaquete);
}

void TfrmCategorias::MoverCancionesA(int destino, const QList<int>& canciones)
{
    const int actual = CategoriaActual();
    if (destino == actual || canciones.isEmpty())
        return;
    const QString descripcion =
        ObtenerValorSQL(ObtenerConeccion(),
                        QStringLiteral("SELECT descripcion FROM categorias WHERE ID = ") +
                            QString::number(destino))
            .toString();
    if (!Confirmar(PreguntaMoverCanciones(destino, descripcion)))
        return;
    try {
        MoverCancionesACategoria(ObtenerConeccion(), canciones, actual, destino);
    } catch (const std::exception&) {
        MostrarError(
            QStringLiteral("Ocurrio un error, no todas las canciones se cambiaron de categoria"));
    }
    RefrescarCategorias(actual);
}

void TfrmCategorias::actAgregarExecute()
{
    const int id = TFrmItem::NewItem<TfrmCategoria>();
    if (id >= 0)
        RefrescarCategorias(id);
}

void TfrmCategorias::actEditarExecute()
{
    int id = CategoriaActual();
    if (id < 0)
        return;
    const QString antes = DescripcionActual();
    if (!TFrmItem::EditItem<TfrmCategoria>(id))
        return;
    const QString despues =
        ObtenerValorSQL(ObtenerConeccion(),
                        QStringLiteral("SELECT descripcion FROM categorias WHERE ID = ") +
                            QString::number(id))
            .toString();
    if (despues != antes)
        RenombrarCategoriaEnEventos(ObtenerConeccion(), id, antes, despues);
    RefrescarCategorias(id);
}

void TfrmCategorias::actBorrarExecute()
{
    const int id = CategoriaActual();
    if (id < 0)
        return;
    if (TFrmItem::DeleteItem<TfrmCategoria>(id, nullptr, true, true, ObtenerConeccion()))
        RefrescarCategorias(-1);
}

void TfrmCategorias::actBarajarExecute()
{
    const int id = CategoriaActual();
    if (id >= 0)
        BarajarCategoria(ObtenerConeccion(), id, DescripcionActual());
}

void TfrmCategorias::actNuevoPaqueteExecute()
{
    const int categoria = CategoriaActual();
    const QList<int> canciones = CancionesSeleccionadas(false);
    if (categoria < 0 || AgrupaInterpretes() || canciones.isEmpty())
        return;
    QString nombre;
    if (!Dialogos().PedirTexto(QStringLiteral("Nuevo paquete.."),
                               QStringLiteral("Nombre del paquete:"), nombre))
        return;
    const int paquete = NuevoPaquete(ObtenerConeccion(), categoria, nombre, canciones);
    RefrescarCategorias(categoria);
    if (m_qryCanciones->Locate(QStringLiteral("ID_Paquete"), paquete))
        m_tvCanciones->SeleccionarFilaDelCursor();
    MostrarPaquete();
}

void TfrmCategorias::ActAgregarAPaqueteExecute()
{
    const int categoria = CategoriaActual();
    const QList<int> canciones = CancionesSeleccionadas(false);
    if (categoria < 0 || AgrupaInterpretes() || canciones.isEmpty())
        return;
    std::unique_ptr<TfrmSelectItem> picker(
        TFrmBase::Crear<TfrmSelectItem>(this, ObtenerConeccion()));
    picker->setWindowTitle(QStringLiteral("Agregar a paquete existente"));
    picker->AsignarMultiple(false);
    picker->AsignarCampoClave(QStringLiteral("ID"));
    picker->AsignarCampoTexto(QStringLiteral("Nombre"));
    picker->AsignarSQL(QStringLiteral("SELECT ID, Nombre FROM Paquetes WHERE ID_Categoria = %1 AND "
                                      "ID <> %2")
                           .arg(categoria)
                           .arg(PaqueteActual()));
    if (picker->exec() != mrOk || picker->CantidadSeleccionados() == 0)
        return;
    const int paquete = picker->ObtenerSeleccionados().front().Clave.toInt();
    AgregarAPaquete(ObtenerConeccion(), paquete, canciones);
    RefrescarCategorias(categoria);
    if (m_qryCanciones->Locate(QStringLiteral("ID_Paquete"), paquete))
        m_tvCanciones->SeleccionarFilaDelCursor();
    MostrarPaquete();
}

void TfrmCategorias::actPaqueteRenombrarExecute()
{
    const int paquete = PaqueteActual();
    if (paquete < 0)
        return;
    QString nombre = ObtenerValorSQL(ObtenerConeccion(),
                                     QStringLiteral("SELECT Nombre FROM Paquetes WHERE ID = ") +
                                         QString::number(paquete))
                         .toString();
    if (!Dialogos().PedirTexto(QStringLiteral("Renombrar paquete ..."),
                               QStringLiteral("Nombre del paquete:"), nombre))
        return;
    RenombrarPaquete(ObtenerConeccion(), paquete, nombre);
    CargarCanciones();
    if (m_qryCanciones->Locate(QStringLiteral("ID_Paquete"), paquete))
        m_tvCanciones->SeleccionarFilaDelCursor();
}

void TfrmCategorias::BorrarPaqueteExecute()
{
    const int paquete = PaqueteActual();
    if (paquete < 0)
        return;
    const QString titulo = m_qryCanciones->FieldByName(QStringLiteral("Titulo")).AsString();
    if (!Confirmar(QStringLiteral("¿Esta seguro que queire borrar el paquete ") + titulo + u'?'))
        return;
    BorrarPaquete(ObtenerConeccion(), paquete);
    RefrescarCategorias(-1);
}

void TfrmCategorias::SacarDePaqueteExecute()
{
    const QList<int> canciones = CancionesSeleccionadas(true);
    if (canciones.isEmpty())
        return;
    if (!Confirmar(canciones.size() == 1
                       ? QStringLiteral("¿Esta seguro que desea sacar la canción del paquete?")
                       : QStringLiteral("¿Esta seguro que desea sacar las canciones del paquete?")))
        return;
    SacarCancionesDePaquete(ObtenerConeccion(), canciones);
    RefrescarCategorias(-1);
}

void TfrmCategorias::PrepararMenu(bool vistaDePaquete)
{
    m_menuDePaquete = vistaDePaquete;
    const bool real = CategoriaActual() >= 0;
    const bool paquetes = real && !AgrupaInterpretes();
    const bool filaPaquete = !vistaDePaquete && PaqueteActual() >= 0;
    const bool hayPaquetes =
        paquetes && ExisteFilaSQL(ObtenerConeccion(),
                                  QStringLiteral("SELECT ID FROM Paquetes WHERE ID_Categoria = ") +
                                      QString::number(CategoriaActual()));
    for (QAction* a : m_mnuCanciones->actions())
        a->setEnabled(true);
    m_mnuPaquetes->menuAction()->setEnabled(paquetes);
    Accion(QStringLiteral("actNuevoPaquete"))
        ->setEnabled(paquetes && !vistaDePaquete && !filaPaquete);
    Accion(QStringLiteral("ActAgregarAPaquete"))
        ->setEnabled(hayPaquetes && !vistaDePaquete && !filaPaquete);
    Accion(QStringLiteral("actSacarDePaquete"))->setEnabled(vistaDePaquete);
    Accion(QStringLiteral("actBorrarPaquete"))->setEnabled(filaPaquete && paquetes);
    Accion(QStringLiteral("actPaqueteRenombrar"))->setEnabled(filaPaquete);
    for (const char* nombre : {"mnuReproducir", "mnuMostrar", "mnuEditar"})
        findChild<QAction*>(QString::fromLatin1(nombre))->setEnabled(!filaPaquete);
}
