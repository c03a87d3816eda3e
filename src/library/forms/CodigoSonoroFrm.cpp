/*
 * Builds the item form of a sound code on the shared item-form base, with a text editor bound to
 * the Nombre field and a colour editor bound to Color.
 */
#include "CodigoSonoroFrm.h"

#include "DisquerasZEL.h"
#include "ListasBiblioteca.h"
#include "TsmDBUtils.h"
#include "ZELUtils.h"

const TClaseItem& TFrmCodigoSonoro::Clase()
{
    return ClaseCodigoSonoro();
}

TFrmCodigoSonoro::TFrmCodigoSonoro(QWidget* owner)
    : TFrmItem(owner, ClaseCodigoSonoro())
{
    setObjectName(QStringLiteral("FrmCodigoSonoro"));
    AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre:"), QStringLiteral("Nombre"));
    AgregarColor(QStringLiteral("dbcmbColorCategoria"), QStringLiteral("C&olor:"),
                 QStringLiteral("Color"));
    NombrarDesdeEtiquetas(this);
}

void TFrmCodigoSonoro::InitNewRecord()
{
    // A new sound code starts white, stored as its integer value in the Color field.
    qryItem().FieldByName(QStringLiteral("Color")).SetValue(int(clBlanco));
}
