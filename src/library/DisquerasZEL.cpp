/*
 * Catalogue descriptions for record labels and sound codes, each a single instance built on first
 * use and shared afterwards, plus the SQL texts for their lookups and for a label's songs.
 */
#include "DisquerasZEL.h"

const TClaseDisquera& ClaseDisquera()
{
    static const TClaseDisquera clase;
    return clase;
}

void TClaseCodigoSonoro::GetColumnDefinitions(TColumnDefinitionArray& columnas) const
{
    AddColumnDefinition(columnas, QStringLiteral("Nombre"), QStringLiteral("Nombre"),
                        TTipoColumna::Texto, 0, true);
    AddColumnDefinition(columnas, QStringLiteral("Color"), QStringLiteral("Color"),
                        TTipoColumna::Entero, 0, true, true);
}

const TClaseCodigoSonoro& ClaseCodigoSonoro()
{
    static const TClaseCodigoSonoro clase;
    return clase;
}

QString SQLCodigosSonoros()
{
    return QStringLiteral("SELECT ID, Nombre FROM CodigosSonoros ORDER BY Nombre");
}

QString SQLDisquerasConNinguna()
{
    // The none row carries Orden 0 and the real labels carry 1, so it sorts first whatever their
    // names; Nombre orders within each.
    return QStringLiteral("SELECT ID, Nombre FROM (SELECT 0 AS ID, '' AS Nombre, 0 AS Orden UNION "
                          "ALL SELECT ID, Nombre, 1 FROM Disqueras) d ORDER BY Orden, Nombre");
}

QString SQLDisqueras()
{
    return QStringLiteral("SELECT * FROM Disqueras ORDER BY nombre");
}

QString SQLCancionesDeDisquera(int idDisquera)
{
    // The label's ID is appended as a number: 12 gives "ID_Disquera = 12".
    return QStringLiteral("SELECT ID, Clave, Titulo, F_INTERPRETES_DE_AUDIO(ID) as Interpretes, "
                          "ID_Disquera\nFROM Audio WHERE ID_Disquera IS NOT null\nAND TipoAudio "
                          "<> 2\nAND ID_Disquera = ") +
           QString::number(idDisquera);
}
