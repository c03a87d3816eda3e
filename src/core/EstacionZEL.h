#pragma once

// The broadcaster as a catalogue item: table "estaciones" of the catalogue database, never
// deleted from the program.

#include "ItemCatalogo.h"

#include <functional>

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

// The broadcaster form's editors that are not the row's (those are read from the row): the
// automatic backup settings, which live in the broadcaster's settings key.
struct TEditoresEstacion
{
    QString RutaRespaldo;
    bool RespaldoAutomatico = true;
};

// The broadcaster form's flow on its row: a new one's defaults, the database name the Siglas
// suggest, the checks of OK (the fields, the database name, then the row's own; moving an
// existing broadcaster's database asks for the edit password) and the automatic backup settings
// read after loading and written after saving.
class TFlujoEstacion : public TFlujoItem
{
public:
    TFlujoEstacion(TDialogos& dialogos, TEdicionItem& edicion);

    // What the editors hold: the window puts them here before OK and shows them after the
    // steps below change them.
    TEditoresEstacion Editores;
    // The row changed (the suggested database name): the window shows it again.
    std::function<void()> alCambiarRegistro;

    // A new broadcaster: computer "localhost" in the row, automatic backup on, in the default
    // folder.
    void AlCrear();
    // After loading: where the database lived, and the stored automatic backup.
    void AlCargar();
    // After saving: the automatic backup settings, under the Siglas saved.
    void AlGuardar();
    // While the database name is empty (not when only shown), the Siglas suggest it: set in the
    // row; true when it was.
    bool SugerirBD(const QString& siglas, const QString& bd);
    // The folder of the automatic backups the user picks (the current one when cancelled).
    QString ElegirCarpetaDeRespaldos(const QString& actual);

    bool Validar(QStringList& errores) override;

private:
    TEdicionItem& m_edicion;
    QString m_computadoraCargada, m_bdCargada;
};
