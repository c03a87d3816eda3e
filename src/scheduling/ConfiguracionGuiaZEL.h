#pragma once

// The guide settings window's logic without widgets: the columns of the `configuracion` row it
// edits, the placeholders each template may hold, the two presets, the insertion of a placeholder
// at the caret, the whole-day and whole-hour switches and the row's load and save.

#include "BaseFrmLogica.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TDialogos;
class TTSMZQuery;
class TZConnection;

// Column -> value of the row being edited.
using TValoresConfiguracion = QHash<QString, QVariant>;

// The placeholders of a section, in the order the pop-up menus offer them.
QStringList ComandosDeConjunto(quint16 conjunto);

// Removes the first occurrence of every placeholder outside `conjunto`; `quitados` gets each one
// removed (in index order). `cursor` keeps its place in the text.
QString QuitarComandosNoValidos(const QString& texto, quint16 conjunto, QStringList& quitados,
                                int* cursor = nullptr);
// The message shown for a placeholder removed.
QString MensajeComandoNoValido(const QString& comando);

// One coloured stretch of a template: an allowed placeholder's name, or its parameter.
struct TTramoComando
{
    int Inicio = 0;
    int Largo = 0;
    bool Parametro = false;
    bool operator==(const TTramoComando&) const = default;
};
QList<TTramoComando> TramosDeComandos(const QString& texto, quint16 conjunto);

// Inserts a menu item at the caret: a function (not starting with "%") gets a "," in front
// unless the caret follows one. The caret ends after the insertion.
void InsertarTexto(QString& texto, int& cursor, const QString& elemento);

// The columns of the switches: "Entrada"/"Salida" + "Lun".."Dom" + HH.
QString ColumnaDeInterruptor(const QString& prefijo, int dia, int hora);
// A weekday's 24 switches all on: all off, otherwise all on.
void AlternarDia(TValoresConfiguracion& v, const QString& prefijo, int dia);
// An hour's 7 switches all on: all off, otherwise all on.
void AlternarHora(TValoresConfiguracion& v, const QString& prefijo, int hora);

// The presets of the list: 0 the text guide, 1 the XML guide.
QStringList NombresDePresets();
void AplicarPreset(TValoresConfiguracion& v, int preset);

// What "&Aceptar" stores: folders end with a separator, the extension loses a leading point,
// templates end their lines with CR LF. `razones` gets why the values cannot be stored (a
// placeholder that the file name does not allow; a value, as prepared, that its column cannot
// keep whole, named by its field's label with the column's limit).
bool PrepararParaGuardar(TValoresConfiguracion& v, QStringList& razones);

// The row of `configuracion` and its storing; an empty table gets the row when it is stored.
class TConfiguracionAutomatizacion
{
public:
    explicit TConfiguracionAutomatizacion(TZConnection* coneccion);
    // The text columns and the switch columns the window edits.
    static QStringList ColumnasTexto();
    static QStringList ColumnasBooleanas();
    static const QStringList& Plantillas();
    // The label of a text column's field ("Formato de las presentaciones"), as messages name it.
    static QString Etiqueta(const QString& columna);

    TValoresConfiguracion Cargar();
    // Stores the values (after PrepararParaGuardar) that were changed since they were read, and
    // those stored in another form than their prepared one that nobody changed meanwhile: what
    // another computer stored in the rest stays. False with reasons when refused.
    bool Guardar(TValoresConfiguracion v, QStringList& razones);

private:
    static TValoresConfiguracion Valores(TTSMZQuery& fila);

    TZConnection* m_con;
    int m_id = -1;
    TValoresConfiguracion m_cargados; // as read, or as last stored
};

// The guide settings dialog ("Configuración de automatización"): the row's values as the editors
// hold them (put there by the window), a template cleared of the placeholders its section does
// not allow (each one told), the folder choice, and "&Aceptar", which refuses a file name with a
// placeholder it cannot hold and stores the row.
class TFlujoConfiguracionGuia : public TFlujoOKCancel
{
public:
    TFlujoConfiguracionGuia(TDialogos& dialogos, TZConnection* coneccion);

    TValoresConfiguracion valores;
    // Reads the row into `valores`.
    void Cargar();

    // Takes out of `texto` the placeholders outside `conjunto`, telling each one; `cursor` keeps
    // its place. False when there was none.
    bool QuitarComandosNoValidos(QString& texto, quint16 conjunto, int& cursor);
    // The folder chosen from `actual` (the dialog opens where it lies here), under its Windows
    // name (RutaParaGuardar): a folder in a share under the share's name. Empty when cancelled.
    QString ElegirCarpeta(const QString& actual);

    bool Validar(QStringList& errores) override;
    void AntesDeAceptar(bool& permitir) override;

private:
    TConfiguracionAutomatizacion m_config;
};
