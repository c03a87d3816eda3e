#include "EstacionFrm.h"

#include "EnlaceDatos.h"
#include "EstacionZEL.h"
#include "InicioZEL.h"
#include "TsmDBUtils.h"
#include "TsmNombres.h"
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
    connect(btnCarpeta, &QPushButton::clicked, this, &TFrmEstacion::ElegirCarpeta);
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
    m_edSiglas->installEventFilter(new TSalidaDeFoco(this, [this] { edSiglasExit(); }));
    connect(m_edSiglas, &QLineEdit::editingFinished, this, &TFrmEstacion::edSiglasExit);
}

void TFrmEstacion::PrepararConeccion()
{
    if (ConeccionDada())
        TFrmItem::PrepararConeccion();
    else if (dmZEL && dmZEL->dbEstaciones())
        AsignarConeccion(dmZEL->dbEstaciones());
}

QString TFrmEstacion::Texto(const QLineEdit* editor) const
{
    return RecortarNombre(editor->text());
}

void TFrmEstacion::InitNewRecord()
{
    qryItem().FieldByName(QStringLiteral("Computadora")).SetValue(QStringLiteral("localhost"));
    m_chkRespaldoAuto->setChecked(true);
    m_edDirectory->setText(RutaRespaldoPorOmision(QString()));
}

void TFrmEstacion::AfterLoad()
{
    m_computadoraCargada = qryItem().FieldByName(QStringLiteral("Computadora")).AsString();
    m_bdCargada = qryItem().FieldByName(QStringLiteral("BD")).AsString();
    const TRespaldoAutomatico a =
        LeerRespaldoAutomatico(qryItem().FieldByName(QStringLiteral("Siglas")).AsString());
    m_edDirectory->setText(a.Ruta);
    m_chkRespaldoAuto->setChecked(a.Activo);
}

void TFrmEstacion::AfterSave()
{
    GuardarRespaldoAutomatico(Texto(m_edSiglas), m_edDirectory->text(),
                              m_chkRespaldoAuto->isChecked());
}

void TFrmEstacion::edSiglasExit()
{
    if (Modo() == TModoItem::Mostrando || !Texto(m_edBD).isEmpty() || Texto(m_edSiglas).isEmpty())
        return;
    qryItem().FieldByName(QStringLiteral("BD")).SetValue(BDPorOmision(Texto(m_edSiglas)));
    Enlace().Leer();
}

void TFrmEstacion::ElegirCarpeta()
{
    const QString c = Dialogos().ElegirCarpeta(QStringLiteral("Ruta de los respaldos automáticos:"),
                                               m_edDirectory->text());
    if (!c.isEmpty())
        m_edDirectory->setText(c);
}

bool TFrmEstacion::Validar(QStringList& errores)
{
    edSiglasExit();
    errores << ValidarEstacion(Texto(m_edSiglas), Texto(m_edNombre), Texto(m_edComputadora),
                               Texto(m_edBD));
    if (!errores.isEmpty())
        return false;
    if (!EsIdentificadorSQLValido(Texto(m_edBD))) {
        errores << QStringLiteral("El nombre de la base de datos sólo puede tener letras, números "
                                  "y \"_\"");
        return false;
    }
    for (const QString& campo : {QStringLiteral("Siglas"), QStringLiteral("Nombre"),
                                 QStringLiteral("Computadora"), QStringLiteral("BD")})
        qryItem().FieldByName(campo).SetValue(
            RecortarNombre(qryItem().FieldByName(campo).AsString()));
    if (!TFrmItem::Validar(errores))
        return false;
    if (RequiereContrasenaDeEdicion(Modo() == TModoItem::Editando, m_computadoraCargada,
                                    m_bdCargada, Texto(m_edComputadora), Texto(m_edBD))) {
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

int TFrmEstacion::NewItem(TZConnection* coneccion)
{
    return TFrmItem::NewItem<TFrmEstacion>(coneccion);
}

bool TFrmEstacion::EditItem(int id, TZConnection* coneccion)
{
    return TFrmItem::EditItem<TFrmEstacion>(id, coneccion);
}
