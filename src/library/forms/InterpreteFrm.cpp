/*
 * Builds the item form for one artist record, with fields bound to Nombre, Genero,
 * UsarTiempoSeparacionArtista and TiempoSeparacionArtista, and with the extra tab hidden. A new
 * record is first filled by IniciarArtistaNuevo, and every save passes the record through
 * CompletarSeparacion beforehand.
 */
#include "InterpreteFrm.h"

#include "ArtistasZEL.h"
#include "ListasBiblioteca.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"

#include <QTabWidget>

const TClaseItem& TFrmInterprete::Clase()
{
    return ClaseInterprete();
}

TFrmInterprete::TFrmInterprete(QWidget* owner)
    : TFrmItem(owner, ClaseInterprete())
{
    setObjectName(QStringLiteral("FrmInterprete"));
    AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre:"), QStringLiteral("Nombre"));
    TOpcionesLista generos;
    // Four entries, g = 0 to 3, each using the gender text as both its value and its caption, so
    // the field stores the text rather than the number.
    for (int g = 0; g <= 3; ++g)
        generos.emplace_back(TextoDeGenero(g), TextoDeGenero(g));
    AgregarLista(QStringLiteral("cboGenero"), QStringLiteral("&Género:"), QStringLiteral("Genero"),
                 generos);
    AgregarCasilla(QStringLiteral("chkSeparacion"), QStringLiteral("&Separación de artista"),
                   QStringLiteral("UsarTiempoSeparacionArtista"));
    AgregarHora(QStringLiteral("edTiempoSeparacion"), QStringLiteral("&Tiempo de separación:"),
                QStringLiteral("TiempoSeparacionArtista"));
    PageControl()->setTabVisible(PageControl()->indexOf(tsExtra()), false);
    NombrarDesdeEtiquetas(this);
}

void TFrmInterprete::InitNewRecord()
{
    IniciarArtistaNuevo(qryItem());
}

void TFrmInterprete::BeforeSave()
{
    CompletarSeparacion(qryItem());
}
