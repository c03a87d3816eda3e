/*
 * Builds the category item form. The constructor adds one editor per category column through
 * TFrmItem's helpers, and FormCreate attaches the flow that decides on the edit once the base form
 * has been created.
 */
#include "CategoriaFrm.h"

#include "CategoriasZEL.h"
#include "ControlesVentana.h"
#include "EstructuraBDZel.h"
#include "ListasBiblioteca.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"

#include <QCheckBox>
#include <QSpinBox>

#include <limits>

// Gives the same class description that the constructor passes to TFrmItem.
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
    // The spin box first allows 1 up to the largest int. LimitarAColumna then limits it to the
    // range RangoDeColumnaZel reports for Categorias.Prioridad.
    LimitarAColumna(AgregarNumero(QStringLiteral("edPrioridad"), QStringLiteral("&Prioridad:"),
                                  QStringLiteral("Prioridad"), 1, std::numeric_limits<int>::max()),
                    RangoDeColumnaZel(QStringLiteral("Categorias"), QStringLiteral("Prioridad")));
    TOpcionesLista modos;
    // The four auto-shuffle modes are 0 to 3, each labelled by TextoDeAutoBarajar; the number is
    // what the list stores in AutoBarajar.
    for (int m = 0; m <= 3; ++m)
        modos.emplace_back(m, TextoDeAutoBarajar(m));
    AgregarLista(QStringLiteral("cboAutoBarajar"), QStringLiteral("A&utobarajar:"),
                 QStringLiteral("AutoBarajar"), modos);
    auto* vestidura =
        AgregarCasilla(QStringLiteral("chkEsVestidura"), QStringLiteral("Categoría de &vestiduras"),
                       QStringLiteral("EsVestidura"));
    vestidura->setToolTip(QStringLiteral(
        "Las vestiduras no se toman en cuenta para separaciones entre canciones y reportes"));
    AgregarColor(QStringLiteral("edColorCategoria"), QStringLiteral("C&olor:"),
                 QStringLiteral("ColorCategoria"))
        ->setToolTip(QStringLiteral("Seleccione el color"));
    AgregarTexto(QStringLiteral("edPrefijo"), QStringLiteral("Pre&fijo en guias:"),
                 QStringLiteral("Prefijo"));
    AgregarHora(QStringLiteral("edTiempoSeparacionArtista"),
                QStringLiteral("&Separación de artista:"),
                QStringLiteral("TiempoSeparacionArtista"));
    AgregarCasilla(QStringLiteral("chkUsarTiempoSeparacionArtista"),
                   QStringLiteral("Sustituye a la separación de artista &global."),
                   QStringLiteral("UsarTiempoSeparacionArtista"));
    m_chkAgrupar = AgregarCasilla(QStringLiteral("chkAgruparInterpretes"),
                                  QStringLiteral("Agrupar &intérpretes"),
                                  QStringLiteral("AgruparInterpretes"));
    m_chkAgrupar->setToolTip(QStringLiteral("Solamente se toma en cuenta la canción de un intérete "
                                            "que tenga mas tiempo sin programarse."));
    // This is called after every editor has been added, so each one gets its name from its label.
    NombrarDesdeEtiquetas(this);
}

void TfrmCategoria::FormCreate()
{
    TFrmItem::FormCreate();
    // The flow is made here, after the base's FormCreate, from the form's dialogs and Edicion().
    AsignarFlujo(std::make_unique<TFlujoCategoria>(Dialogos(), Edicion()));
}
