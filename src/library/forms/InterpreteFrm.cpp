#include "InterpreteFrm.h"

#include "ArtistasZEL.h"
#include "EditoresBiblioteca.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTimeEdit>

const TClaseItem& TFrmInterprete::Clase()
{
    return ClaseInterprete();
}

TFrmInterprete::TFrmInterprete(QWidget* owner)
    : TFrmItem(owner, ClaseInterprete())
{
    setObjectName(QStringLiteral("FrmInterprete"));
    AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre:"), QStringLiteral("Nombre"));
    QStringList generos;
    for (int g = 0; g <= 3; ++g)
        generos << TextoDeGenero(g);
    m_cboGenero =
        ::AgregarLista(*this, QStringLiteral("cboGenero"), QStringLiteral("&Género:"), generos);
    AgregarCasilla(QStringLiteral("chkSeparacion"), QStringLiteral("&Separación de artista"),
                   QStringLiteral("UsarTiempoSeparacionArtista"));
    m_edSeparacion = ::AgregarHora(*this, QStringLiteral("edTiempoSeparacion"),
                                   QStringLiteral("&Tiempo de separación:"));
    PageControl()->setTabVisible(PageControl()->indexOf(tsExtra()), false);
}

void TFrmInterprete::InitNewRecord()
{
    qryItem().FieldByName(QStringLiteral("UsarTiempoSeparacionArtista")).SetValue(0);
    AfterLoad();
}

void TFrmInterprete::AfterLoad()
{
    m_cboGenero->setCurrentIndex(
        GeneroDeTexto(qryItem().FieldByName(QStringLiteral("Genero")).AsString()));
    MostrarHora(m_edSeparacion,
                qryItem().FieldByName(QStringLiteral("TiempoSeparacionArtista")).AsSegundos());
}

void TFrmInterprete::BeforeSave()
{
    qryItem().FieldByName(QStringLiteral("Genero")).SetValue(m_cboGenero->currentText());
    qryItem()
        .FieldByName(QStringLiteral("TiempoSeparacionArtista"))
        .SetValue(TextoDeHora(m_edSeparacion));
}
