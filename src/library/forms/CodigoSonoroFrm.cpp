#include "CodigoSonoroFrm.h"

#include "DisquerasZEL.h"
#include "EditoresBiblioteca.h"
#include "TsmDBUtils.h"

const TClaseItem& TFrmCodigoSonoro::Clase()
{
    return ClaseCodigoSonoro();
}

TFrmCodigoSonoro::TFrmCodigoSonoro(QWidget* owner)
    : TFrmItem(owner, ClaseCodigoSonoro())
{
    setObjectName(QStringLiteral("FrmCodigoSonoro"));
    AgregarTexto(QStringLiteral("edNombre"), QStringLiteral("&Nombre:"), QStringLiteral("Nombre"));
    m_color =
        ::AgregarColor(*this, QStringLiteral("dbcmbColorCategoria"), QStringLiteral("C&olor:"));
}

void TFrmCodigoSonoro::AfterLoad()
{
    const TField color = qryItem().FieldByName(QStringLiteral("Color"));
    m_color->SetColor(color.IsNull() ? 0xFFFFFF : quint32(color.AsInteger()));
}

void TFrmCodigoSonoro::BeforeSave()
{
    qryItem().FieldByName(QStringLiteral("Color")).SetValue(int(m_color->Color()));
}
