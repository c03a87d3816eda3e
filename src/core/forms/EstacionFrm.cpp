#include "EstacionFrm.h"

#include "EstacionZEL.h"
#include "FormasZEL.h"
#include "InicioZEL.h"
#include "ItemCatalogo.h"
#include "TsmDBUtils.h"
#include "tsmDialogos.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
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
} // namespace

TFrmEstacion::TFrmEstacion(QWidget* owner, TZConnection* coneccion)
    : TFrmOKCancel(owner)
    , m_catalogo(coneccion)
{
    setObjectName(QStringLiteral("FrmEstacion"));
    resize(470, 330);
    auto* capa = new QVBoxLayout(pnlMain());
    auto* grpDatos = new QGroupBox(QStringLiteral("Datos de la estación:"), pnlMain());
    grpDatos->setObjectName(QStringLiteral("grpDatos"));
    auto* g1 = new QGridLayout(grpDatos);
    m_edSiglas = EditorConEtiqueta(g1, QStringLiteral("edSiglas"), QStringLiteral("&Siglas:"));
    m_edNombre = EditorConEtiqueta(g1, QStringLiteral("edNombre"),
                                   QStringLiteral("&Nombre de la estación:"));
    m_edDirectory = EditorConEtiqueta(g1, QStringLiteral("edDirectory"),
                                      QStringLiteral("&Ruta de los respaldos automáticos:"));
    auto* btnCarpeta = new QPushButton(QStringLiteral("..."), grpDatos);
    btnCarpeta->setObjectName(QStringLiteral("btnDirectory"));
    btnCarpeta->setAutoDefault(false);
    btnCarpeta->setFixedWidth(30);
    g1->addWidget(btnCarpeta, g1->rowCount() - 1, 2);
    connect(btnCarpeta, &QPushButton::clicked, this, &TFrmEstacion::ElegirCarpeta);
    m_chkRespaldoAuto =
        new QCheckBox(QStringLiteral("&Generar respaldo automáticamente al entrar"), grpDatos);
    m_chkRespaldoAuto->setObjectName(QStringLiteral("chkRespaldoAuto"));
    g1->addWidget(m_chkRespaldoAuto, g1->rowCount(), 1, 1, 2);
    capa->addWidget(grpDatos);

    auto* grpBD = new QGroupBox(QStringLiteral("Base de datos"), pnlMain());
    grpBD->setObjectName(QStringLiteral("grpBD"));
    auto* g2 = new QGridLayout(grpBD);
    m_edComputadora =
        EditorConEtiqueta(g2, QStringLiteral("edComputadora"), QStringLiteral("C&omputadora:"));
    m_edBD = EditorConEtiqueta(g2, QStringLiteral("edBD"),
                               QStringLiteral("Nombre de la &base de datos:"));
    capa->addWidget(grpBD);
    m_edSiglas->installEventFilter(new TSalidaDeFoco(this, [this] { edSiglasExit(); }));
    connect(m_edSiglas, &QLineEdit::editingFinished, this, &TFrmEstacion::edSiglasExit);
}

TFrmEstacion::~TFrmEstacion() = default;

void TFrmEstacion::PrepararConeccion()
{
    AsignarConeccion(m_catalogo);
}

int TFrmEstacion::ID() const
{
    return m_item ? m_item->ID() : -1;
}

void TFrmEstacion::Preparar(int id)
{
    m_item = std::make_unique<TEdicionItem>(ClaseEstacion(), m_catalogo);
    if (id < 0) {
        m_item->PrepararNuevo();
        m_edComputadora->setText(QStringLiteral("localhost"));
        m_chkRespaldoAuto->setChecked(true);
        m_edDirectory->setText(RutaRespaldoPorOmision(QString()));
    } else {
        m_item->Cargar(id, TModoItem::Editando);
        TTSMZQuery& r = m_item->Registro();
        m_edSiglas->setText(r.FieldByName(QStringLiteral("Siglas")).AsString());
        m_edNombre->setText(r.FieldByName(QStringLiteral("Nombre")).AsString());
        m_edComputadora->setText(r.FieldByName(QStringLiteral("Computadora")).AsString());
        m_edBD->setText(r.FieldByName(QStringLiteral("BD")).AsString());
        m_computadoraCargada = m_edComputadora->text();
        m_bdCargada = m_edBD->text();
        const TRespaldoAutomatico a = LeerRespaldoAutomatico(m_edSiglas->text());
        m_edDirectory->setText(a.Ruta);
        m_chkRespaldoAuto->setChecked(a.Activo);
    }
    setWindowTitle(m_item->Titulo());
}

void TFrmEstacion::edSiglasExit()
{
    if (m_edBD->text().trimmed().isEmpty() && !m_edSiglas->text().trimmed().isEmpty())
        m_edBD->setText(BDPorOmision(m_edSiglas->text().trimmed()));
}

void TFrmEstacion::ElegirCarpeta()
{
    const QString c = Dialogos().ElegirCarpeta(QStringLiteral("Ruta de los respaldos automáticos:"),
                                               m_edDirectory->text());
    if (!c.isEmpty())
        m_edDirectory->setText(c);
}

void TFrmEstacion::PasarARegistro()
{
    TTSMZQuery& r = m_item->Registro();
    r.FieldByName(QStringLiteral("Siglas")).SetValue(m_edSiglas->text().trimmed());
    r.FieldByName(QStringLiteral("Nombre")).SetValue(m_edNombre->text().trimmed());
    r.FieldByName(QStringLiteral("Computadora")).SetValue(m_edComputadora->text().trimmed());
    r.FieldByName(QStringLiteral("BD")).SetValue(m_edBD->text().trimmed());
}

bool TFrmEstacion::Validar(QStringList& errores)
{
    edSiglasExit();
    errores << ValidarEstacion(m_edSiglas->text().trimmed(), m_edNombre->text().trimmed(),
                               m_edComputadora->text().trimmed(), m_edBD->text().trimmed());
    if (!errores.isEmpty())
        return false;
    if (!EsIdentificadorSQLValido(m_edBD->text().trimmed())) {
        errores << QStringLiteral("El nombre de la base de datos sólo puede tener letras, números "
                                  "y \"_\"");
        return false;
    }
    PasarARegistro();
    if (!m_item->Validate(errores))
        return false;
    const bool editando = m_item->Modo() == TModoItem::Editando;
    if (RequiereContrasenaDeEdicion(editando, m_computadoraCargada, m_bdCargada,
                                    m_edComputadora->text().trimmed(), m_edBD->text().trimmed())) {
        QString pass;
        if (!Dialogos().PedirContrasena(QStringLiteral("Insertar contraseña de edición."),
                                        QStringLiteral("Es necesario proporcionar la contraseña "
                                                       "de edición para modificar los datos de la "
                                                       "base de datos"),
                                        pass)) {
            errores << QStringLiteral("No se pueden modificar los datos de la base de datos");
            return false;
        }
        if (!ContrasenaDeEdicionValida(pass)) {
            errores << QStringLiteral("La contraseña de edición es incorrecta");
            return false;
        }
    }
    return true;
}

void TFrmEstacion::AntesDeAceptar(bool& permitir)
{
    m_item->Guardar(); // raises: the message is shown and the dialog stays open
    GuardarRespaldoAutomatico(m_edSiglas->text().trimmed(), m_edDirectory->text(),
                              m_chkRespaldoAuto->isChecked());
    permitir = true;
}

void TFrmEstacion::AntesDeCancelar(bool& permitir)
{
    if (m_item)
        m_item->Cancelar();
    permitir = true;
}

int TFrmEstacion::NewItem(QWidget* owner, TZConnection* coneccion)
{
    std::unique_ptr<TFrmEstacion> f(Crear<TFrmEstacion>(owner, coneccion));
    f->Preparar(-1);
    if (f->exec() != mrOk)
        return -1;
    return f->ID();
}

bool TFrmEstacion::EditItem(QWidget* owner, TZConnection* coneccion, int id)
{
    std::unique_ptr<TFrmEstacion> f(Crear<TFrmEstacion>(owner, coneccion));
    f->Preparar(id);
    return f->exec() == mrOk;
}
