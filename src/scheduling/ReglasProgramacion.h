#pragma once

#include "DialogosProgramacion.h"
#include "ItemCatalogo.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class TDialogos;
class TZConnection;
struct TNombreDeCampo;

// One line of a rule set (definicion_reglas): types 1 title separation, 2 artist separation,
// 3 no X after Y, 4 no X, 5 not the same values as yesterday within N hours.
struct TLineaRegla
{
    int id = 0; // negative for a line not written yet
    int tipo = 0;
    QString campo1, valor1, campo2, valor2, campo3;
    int segundos = 0; // separation time of types 1 and 2
    bool quebrantable = false;
    QString texto;
};

// The reasons a line cannot be accepted (empty when it can).
QStringList ValidarLineaRegla(const TLineaRegla& l);
// A new line of the type: type 5 starts at 0 hours.
TLineaRegla LineaDeTipo(int tipo);
// The first (or second) field chosen: its value goes, except the hours of type 5.
void ElegirCampoDeLinea(TLineaRegla& l, const QString& campo, bool segundo);
// The hours label of type 5: "Desde 2 horas antes hasta 2 horas despues (5 horas en total)".
QString TextoHorasAyer(int horas);

// The fields offered to rule lines (one per artist role, then the song fields), sorted by caption
// ignoring case.
QList<TNombreDeCampo> CamposParaReglas(TZConnection* coneccion);
// The value list (columns ID and Valor) of a field; the stored value is the ID. The song field
// lists songs as performer - title.
QString SQLValoresDeCampo(const QString& campo);
// The values of a field (SQLValoresDeCampo) as stored and as shown: ID and Valor as text.
QList<std::pair<QString, QString>> ValoresDeCampo(TZConnection* coneccion, const QString& campo);

// The line dialog ("Definicion de regla ..."): the line it shows, refused while not valid.
class TFlujoLineaRegla : public TFlujoValor<TLineaRegla>
{
public:
    explicit TFlujoLineaRegla(TDialogos& dialogos);
};

// The rule set as a catalogue item; deleting it also removes its lines and leaves the formulas
// that used it without a rule.
class TClaseRegla : public TClaseItem
{
public:
    QString ClassName() const override { return QStringLiteral("TFrmRegla"); }
    QString GetTableName() const override { return QStringLiteral("Reglas"); }
    void GetColumnDefinitions(TColumnDefinitionArray& columnas) const override;
    QString GetItemName() const override { return QStringLiteral("regla"); }
    int GetGender() const override { return 1; }
    QString GetNameField() const override { return QStringLiteral("Descripcion"); }
    QString GetNameFieldCaption() const override { return QStringLiteral("Descripcion"); }
    std::vector<TDetalleItem> Detalles() const override;
    bool DeleteRecord(TZConnection* coneccion, int id, QStringList& razones) const override;
};
const TClaseRegla& ClaseRegla();

// "&Borrar" of the rules list: asks first, deletes the rule (its lines and its use by formulas)
// and writes the activity entry of a catalogue delete. False when the user said no.
bool BorrarRegla(TZConnection* coneccion, int id, TDialogos& dialogos);

// The rules window without its widgets: the rule sets with whether a formula uses them, every
// line of every set, and the delete.
class TFlujoReglas
{
public:
    TFlujoReglas(TDialogos& dialogos, TZConnection* coneccion);

    static QString SQLLista();
    static QString SQLDefiniciones();
    // BorrarRegla on the flow's connection and dialogs.
    bool Borrar(int id);

private:
    TZConnection* m_con;
    TDialogos& m_dialogos;
};

// The rule item form without its window: the rule row, an in-memory copy of its lines, and the
// save that writes both (put back by the catalogue framework when it fails).
class TEdicionRegla
{
public:
    // With a rule row of its own (its question through `dialogos`).
    TEdicionRegla(TDialogos& dialogos, TZConnection* coneccion);
    // On the item form's row: the form calls CargarLineas, LimpiarLineas and EscribirLineas from
    // its own steps.
    explicit TEdicionRegla(TEdicionItem& item);

    void Nueva();
    void Cargar(int id);
    TEdicionItem& Item() { return m_item; }
    const QList<TLineaRegla>& Lineas() const { return m_lineas; }

    // Types a new line may take: 1 to 5 without a separation type already present.
    QList<int> TiposOfrecidos() const;
    // Appends a line (its text built); raises with the reasons when it is not valid.
    void AgregarLinea(TLineaRegla l);
    // Replaces line i keeping its type; saved as a new row that replaces the old one.
    void CambiarLinea(int i, TLineaRegla l);
    void QuitarLinea(int i);

    int Guardar();

    // The lines of the loaded rule into the copy; an empty copy.
    void CargarLineas();
    void LimpiarLineas()
    {
        m_lineas.clear();
        m_idsCargados.clear();
    }
    // Inside the item's save: new lines inserted and the loaded lines taken out removed; the
    // lines kept are not written (another computer's changes to them, or lines it added, stay).
    void EscribirLineas();

private:
    void Completar(TLineaRegla& l);

    std::unique_ptr<TEdicionItem> m_propio;
    TEdicionItem& m_item;
    QList<TLineaRegla> m_lineas;
    QList<int> m_idsCargados; // the lines as loaded
    int m_temporal = 0;
};
