#pragma once

// Record labels and sound codes as catalogue items, and the songs of a label.

#include "ItemCatalogo.h"

class TClaseDisquera : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TFrmDisquera"); }
    QString GetTableName() const override { return QStringLiteral("disqueras"); }
    QString GetItemName() const override { return QStringLiteral("disquera"); }
    int GetGender() const override { return 1; }
    void GetColumnDefinitions(TColumnDefinitionArray&) const override {}
};
const TClaseDisquera& ClaseDisquera();

class TClaseCodigoSonoro : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TFrmCodigoSonoro"); }
    QString GetTableName() const override { return QStringLiteral("CodigosSonoros"); }
    QString GetItemName() const override { return QStringLiteral("código sonoro"); }
    QString GetItemNamePlural() const override { return QStringLiteral("códigos sonoros"); }
    void GetColumnDefinitions(TColumnDefinitionArray& columnas) const override;
};
const TClaseCodigoSonoro& ClaseCodigoSonoro();
// The sound codes' lookup (ID, Nombre), by name.
QString SQLCodigosSonoros();
// The labels' lookup (ID, Nombre) for a song's label: none (0, empty) first, then every label by
// name.
QString SQLDisquerasConNinguna();

// The labels (all, by name) and the songs of one label (never those of TipoAudio 2).
QString SQLDisqueras();
QString SQLCancionesDeDisquera(int idDisquera);
