/*
 * A dialog to pick a sound code from a combo box filled by a query, or to add a new one with the
 * "..." button through TFrmCodigoSonoro. Elegir is the entry point: it preselects the given id,
 * runs the dialog modally and, on OK, returns the chosen id and its text. LeerEditores hands the
 * chosen id to the flow object, which AsignarFlujo takes over while m_flujo keeps a plain pointer
 * to it.
 */
#include "SeleccionarCodigoSonoroFrm.h"

#include "CodigoSonoroFrm.h"
#include "DisquerasZEL.h"
#include "EleccionesCancion.h"
#include "EnlaceDatos.h"
#include "ListasBiblioteca.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

TFrmSeleccionarCodigoSonoro::TFrmSeleccionarCodigoSonoro(QWidget* owner)
    : TFrmOKCancel(owner)
{
    auto flujo = std::make_unique<TFlujoElegirCodigoSonoro>(Dialogos());
    // Taken before the move, since the unique_ptr is empty afterwards.
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    setObjectName(QStringLiteral("FrmSeleccionarCodigoSonoro"));
    setWindowTitle(QStringLiteral("Seleccionar código sonoro"));
    resize(420, 120);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* fila = new QHBoxLayout;
    m_cbCodigoSonoro = new QComboBox(pnlMain());
    m_cbCodigoSonoro->setObjectName(QStringLiteral("cbCodigoSonoro"));
    m_btnNuevo = new QPushButton(QStringLiteral("..."), pnlMain());
    m_btnNuevo->setObjectName(QStringLiteral("btnNuevoCodigoSonoro"));
    m_btnNuevo->setToolTip(QStringLiteral("Agregar código sonoro ..."));
    Nombrar(m_btnNuevo, m_btnNuevo->toolTip());
    m_btnNuevo->setAutoDefault(false);
    m_btnNuevo->setMaximumWidth(32);
    // A new code that cannot be saved or listed is shown; the choice stays as it was.
    Conectar(m_btnNuevo, &QPushButton::clicked, this, [this] { NuevoCodigoSonoro(); });
    fila->addWidget(EtiquetaNombrada(pnlMain(), QStringLiteral("C&ódigo sonoro:"), m_cbCodigoSonoro,
                                     QStringLiteral("lblCodigoSonoro")));
    fila->addWidget(m_cbCodigoSonoro, 1);
    fila->addWidget(m_btnNuevo);
    capa->addLayout(fila);
    capa->addStretch();
}

void TFrmSeleccionarCodigoSonoro::FormCreate()
{
    TFrmOKCancel::FormCreate();
    Llenar();
}

void TFrmSeleccionarCodigoSonoro::Llenar()
{
    const QVariant actual = m_cbCodigoSonoro->currentData();
    LlenarCombo(m_cbCodigoSonoro, OpcionesDeConsulta(ObtenerConeccion(), SQLCodigosSonoros()));
    // Keeps the choice across a refill; when that code is no longer listed, findData gives -1 and
    // nothing is selected.
    m_cbCodigoSonoro->setCurrentIndex(m_cbCodigoSonoro->findData(actual));
}

int TFrmSeleccionarCodigoSonoro::ObtenerCodigoSonoro() const
{
    // -1 when nothing is selected.
    return m_cbCodigoSonoro->currentIndex() < 0 ? -1 : m_cbCodigoSonoro->currentData().toInt();
}

QString TFrmSeleccionarCodigoSonoro::ObtenerTextoCodigoSonoro() const
{
    return m_cbCodigoSonoro->currentIndex() < 0 ? QString() : m_cbCodigoSonoro->currentText();
}

void TFrmSeleccionarCodigoSonoro::AsignarCodigoSonoro(int id)
{
    m_cbCodigoSonoro->setCurrentIndex(m_cbCodigoSonoro->findData(id));
}

void TFrmSeleccionarCodigoSonoro::NuevoCodigoSonoro()
{
    const int id = TFrmItem::NewItem<TFrmCodigoSonoro>(ObtenerConeccion());
    // Refilled in any case; an id of -1 means no code was added, so the choice stays as Llenar
    // kept it.
    Llenar();
    if (id != -1)
        AsignarCodigoSonoro(id);
}

void TFrmSeleccionarCodigoSonoro::LeerEditores()
{
    m_flujo->Codigo = ObtenerCodigoSonoro();
}

bool TFrmSeleccionarCodigoSonoro::Elegir(QWidget* padre, int& codigo, QString& nombre)
{
    // The unique_ptr deletes the dialog on every return.
    std::unique_ptr<TFrmSeleccionarCodigoSonoro> f(Crear<TFrmSeleccionarCodigoSonoro>(padre));
    f->AsignarCodigoSonoro(codigo);
    // On cancel `codigo` and `nombre` are left as they were.
    if (f->exec() != mrOk)
        return false;
    codigo = f->ObtenerCodigoSonoro();
    nombre = f->ObtenerTextoCodigoSonoro();
    return true;
}
