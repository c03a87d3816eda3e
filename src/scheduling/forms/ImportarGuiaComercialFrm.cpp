/*
 * Builds the commercial-log import dialog: a read-only file box with a browse button, the average
 * spot length, a choice between loading breaks by scheduled hour or by the @COMERCIALES command,
 * and two check boxes. The options live in the flow (TFlujoImportarGuiaComercial), which the base
 * form owns; the dialog keeps a plain pointer to it. LeerEditores copies the editors into the
 * options and MostrarOpciones copies them back. Each flow call that can change the options
 * (Buscar, AsignarArchivo) is run between the two, so choices already made survive it.
 * PedirOpcionesGuiaComercial runs the dialog modally and copies the options out on OK.
 */
#include "ImportarGuiaComercialFrm.h"

#include "ControlesVentana.h"
#include "EstructuraBDZel.h"
#include "TrabajoVentana.h"
#include "tsmDialogos.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <limits>
#include <memory>

TFrmImportarGuiaComercial::TFrmImportarGuiaComercial(QWidget* owner)
    : TFrmOKCancel(owner)
{
    setObjectName(QStringLiteral("FrmImportarGuiaComercial"));
    setWindowTitle(QStringLiteral("Importar guia comercial ..."));
    auto flujo = std::make_unique<TFlujoImportarGuiaComercial>(Dialogos());
    // The pointer is taken before the move, because the unique_ptr is empty once it has been
    // handed to AsignarFlujo.
    m_flujo = flujo.get();
    AsignarFlujo(std::move(flujo));
    auto* capa = new QFormLayout(pnlMain());
    m_edFileName = new QLineEdit(pnlMain());
    m_edFileName->setObjectName(QStringLiteral("edFileName"));
    // The file is set only by the browse button or by AsignarArchivo, never typed.
    m_edFileName->setReadOnly(true);
    auto* buscar = new QPushButton(QStringLiteral("..."), pnlMain());
    buscar->setObjectName(QStringLiteral("btnBuscarArchivo"));
    buscar->setAccessibleName(QStringLiteral("Buscar el archivo de la guia comercial"));
    auto* filaArchivo = new QHBoxLayout;
    filaArchivo->addWidget(m_edFileName);
    filaArchivo->addWidget(buscar);
    capa->addRow(
        Etiqueta(pnlMain(), QStringLiteral("&Archivo de la guia comercial:"), m_edFileName),
        filaArchivo);
    m_seDuracion = new QSpinBox(pnlMain());
    m_seDuracion->setObjectName(QStringLiteral("seDuracionPromedioSegundos"));
    // Each spot's row keeps its length as a time.
    m_seDuracion->setRange(0, std::numeric_limits<int>::max());
    // The open range is then narrowed to what the Duracion column of Programaciones accepts.
    LimitarAColumna(m_seDuracion, RangoDeColumnaZel(QStringLiteral("Programaciones"),
                                                    QStringLiteral("Duracion")));
    capa->addRow(Etiqueta(pnlMain(), QStringLiteral("&Duración promedio de los spots en segundos:"),
                          m_seDuracion),
                 m_seDuracion);
    m_rbPorReloj = new QRadioButton(QStringLiteral("Cargar cortes por hora progamada"), pnlMain());
    m_rbPorReloj->setObjectName(QStringLiteral("rbPorReloj"));
    m_rbPorComando =
        new QRadioButton(QStringLiteral("Cargar cortes por comando @COMERCIALES"), pnlMain());
    m_rbPorComando->setObjectName(QStringLiteral("rbPorComando"));
    capa->addRow(m_rbPorReloj);
    capa->addRow(m_rbPorComando);
    m_chkBorrarCortes = new QCheckBox(
        QStringLiteral("Borrar cortes existentes antes de importar la guia"), pnlMain());
    m_chkBorrarCortes->setObjectName(QStringLiteral("chkBorrarCortes"));
    capa->addRow(m_chkBorrarCortes);
    m_chkEtiquetaCorte =
        new QCheckBox(QStringLiteral("Incluir etiqueta de corte en la programación"), pnlMain());
    m_chkEtiquetaCorte->setObjectName(QStringLiteral("chkEtiquetaCorte"));
    capa->addRow(m_chkEtiquetaCorte);
    // The editors start from the flow's current options.
    MostrarOpciones();
    Conectar(buscar, &QPushButton::clicked, this, &TFrmImportarGuiaComercial::Buscar);
    resize(520, 240);
}

void TFrmImportarGuiaComercial::LeerEditores()
{
    TOpcionesGuiaComercial& o = m_flujo->Opciones();
    o.Archivo = m_edFileName->text();
    o.PorReloj = m_rbPorReloj->isChecked();
    o.DuracionPromedio = m_seDuracion->value();
    o.BorrarCortes = m_chkBorrarCortes->isChecked();
    o.EtiquetaCorte = m_chkEtiquetaCorte->isChecked();
}

void TFrmImportarGuiaComercial::MostrarOpciones()
{
    const TOpcionesGuiaComercial& o = m_flujo->Opciones();
    m_edFileName->setText(o.Archivo);
    m_seDuracion->setValue(o.DuracionPromedio);
    (o.PorReloj ? m_rbPorReloj : m_rbPorComando)->setChecked(true);
    m_chkBorrarCortes->setChecked(o.BorrarCortes);
    m_chkEtiquetaCorte->setChecked(o.EtiquetaCorte);
}

void TFrmImportarGuiaComercial::Buscar()
{
    // What the user already set is stored first, because MostrarOpciones rewrites every editor
    // from the options after the browse.
    LeerEditores();
    // When Buscar returns false the editors stay as they were.
    if (m_flujo->Buscar())
        MostrarOpciones();
}

void TFrmImportarGuiaComercial::AsignarArchivo(const QString& archivo)
{
    // The same read, call and show sequence as Buscar, so the other choices keep their current
    // values.
    LeerEditores();
    m_flujo->AsignarArchivo(archivo);
    MostrarOpciones();
}

bool PedirOpcionesGuiaComercial(QWidget* padre, TOpcionesGuiaComercial& opciones)
{
    // The unique_ptr deletes the dialog on every return path.
    std::unique_ptr<TFrmImportarGuiaComercial> d(TFrmBase::Crear<TFrmImportarGuiaComercial>(padre));
    // Only the file name comes from `opciones`; the other choices start from the flow's own
    // values.
    if (!opciones.Archivo.isEmpty())
        d->AsignarArchivo(opciones.Archivo);
    // On any result other than mrOk, `opciones` is left untouched.
    if (d->exec() != mrOk)
        return false;
    opciones = d->Opciones();
    return true;
}
