#pragma once

// The broadcaster as a catalogue item: table "estaciones" of the catalogue database, never
// deleted from the program.

#include "ItemCatalogo.h"

class TClaseEstacion : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TFrmEstacion"); }
    QString GetTableName() const override { return QStringLiteral("estaciones"); }
    void GetColumnDefinitions(TColumnDefinitionArray& columnas) const override;
    int GetGender() const override { return 1; }
    QString GetItemName() const override;
    QString GetItemNamePlural() const override { return QStringLiteral("estaciones"); }
    QString GetOrderBy() const override { return QStringLiteral("Siglas"); }
    // The catalogue database has no activity log and broadcasters need no similar-name check.
    bool LogActivo() const override { return false; }
    bool RevisarNombresParecidos() const override { return false; }
    // Siglas name a broadcaster (and its settings key): two broadcasters never share them.
    QString GetNameField() const override { return QStringLiteral("Siglas"); }
    QString GetNameFieldCaption() const override { return QStringLiteral("siglas"); }
    QString GetNameFieldArticle() const override { return QStringLiteral("las"); }
    bool CanDeleteAny() const override { return false; }
    bool CanDelete(int id, QStringList& razones, TDialogos& dialogos) const override;
    bool DeleteRecord(TZConnection* coneccion, int id, QStringList& razones) const override;
};

// The one descriptor of the class.
const TClaseEstacion& ClaseEstacion();
