#include "EstacionZEL.h"

#include "InicioZEL.h"

void TClaseEstacion::GetColumnDefinitions(TColumnDefinitionArray& columnas) const
{
    AddColumnDefinition(columnas, QStringLiteral("Siglas"), QStringLiteral("Siglas"),
                        TTipoColumna::Texto, 80, true);
    AddColumnDefinition(columnas, QStringLiteral("Nombre"), QStringLiteral("Nombre"),
                        TTipoColumna::Texto, 250, true);
}

QString TClaseEstacion::GetItemName() const
{
    return QStringLiteral("estación");
}

bool TClaseEstacion::CanDelete(int, QStringList& razones, TDialogos&) const
{
    razones << MensajeNoSePuedeBorrarEstacion();
    return false;
}

bool TClaseEstacion::DeleteRecord(TZConnection*, int, QStringList& razones) const
{
    razones << MensajeNoSePuedeBorrarEstacion();
    return false;
}

const TClaseEstacion& ClaseEstacion()
{
    static const TClaseEstacion clase;
    return clase;
}
