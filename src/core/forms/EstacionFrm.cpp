/*
 * Item form for one broadcaster. Siglas, name, computer and database name go through the base
 * form's AgregarTexto editors. The backup folder and the automatic-backup checkbox are plain
 * widgets kept in step by hand with the flow's Editores. The flow is created in FormCreate; after
 * that the lifecycle hooks (InitNewRecord, AfterLoad, AfterSave, LeerEditores) forward to it.
 * MostrarRespaldo copies Editores into the widgets and LeerEditores copies them back. Leaving the
 * siglas editor asks the flow to suggest a database name.
 */
#include "EstacionFrm.h"

#include "EnlaceDatos.h"
#include "EstacionZEL.h"
#include "TrabajoVentana.h"
#include "ZELdm.h"
#include "tsmDialogos.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
// Event filter that runs its callback on every FocusOut of the watched object and never consumes
// the event, so the widget still receives it.
class TSalidaDeFoco : public QObject
{
public:
    TSalidaDeFoco(QObject* padre, std::function<void()> f)
        : QObject(padre)
        , m_f(std::move(f))
    {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut)
            m_f();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> m_f;
};

// A bold section heading for the form layout; only the weight of the label's own font is changed.
QLabel* Seccion(QWidget* padre, const QString& texto, const QString& nombre)
{
    auto* l = new QLabel(texto, padre);
    l->setObjectName(nombre);
    QFont letra = l->font();
    letra.setBold(true);
    l->setFont(letra);
    return l;
}
} // namespace

const TClaseItem& TFrmEstacion::Clase()
{
    return ClaseEstacion();
}

TFrmEstacion::TFrmEstacion(QWidget* owner)
    : TFrmItem(owner, ClaseEstacion())
{
    setObjectName(QStringLiteral("FrmEstacion"));
    resize(500, 380);
    QWidget* pagina = tsDatosGenerales();
    CapaDatos()->addRow(Seccion(pagina, QStringLiteral("Datos de la estación:"),
                                QStringLiteral("lblDatosEstacion")));
    m_edSiglas = AgregarTexto(QStringLiteral("edSiglas"), QStringLiteral("&Siglas:"),
                              QStringLiteral("Siglas"));
    m_edNombre = AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre de la estación:"),
                              QStringLiteral("Nombre"));
    // The folder editor and its browse button share one form row through a horizontal layout, with
    // the editor taking all spare width (stretch 1).
    m_edDirectory = new QLineEdit(pagina);
    m_edDirectory->setObjectName(QStringLiteral("edDirectory"));
    auto* btnCarpeta = new QPushButton(QStringLiteral("..."), pagina);
    btnCarpeta->setObjectName(QStringLiteral("btnDirectory"));
    btnCarpeta->setAccessibleName(QStringLiteral("Elegir la carpeta de los respaldos"));
    btnCarpeta->setAutoDefault(false);
    btnCarpeta->setFixedWidth(30);
    QPalette paleta = btnCarpeta->palette();
    paleta.setColor(QPalette::Button, QColor(0xD2, 0xD2, 0xD2));
    paleta.setColor(QPalette::ButtonText, Qt::black);
    btnCarpeta->setPalette(paleta);
    Conectar(btnCarpeta, &QPushButton::clicked, this, &TFrmEstacion::ElegirCarpeta);
    auto* filaCarpeta = new QHBoxLayout;
    filaCarpeta->addWidget(m_edDirectory, 1);
    filaCarpeta->addWidget(btnCarpeta);
    auto* lblDirectory = new QLabel(QStringLiteral("&Ruta de los respaldos automáticos:"), pagina);
    lblDirectory->setObjectName(QStringLiteral("lblDirectory"));
    lblDirectory->setBuddy(m_edDirectory);
    CapaDatos()->addRow(lblDirectory, filaCarpeta);
    m_chkRespaldoAuto =
        new QCheckBox(QStringLiteral("&Generar respaldo automáticamente al entrar"), pagina);
    m_chkRespaldoAuto->setObjectName(QStringLiteral("chkRespaldoAuto"));
    CapaDatos()->addRow(QString(), m_chkRespaldoAuto);
    CapaDatos()->addRow(
        Seccion(pagina, QStringLiteral("Base de datos"), QStringLiteral("lblBaseDeDatos")));
    m_edComputadora = AgregarTexto(QStringLiteral("edComputadora"), QStringLiteral("C&omputadora:"),
                                   QStringLiteral("Computadora"));
    m_edBD = AgregarTexto(QStringLiteral("edBD"), QStringLiteral("Nombre de la &base de datos:"),
                          QStringLiteral("BD"));
    // Both the focus-out filter and editingFinished call edSiglasExit, so one exit can run it
    // twice. The filter is parented to the form and is destroyed with it.
    m_edSiglas->installEventFilter(new TSalidaDeFoco(this, [this] { edSiglasExit(); }));
    Conectar(m_edSiglas, &QLineEdit::editingFinished, this, &TFrmEstacion::edSiglasExit);
}

void TFrmEstacion::PrepararConeccion()
{
    // A connection passed by the caller wins. Otherwise the data module's broadcaster catalogue is
    // used when both the module and that database exist; with neither, no connection is assigned
    // here.
    if (ConeccionDada())
        TFrmItem::PrepararConeccion();
    else if (dmZEL && dmZEL->dbEstaciones())
        AsignarConeccion(dmZEL->dbEstaciones());
}

void TFrmEstacion::FormCreate()
{
    TFrmItem::FormCreate();
    // The raw pointer is taken before ownership moves to AsignarFlujo, so m_flujo stays valid as
    // long as the base form keeps the flow. Whenever the flow changes record, the form's data link
    // is read again.
    auto flujo = std::make_unique<TFlujoEstacion>(Dialogos(), Edicion());
    m_flujo = flujo.get();
    m_flujo->alCambiarRegistro = [this] { Enlace().Leer(); };
    AsignarFlujo(std::move(flujo));
}

void TFrmEstacion::MostrarRespaldo()
{
    m_edDirectory->setText(m_flujo->Editores.RutaRespaldo);
    m_chkRespaldoAuto->setChecked(m_flujo->Editores.RespaldoAutomatico);
}

void TFrmEstacion::InitNewRecord()
{
    // The flow sets its values first and MostrarRespaldo shows them; in the reverse order the
    // widgets would show whatever Editores held before.
    m_flujo->AlCrear();
    MostrarRespaldo();
}

void TFrmEstacion::AfterLoad()
{
    m_flujo->AlCargar();
    MostrarRespaldo();
}

void TFrmEstacion::AfterSave()
{
    m_flujo->AlGuardar();
}

void TFrmEstacion::LeerEditores()
{
    // The base class reads its own editors first; the two backup widgets, which nothing else
    // reads, are then written into the flow's Editores.
    TFrmItem::LeerEditores();
    TEditoresEstacion& e = m_flujo->Editores;
    e.RutaRespaldo = m_edDirectory->text();
    e.RespaldoAutomatico = m_chkRespaldoAuto->isChecked();
}

void TFrmEstacion::edSiglasExit()
{
    // m_flujo stays null until FormCreate, and focus or editing events can arrive before that. The
    // current database name is passed along with the siglas.
    if (m_flujo)
        m_flujo->SugerirBD(m_edSiglas->text(), m_edBD->text());
}

void TFrmEstacion::ElegirCarpeta()
{
    // The current path goes to the flow, and whatever the flow returns replaces the editor's text.
    m_edDirectory->setText(m_flujo->ElegirCarpetaDeRespaldos(m_edDirectory->text()));
}

int TFrmEstacion::NewItem(TZConnection* coneccion)
{
    // Instantiates the base class's template with this form type and passes the optional
    // connection through.
    return TFrmItem::NewItem<TFrmEstacion>(coneccion);
}

bool TFrmEstacion::EditItem(int id, TZConnection* coneccion)
{
    return TFrmItem::EditItem<TFrmEstacion>(id, coneccion);
}
