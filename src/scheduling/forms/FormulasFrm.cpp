#include "FormulasFrm.h"

#include "EdicionFormula.h"
#include "FormulaFrm.h"
#include "ListaDatos.h"
#include "ListasProgramacion.h"
#include "ReglasFrm.h"
#include "TGrid.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

TfrmFormulas::TfrmFormulas(QWidget* owner)
    : TFrmBtnPanel(owner)
{
    setObjectName(QStringLiteral("frmFormulas"));
    setWindowTitle(QStringLiteral("Catálogo de formulas de programación"));
    auto* capa = new QVBoxLayout(pnlMain());
    capa->addWidget(TituloDeLista(pnlMain(), QStringLiteral("Formulas de programación")));
    m_lista = new TListaDatos(
        pnlMain(), QStringLiteral("cxGrid1"), QStringLiteral("tvFormulas"),
        QStringLiteral("qryFormulas"),
        QStringLiteral("SELECT f.ID, id_regla, QryGlobal, EventoGlobal, f.Nombre, r.Descripcion as "
                       "Regla, CAST(EXISTS(SELECT id FROM asignacion WHERE id_formula = f.id) AS "
                       "UNSIGNED) AS asignadaAHora FROM formulas f LEFT JOIN reglas r ON "
                       "f.id_regla = r.id ORDER BY nombre"));
    TColumnDefinition nombre =
        NuevaColumna(QStringLiteral("Nombre"), QStringLiteral("Nombre"), TTipoColumna::Texto, 320)
            .Ordenada(0, 1)
            .ConSumario(TSumario::Cuenta, QStringLiteral("Total = %1"));
    m_lista->Grid()->SetColumnas(
        {nombre,
         NuevaColumna(QStringLiteral("Regla"), QStringLiteral("Regla"), TTipoColumna::Texto, 260),
         NuevaColumna(QStringLiteral("asignadaAHora"), QStringLiteral("Asignada"),
                      TTipoColumna::Casilla, 70)});
    m_lista->Grid()->SetSoloLectura(true);
    m_lista->Grid()->Vista()->setAccessibleName(QStringLiteral("Formulas de programación"));
    MenuConTeclado(m_lista->Grid()->Vista());
    capa->addWidget(m_lista, 1);
    const auto conFila = [this] { return m_lista->NumeroDeFilas() > 0; };
    auto* agregar =
        m_lista->AgregarAccion(this, QStringLiteral("actAgregar"), QStringLiteral("&Agregar"),
                               [this] { actAgregarExecute(); });
    auto* editar = m_lista->AgregarAccion(
        this, QStringLiteral("actEditar"), QStringLiteral("&Editar"),
        [this] { actEditarExecute(); }, conFila);
    auto* borrar = m_lista->AgregarAccion(
        this, QStringLiteral("actBorrar"), QStringLiteral("&Borrar"),
        [this] { actBorrarExecute(); }, conFila);
    auto* duplicar = m_lista->AgregarAccion(
        this, QStringLiteral("actDuplicar"), QStringLiteral("Duplicar"),
        [this] { actDuplicarExecute(); }, conFila);
    auto* cerrar = m_lista->AgregarAccion(this, QStringLiteral("actCerrar"),
                                          QStringLiteral("&Cerrar"), [this] { close(); });
    connect(m_lista, &TListaDatos::Activada, editar, &QAction::trigger);
    BotonesDeLista(this, m_lista, {agregar, editar, borrar, duplicar}, cerrar);
}

void TfrmFormulas::FormCreate()
{
    TFrmBtnPanel::FormCreate();
    Refrescar();
}

void TfrmFormulas::Refrescar(int id)
{
    m_lista->Refrescar();
    if (id > 0)
        m_lista->Localizar(id);
    m_lista->ActualizarAcciones();
}

void TfrmFormulas::actAgregarExecute()
{
    const int id = TfrmFormula::Agregar(this, ObtenerConeccion());
    Refrescar(id);
}

void TfrmFormulas::actEditarExecute()
{
    const int id = m_lista->IDActual();
    if (id > 0 && TfrmFormula::Editar(id, this, ObtenerConeccion()))
        Refrescar(id);
}

void TfrmFormulas::actDuplicarExecute()
{
    const int id = m_lista->IDActual();
    if (id <= 0)
        return;
    QString nombre;
    if (!Dialogos().PedirTexto(QStringLiteral("Duplicación de formula"),
                               QStringLiteral("Nombre de la nueva formula: "), nombre) ||
        nombre.trimmed().isEmpty())
        return;
    try {
        Refrescar(DuplicarFormula(ObtenerConeccion(), id, nombre));
    } catch (const Exception& e) {
        Dialogos().Mensaje(e.Message(), TTipoMensaje::Informacion, mbOK);
    }
}

void TfrmFormulas::actBorrarExecute()
{
    const int id = m_lista->IDActual();
    if (id <= 0)
        return;
    try {
        const QString pregunta = PreguntaBorrarFormula(ObtenerConeccion(), id);
        const bool usada = pregunta.startsWith(QLatin1String("Hay horas"));
        if (Dialogos().Mensaje(pregunta,
                               usada ? TTipoMensaje::Advertencia : TTipoMensaje::Confirmacion,
                               mbYesNo) != mrYes)
            return;
        BorrarFormula(ObtenerConeccion(), id);
    } catch (const std::exception& e) {
        Dialogos().Mensaje(MensajeDeExcepcion(e), TTipoMensaje::Error, mbOK);
    }
    Refrescar();
}

namespace {
template <class T> void Mostrar(QWidget* anfitrion)
{
    if (auto* actual = qobject_cast<T*>(TFrmBase::FormaIncrustada()))
        if (actual->isVisible())
            return;
    TFrmBase::MostrarIncrustada<T>(anfitrion);
}
} // namespace

void MostrarReglas(QWidget* anfitrion)
{
    Mostrar<TfrmReglas>(anfitrion);
}

void MostrarFormulas(QWidget* anfitrion)
{
    Mostrar<TfrmFormulas>(anfitrion);
}
