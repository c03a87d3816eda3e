#include "CategoriaFrm.h"

#include "CategoriasZEL.h"
#include "EditoresBiblioteca.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QTimeEdit>

const TClaseItem& TfrmCategoria::Clase()
{
    return ClaseCategoria();
}

TfrmCategoria::TfrmCategoria(QWidget* owner)
    : TFrmItem(owner, ClaseCategoria())
{
    setObjectName(QStringLiteral("frmCategoria"));
    AgregarTexto(QStringLiteral("edDescripcion"), QStringLiteral("&Descripción:"),
                 QStringLiteral("descripcion"));
    AgregarNumero(QStringLiteral("edPrioridad"), QStringLiteral("&Prioridad:"),
                  QStringLiteral("Prioridad"), 1, 1000);
    QStringList modos;
    for (int m = 0; m <= 3; ++m)
        modos << TextoDeAutoBarajar(m);
    m_cboAutoBarajar = ::AgregarLista(*this, QStringLiteral("cboAutoBarajar"),
                                      QStringLiteral("A&utobarajar:"), modos);
    auto* vestidura =
        AgregarCasilla(QStringLiteral("chkEsVestidura"), QStringLiteral("Categoría de &vestiduras"),
                       QStringLiteral("EsVestidura"));
    vestidura->setToolTip(QStringLiteral(
        "Las vestiduras no se toman en cuenta para separaciones entre canciones y reportes"));
    m_color = ::AgregarColor(*this, QStringLiteral("edColorCategoria"), QStringLiteral("C&olor:"));
    AgregarTexto(QStringLiteral("edPrefijo"), QStringLiteral("Pre&fijo en guias:"),
                 QStringLiteral("Prefijo"));
    m_edSeparacion = ::AgregarHora(*this, QStringLiteral("edTiempoSeparacionArtista"),
                                   QStringLiteral("&Separación de artista:"));
    AgregarCasilla(QStringLiteral("chkUsarTiempoSeparacionArtista"),
                   QStringLiteral("Sustituye a la separación de artista &global."),
                   QStringLiteral("UsarTiempoSeparacionArtista"));
    m_chkAgrupar = AgregarCasilla(QStringLiteral("chkAgruparInterpretes"),
                                  QStringLiteral("Agrupar &intérpretes"),
                                  QStringLiteral("AgruparInterpretes"));
    m_chkAgrupar->setToolTip(QStringLiteral("Solamente se toma en cuenta la canción de un intérete "
                                            "que tenga mas tiempo sin programarse."));
}

void TfrmCategoria::InitNewRecord()
{
    IniciarCategoriaNueva(qryItem());
    AfterLoad();
}

void TfrmCategoria::AfterLoad()
{
    const TField modo = qryItem().FieldByName(QStringLiteral("AutoBarajar"));
    m_cboAutoBarajar->setCurrentIndex(modo.IsNull() ? 3 : std::clamp(modo.AsInteger(), 0, 3));
    const TField color = qryItem().FieldByName(QStringLiteral("ColorCategoria"));
    m_color->SetColor(color.IsNull() || color.AsInteger() == -1 ? 0xFFFFFF
                                                                : quint32(color.AsInteger()));
    MostrarHora(m_edSeparacion,
                qryItem().FieldByName(QStringLiteral("TiempoSeparacionArtista")).AsSegundos());
}

bool TfrmCategoria::Validar(QStringList& errores)
{
    if (!TFrmItem::Validar(errores))
        return false;
    return Modo() != TModoItem::Editando ||
           ValidarCategoria(ObtenerConeccion(), ID(), m_chkAgrupar->isChecked(), errores);
}

void TfrmCategoria::BeforeSave()
{
    qryItem().FieldByName(QStringLiteral("ColorCategoria")).SetValue(int(m_color->Color()));
    qryItem()
        .FieldByName(QStringLiteral("TiempoSeparacionArtista"))
        .SetValue(TextoDeHora(m_edSeparacion));
    PrepararCategoriaParaGuardar(qryItem(), m_cboAutoBarajar->currentText());
}

void TfrmCategoria::AfterSave()
{
    DespuesDeGuardarCategoria(ObtenerConeccion(), ID(), m_chkAgrupar->isChecked());
}
