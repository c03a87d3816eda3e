/*
 * Builds column definitions, derives the Spanish wording of an item class (plural, articles, error
 * headings, activity texts) and runs the editing, saving and deleting of one catalogue row.
 * TEdicionItem owns a query on the row: Cargar or PrepararNuevo open it, Validate checks it, and
 * Guardar writes it inside a transaction after taking a TRespaldo of the main and detail rows.
 * When a save fails, that backup is kept in m_pendiente and written back, again before the next
 * save, on Cancelar and in the destructor. TFlujoItem ties this to an OK/Cancel dialog, while
 * PuedeAbrirItem and DeleteItem check a class's permissions and rules before an action.
 */
#include "ItemCatalogo.h"

#include "BaseVariables.h"
#include "TsmDBUtils.h"
#include "TsmDBUtilsActividad.h"
#include "TsmNombres.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QSqlField>
#include <QSqlRecord>
#include <QVariant>

// ---------------------------------------------------------------------------------------------
// Column definitions

namespace {
// Turns per-column flags into one definition. An integer column flagged as colour becomes a Color
// column; otherwise, if flagged as check box, it becomes a Casilla one. Colour wins when both are
// set, and other kinds ignore both flags.
TColumnDefinition Definicion(const QString& fieldName, const QString& caption,
                             TTipoColumna dataType, int width, bool visible, bool color,
                             int groupIndex, int sortIndex, int sortOrder, bool checkBox,
                             bool ultimo)
{
    if (dataType == TTipoColumna::Entero && color)
        dataType = TTipoColumna::Color;
    else if (dataType == TTipoColumna::Entero && checkBox)
        dataType = TTipoColumna::Casilla;
    TColumnDefinition d = NuevaColumna(fieldName, caption, dataType, width)
                              .Oculta(!visible)
                              .Ordenada(sortIndex, sortOrder)
                              .Agrupada(groupIndex);
    // Ultimo is set on the built definition itself, apart from the chained builder calls above.
    d.Ultimo = ultimo;
    return d;
}
} // namespace

void AddColumnDefinition(TColumnDefinitionArray& columnas, const QString& fieldName,
                         const QString& caption, TTipoColumna dataType, int width, bool visible,
                         bool color, int groupIndex, int sortIndex, int sortOrder, bool checkBox,
                         bool ultimo)
{
    columnas.push_back(Definicion(fieldName, caption, dataType, width, visible, color, groupIndex,
                                  sortIndex, sortOrder, checkBox, ultimo));
}

void InsertColumnDefinition(TColumnDefinitionArray& columnas, const QString& fieldName,
                            const QString& caption, TTipoColumna dataType, int width, bool visible,
                            int indice, bool color, int groupIndex, int sortIndex, int sortOrder)
{
    // Inserted definitions are never check boxes and always carry Ultimo set.
    const TColumnDefinition d = Definicion(fieldName, caption, dataType, width, visible, color,
                                           groupIndex, sortIndex, sortOrder, false, true);
    // An index that is negative or at or past the end appends instead. For example, with 3 columns
    // both indice 3 and -1 push to the back, while indice 1 makes the new definition the second
    // one.
    if (indice < 0 || size_t(indice) >= columnas.size())
        columnas.push_back(d);
    else
        columnas.insert(columnas.begin() + indice, d);
}

// ---------------------------------------------------------------------------------------------
// Item classes

QString PluralDeNombre(const QString& singular)
{
    // An empty singular gives an empty plural, not a lone "s".
    if (singular.isEmpty())
        return {};
    const QChar ultima = singular.back().toLower();
    // Only a final letter that is not a vowel (accented vowels included) takes "es": "autor" gives
    // "autores" and "disco" gives "discos". A final digit or symbol is not a letter, so it takes a
    // plain "s".
    const bool consonante = ultima.isLetter() && !QStringLiteral("aeiouáéíóú").contains(ultima);
    return singular + (consonante ? QStringLiteral("es") : QStringLiteral("s"));
}

QString TClaseItem::GetItemNamePlural() const
{
    return PluralDeNombre(GetItemName());
}

QString TClaseItem::GetItemNamePluralCaption() const
{
    return Capitalizar(GetItemNamePlural());
}

bool TClaseItem::TienePermiso(TAccionItem accion) const
{
    // Permission is granted only when the class names no permission field for the action; any
    // non-empty field makes this return false.
    return GetPermissionField(accion).isEmpty();
}

QString TClaseItem::Articulo() const
{
    // Gender 1 selects the feminine form here and in the other wording methods; any other value
    // selects the masculine one.
    return GetGender() == 1 ? QStringLiteral("la") : QStringLiteral("el");
}

QString TClaseItem::ArticuloIndefinido() const
{
    return GetGender() == 1 ? QStringLiteral("una") : QStringLiteral("un");
}

QString TClaseItem::NombreDefinido() const
{
    return Articulo() + u' ' + GetItemName();
}

QString TClaseItem::NombreIndefinido() const
{
    return ArticuloIndefinido() + u' ' + GetItemName();
}

QString TClaseItem::PalabraNuevo() const
{
    return GetGender() == 1 ? QStringLiteral("nueva") : QStringLiteral("nuevo");
}

QString TClaseItem::GetNingunoSeleccionado() const
{
    return GetGender() == 1 ? QStringLiteral("ninguna seleccionada")
                            : QStringLiteral("ninguno seleccionado");
}

QString TClaseItem::GetFieldCaption(const QString& campo) const
{
    // For the name field, compared without case, the caption is the class's name caption, trimmed
    // and with its first letter raised, provided it is not blank.
    if (QString nombre = GetNameFieldCaption().trimmed();
        campo.compare(GetNameField(), Qt::CaseInsensitive) == 0 && !nombre.isEmpty()) {
        nombre[0] = nombre[0].toUpper();
        return nombre;
    }
    // Otherwise the first definition whose field matches without case and has a non-blank caption
    // supplies it, trimmed. With no match, the field's own name is returned.
    TColumnDefinitionArray columnas;
    GetColumnDefinitions(columnas);
    for (const TColumnDefinition& c : columnas)
        if (c.FieldName.compare(campo, Qt::CaseInsensitive) == 0 && !c.Caption.trimmed().isEmpty())
            return c.Caption.trimmed();
    return campo;
}

QString TClaseItem::GetErrorCaption() const
{
    return QStringLiteral("No es posible guardar %1 por las siguientes causas:")
        .arg(NombreDefinido());
}

QString TClaseItem::GetEditErrorCaption() const
{
    return QStringLiteral("No es posible editar %1 por las siguientes causas:")
        .arg(NombreDefinido());
}

QString TClaseItem::GetAddErrorCaption() const
{
    // Adding speaks of an item that does not exist yet, so it takes the indefinite article, unlike
    // the other headings.
    return QStringLiteral("No es posible agregar %1 por las siguientes causas:")
        .arg(NombreIndefinido());
}

QString TClaseItem::GetDeleteErrorCaption() const
{
    return QStringLiteral("No es posible borrar %1 por las siguientes causas:")
        .arg(NombreDefinido());
}

bool TClaseItem::DeleteRecord(TZConnection* coneccion, int id, QStringList& razones) const
{
    // Without a connection, a reason is added and nothing is run; the caller sees false.
    if (!coneccion) {
        razones << QStringLiteral("No se ha definido un metodo para borrar %1.")
                       .arg(NombreIndefinido());
        return false;
    }
    try {
        // The id is written as a number, so only the table and key field names enter the statement
        // as text.
        EjecutarSQL(coneccion, QStringLiteral("DELETE FROM ") + GetTableName() +
                                   QStringLiteral(" WHERE ") + GetKeyField() +
                                   QStringLiteral(" = ") + QString::number(id));
        return true;
    } catch (const std::exception& e) {
        // A failure is not raised: its exception class and message become one reason line, and the
        // result is false.
        razones << ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e);
        return false;
    }
}

// Marks the row with Borrado = 1 instead of removing it, with the same handling of a missing
// connection and of failures as DeleteRecord.
bool TClaseItem::MarcarBorrado(TZConnection* coneccion, int id, QStringList& razones) const
{
    if (!coneccion) {
        razones << QStringLiteral("No se ha definido un metodo para borrar %1.")
                       .arg(NombreIndefinido());
        return false;
    }
    try {
        EjecutarSQL(coneccion, QStringLiteral("UPDATE ") + GetTableName() +
                                   QStringLiteral(" SET Borrado = 1 WHERE ") + GetKeyField() +
                                   QStringLiteral(" = ") + QString::number(id));
        return true;
    } catch (const std::exception& e) {
        razones << ClaseDeExcepcion(e) + QStringLiteral(": ") + MensajeDeExcepcion(e);
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Rows deleted by another computer

QString MensajeItemBorrado(const TClaseItem& clase)
{
    // Passes whether the class is feminine, so the shared message agrees in gender.
    return MensajeFilaBorrada(clase.NombreDefinido(), clase.GetGender() == 1);
}

// ---------------------------------------------------------------------------------------------
// Activity

namespace {
QString ConDescripcion(const QString& texto, const QString& descripcion)
{
    // An empty description leaves the text unchanged; otherwise it is appended in parentheses, so
    // "... ID: 7" with "Rock" becomes "... ID: 7 (Rock)".
    return descripcion.isEmpty() ? texto : texto + QStringLiteral(" (") + descripcion + u')';
}
} // namespace

QString TextoActividadNuevo(const TClaseItem& clase, int id, const QString& descripcion)
{
    return ConDescripcion(QStringLiteral("Nuevo ") + clase.ClassName() + QStringLiteral(" ID: ") +
                              QString::number(id),
                          descripcion);
}

QString TextoActividadEditar(const TClaseItem& clase, int id, const QString& descripcion)
{
    return ConDescripcion(QStringLiteral("Editar ") + clase.ClassName() + QStringLiteral(" ID = ") +
                              QString::number(id),
                          descripcion);
}

QString TextoActividadBorrar(const TClaseItem& clase, int id, const QString& nombre)
{
    return ConDescripcion(QStringLiteral("Borrar ") + clase.ClassName() + QStringLiteral(" ID: ") +
                              QString::number(id),
                          nombre);
}

void RegistrarActividadItem(const TClaseItem& clase, TZConnection* coneccion, const QString& texto,
                            int id)
{
    // Nothing is written unless the class has its log active. The entry carries the item's id and
    // table name and goes through RegistrarActividadSinFallar.
    if (clase.LogActivo())
        RegistrarActividadSinFallar(coneccion, texto, {}, id, clase.GetTableName());
}

// ---------------------------------------------------------------------------------------------
// Editing one row

// What the database held before a save: the main row (none for a new one) and the detail rows.
struct TEdicionItem::TRespaldo
{
    int id = -1; // the row's key (a new row's once written)
    // True only when the main row was found as the backup was taken; when false, Restaurar deletes
    // the main row instead of rewriting it.
    bool existia = false;
    // Column names and values of the main row, in the order the query returned them.
    QSqlRecord fila;
    // One entry per detail of the class, each holding every row that pointed at the item's key
    // (empty for a new item).
    std::vector<std::pair<TDetalleItem, std::vector<QSqlRecord>>> detalles;
};

TEdicionItem::TEdicionItem(TDialogos& dialogos, const TClaseItem& clase, TZConnection* coneccion)
    : m_dialogos(dialogos)
    , m_clase(clase)
    , m_coneccion(coneccion ? coneccion : ConeccionGlobal)
    , m_qry(NuevoQry(m_coneccion))
{
    m_qry->Tag = TEnlaceConeccion::TomarSinAbrir;
    m_qry->SetName(QStringLiteral("qryItem"));
}

TEdicionItem::~TEdicionItem()
{
    // The destructor writes back a pending backup; a std::exception from that is only logged.
    try {
        RestaurarPendiente();
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("ItemCatalogo.Restaurar (al cerrar)"), e);
    }
}

void TEdicionItem::PrepararNuevo()
{
    AbrirNuevo();
    // InitNewRecord is optional and runs after the empty row is appended, so it can set default
    // values on that row.
    if (InitNewRecord)
        InitNewRecord();
}

void TEdicionItem::AbrirNuevo()
{
    m_modo = TModoItem::Nuevo;
    m_qry->Close();
    // The condition key <> key matches no row with a non-NULL key, so the query opens empty and
    // serves only as the field layout for the appended row.
    m_qry->SetSQL(QStringLiteral("SELECT * FROM ") + m_clase.GetTableName() +
                  QStringLiteral(" WHERE ") + m_clase.GetKeyField() + QStringLiteral(" <> ") +
                  m_clase.GetKeyField());
    m_qry->Open();
    m_qry->Append();
    // -1 marks a row with no key yet; Borrado, TomarRespaldo and Restaurar all test for id >= 0.
    m_id = -1;
}

void TEdicionItem::AbrirRegistro(int id, TModoItem modo)
{
    m_id = id;
    m_modo = modo;
    m_qry->Close();
    m_qry->SetSQL(QStringLiteral("SELECT * FROM ") + m_clase.GetTableName() +
                  QStringLiteral(" WHERE ") + m_clase.GetKeyField() + QStringLiteral(" = ") +
                  QString::number(id));
    m_qry->Open();
    // m_cargado keeps the values as loaded, by field index. It stays empty when the row is not
    // found, and CambiadoPorOtro and ValorCargado compare against it.
    m_cargado.clear();
    for (int c = 0; !m_qry->IsEmpty() && c < m_qry->FieldCount(); ++c)
        m_cargado.push_back(m_qry->Value(c));
    // Only the edit and new modes put the query in edit state. Show mode leaves it browsing, and a
    // row that was not found is not edited.
    if (modo != TModoItem::Mostrando && !m_qry->IsEmpty())
        m_qry->Edit();
}

// The name is compared and stored without blanks of any kind at its ends.
void TEdicionItem::NormalizarNombre()
{
    const QString campo = m_clase.GetNameField();
    // Only a row being edited or inserted is touched, and only when the class has a name field.
    if (campo.isEmpty() ||
        (m_qry->State() != TDataSetState::dsEdit && m_qry->State() != TDataSetState::dsInsert))
        return;
    TField f = m_qry->FindField(campo);
    if (!f.Existe() || f.IsNull())
        return;
    const QString valor = f.AsString();
    const QString recortado = RecortarNombre(valor);
    // The value is set back only when trimming changed it, so an unchanged name is not assigned
    // again.
    if (recortado != valor)
        f.SetValue(recortado);
}

void TEdicionItem::Cargar(int id, TModoItem modo)
{
    AbrirRegistro(id, modo);
    // In show mode, AfterLoadShow replaces AfterLoad when set. In the other modes only AfterLoad
    // runs.
    if (modo == TModoItem::Mostrando) {
        if (AfterLoadShow)
            AfterLoadShow();
        else if (AfterLoad)
            AfterLoad();
        return;
    }
    if (AfterLoad)
        AfterLoad();
}

QString TEdicionItem::Titulo() const
{
    QString modo;
    switch (m_modo) {
    case TModoItem::Editando:
        modo = QStringLiteral("Editando");
        break;
    case TModoItem::Nuevo:
        // New mode uses the class's own word for "new", capitalised, so the title agrees in
        // gender.
        modo = Capitalizar(m_clase.PalabraNuevo());
        break;
    default:
        modo = QStringLiteral("Mostrando");
    }
    QString titulo = modo + u' ' + m_clase.GetItemName();
    const QString campo = m_clase.GetNameField();
    // The current name is appended only while the query is open and has the name field, giving for
    // example "Editando <item>: <name>".
    if (!campo.isEmpty() && m_qry->Active()) {
        const TField f = m_qry->FindField(campo);
        if (f.Existe())
            titulo += QStringLiteral(": ") + f.AsString();
    }
    return titulo;
}

QString TEdicionItem::GetItemDescription() const
{
    const QString campo = m_clase.GetNameField();
    if (campo.isEmpty() || !m_qry->Active())
        return {};
    // A std::exception while reading the field yields an empty description instead of being
    // raised.
    try {
        const TField f = m_qry->FindField(campo);
        return f.Existe() ? f.AsString() : QString();
    } catch (const std::exception&) {
        return {};
    }
}

QString TEdicionItem::Etiqueta(const QString& campo) const
{
    // A form's own non-blank label from EtiquetaDeCampo, trimmed, takes precedence over the
    // class's caption.
    if (EtiquetaDeCampo)
        if (const QString e = EtiquetaDeCampo(campo).trimmed(); !e.isEmpty())
            return e;
    return m_clase.GetFieldCaption(campo);
}

bool TEdicionItem::RevisarTextosGuardables(QStringList& errores) const
{
    // A closed query has nothing to check and passes.
    if (!m_qry->Active())
        return true;
    bool valido = true;
    for (int i = 0; i < m_qry->FieldCount(); ++i) {
        const TDefinicionCampo& d = m_qry->FieldDef(i);
        // Only data fields of string, memo or blob type are checked; any other type or kind is
        // skipped.
        if ((d.DataType != TFieldType::ftString && d.DataType != TFieldType::ftMemo &&
             d.DataType != TFieldType::ftBlob) ||
            d.Kind != TFieldKind::fkData)
            continue;
        const TField f = m_qry->Fields(i);
        // A blob's bytes as read fit it; a text put into it is measured as it will be stored.
        if (f.IsNull() || (d.DataType == TFieldType::ftBlob &&
                           f.AsVariant().metaType().id() != QMetaType::QString))
            continue;
        // What the column cannot keep whole is refused, never cut: a varchar counts characters,
        // a TEXT or BLOB bytes; only blobs keep any character.
        const QString texto = f.AsString();
        const QString etiqueta = Etiqueta(d.Name);
        QString razon;
        // Strings are measured against their size in characters. Memo fields are first checked by
        // RazonTextoNoGuardable, then memo and blob fields that still have no reason are measured
        // against their size in bytes.
        if (d.DataType == TFieldType::ftString)
            razon = RazonTextoNoCabe(etiqueta, texto, d.Size);
        else if (d.DataType == TFieldType::ftMemo)
            razon = RazonTextoNoGuardable(etiqueta, texto);
        if (razon.isEmpty() && d.DataType != TFieldType::ftString)
            razon = RazonTextoNoCabeEnBytes(etiqueta, texto, d.Size);
        // Every field is visited, so all reasons are collected rather than just the first.
        if (!razon.isEmpty()) {
            errores << razon;
            valido = false;
        }
    }
    return valido;
}

bool TEdicionItem::Borrado() const
{
    // Only an edited row with a key can be reported as gone; new rows and rows in show mode never
    // are. Each call queries the database.
    return m_modo == TModoItem::Editando && m_id >= 0 &&
           !ExisteFilaConClave(m_coneccion, m_clase.GetTableName(), m_clase.GetKeyField(), m_id);
}

bool TEdicionItem::Validate(QStringList& errores)
{
    // Nothing else is asked about a row that is gone.
    if (Borrado()) {
        errores << MensajeItemBorrado(m_clase);
        return false;
    }
    const QString campo = m_clase.GetNameField();
    if (campo.isEmpty())
        return RevisarTextosGuardables(errores);
    // The name is trimmed before it is read, so the checks and the stored value agree.
    NormalizarNombre();
    const TField f = m_qry->FieldByName(campo);
    bool valido = true;
    // A blank name is as missing as a NULL one.
    const QString valor = f.IsNull() ? QString() : f.AsString();
    // A missing name's message is built from the class's article and caption for the name field
    // and its own article and item name.
    if (valor.trimmed().isEmpty()) {
        errores << QStringLiteral("No se ha especificado ") + m_clase.GetNameFieldArticle() + u' ' +
                       m_clase.GetNameFieldCaption() + QStringLiteral(" de ") + m_clase.Articulo() +
                       u' ' + m_clase.GetItemName();
        valido = false;
    }
    // The text checks still run after a blank name, so all reasons appear together.
    if (!RevisarTextosGuardables(errores))
        valido = false;
    // Such a name would be stored as another one: it is not looked up.
    if (!EsTextoGuardable(valor))
        return false;
    // A duplicate stops validation at once, with only its message added.
    const QString repetido = NombreRepetido(valor);
    if (!repetido.isEmpty()) {
        errores << repetido;
        return false;
    }
    // The similar-names check runs only for a new row that is otherwise valid, when the class
    // enables it and a handler is set. A true answer refuses the row without adding an error here.
    if (valido && m_modo == TModoItem::Nuevo && m_clase.RevisarNombresParecidos() &&
        NombresParecidos &&
        NombresParecidos(valor, m_clase.GetTableName(), m_coneccion, QStringLiteral("Borrado = 0"),
                         m_clase.GetGender() == 1, campo, m_clase.GetItemNamePlural()))
        return false;
    return valido;
}

// "Ya existe ..." when another row (deleted ones too) has the name; empty otherwise. The name is
// shown as typed, between single quotes.
QString TEdicionItem::NombreRepetido(const QString& valor) const
{
    const QString campo = m_clase.GetNameField();
    QString sql = QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") +
                  m_clase.GetTableName() + QStringLiteral(" WHERE ") + campo +
                  QStringLiteral(" = ") + TextoSQL(valor);
    // While editing, the row itself is left out by its ID column, so keeping one's own name is not
    // a duplicate.
    if (m_modo == TModoItem::Editando)
        sql += QStringLiteral(" AND ID <> ") + QString::number(m_id);
    if (AbrirQry(m_coneccion, sql)->IsEmpty())
        return {};
    return QStringLiteral("Ya existe ") + m_clase.Articulo() + u' ' + m_clase.GetItemName() +
           QStringLiteral(" '") + valor + u'\'';
}

std::unique_ptr<TEdicionItem::TRespaldo> TEdicionItem::TomarRespaldo()
{
    auto r = std::make_unique<TRespaldo>();
    r->id = m_id;
    const QString clave = m_clase.GetKeyField();
    // For a new item (id < 0), neither the main row nor any detail rows are read, and existia
    // stays false.
    if (m_id >= 0) {
        auto q = AbrirQry(m_coneccion, QStringLiteral("SELECT * FROM ") + m_clase.GetTableName() +
                                           QStringLiteral(" WHERE ") + clave +
                                           QStringLiteral(" = ") + QString::number(m_id));
        if (!q->IsEmpty()) {
            r->existia = true;
            // Each column is kept by name with its value, so Restaurar can write them back one by
            // one.
            for (int c = 0; c < q->FieldCount(); ++c) {
                r->fila.append(QSqlField(q->FieldDef(c).Name));
                r->fila.setValue(c, q->Value(c));
            }
        }
    }
    // Every detail of the class gets an entry, even with no rows, so Restaurar clears each detail
    // table for the key.
    for (const TDetalleItem& d : m_clase.Detalles()) {
        std::vector<QSqlRecord> filas;
        if (m_id >= 0) {
            auto q = AbrirQry(m_coneccion, QStringLiteral("SELECT * FROM ") + d.Tabla +
                                               QStringLiteral(" WHERE ") + d.Columna +
                                               QStringLiteral(" = ") + QString::number(m_id));
            for (q->First(); !q->Eof(); q->Next()) {
                QSqlRecord fila;
                for (int c = 0; c < q->FieldCount(); ++c) {
                    fila.append(QSqlField(q->FieldDef(c).Name));
                    fila.setValue(c, q->Value(c));
                }
                filas.push_back(std::move(fila));
            }
        }
        r->detalles.emplace_back(d, std::move(filas));
    }
    return r;
}

namespace {
// Two values of one column: NULL only equals NULL; otherwise by value or by text.
bool MismoValor(const QVariant& a, const QVariant& b)
{
    // For example, NULL against NULL is equal, NULL against 0 differs, and 5 against "5" is equal
    // by text.
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull();
    return a == b || a.toString() == b.toString();
}

void InsertarFila(TZConnection* coneccion, const QString& tabla, const QSqlRecord& fila)
{
    QStringList columnas, marcas;
    QVariantList valores;
    for (int c = 0; c < fila.count(); ++c) {
        // Column names are quoted with backticks and the values are bound as parameters, one "?"
        // per column, in the record's order.
        columnas << u'`' + fila.fieldName(c) + u'`';
        marcas << QStringLiteral("?");
        valores << fila.value(c);
    }
    TTSMZQuery q(coneccion);
    q.SetSQL(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") +
             columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
             marcas.join(QStringLiteral(", ")) + u')');
    q.ExecSQL(valores);
}
} // namespace

// True when the stored row differs from the row as loaded (its time stamp aside).
bool TEdicionItem::CambiadoPorOtro(const TRespaldo& actual) const
{
    const QString ts = m_clase.GetTimeStampField();
    for (int c = 0; c < actual.fila.count(); ++c) {
        // The time stamp column, matched by name without case, is skipped because saves change it.
        if (!ts.isEmpty() && actual.fila.fieldName(c).compare(ts, Qt::CaseInsensitive) == 0)
            continue;
        // A stored column beyond the loaded values counts as a change, so an empty m_cargado (row
        // not found on load) always reports one.
        if (size_t(c) >= m_cargado.size() ||
            !MismoValor(actual.fila.value(c), m_cargado[size_t(c)]))
            return true;
    }
    return false;
}

QVariant TEdicionItem::ValorCargado(const QString& campo) const
{
    const int c = m_qry->FieldIndex(campo);
    // An unknown field, or one past the loaded values, gives a null QVariant.
    return c >= 0 && size_t(c) < m_cargado.size() ? m_cargado[size_t(c)] : QVariant();
}

// Loads the row as stored now and sets on it only the fields this edit changed.
void TEdicionItem::SoloLosCambiosPropios()
{
    std::vector<std::pair<int, QVariant>> propios;
    // A field counts as this edit's own only when the query marks it modified and its value
    // differs from the loaded one; retyping the loaded value is not carried over.
    for (int c = 0; c < m_qry->FieldCount(); ++c)
        if (m_qry->Modificado(c) &&
            (size_t(c) >= m_cargado.size() || !MismoValor(m_qry->Value(c), m_cargado[size_t(c)])))
            propios.emplace_back(c, m_qry->Value(c));
    // Cancel drops the edit before the reload, so the row shows the stored values. The own values
    // are then set again by field index.
    m_qry->Cancel();
    AbrirRegistro(m_id, m_modo);
    for (const auto& [c, valor] : propios)
        m_qry->Fields(c).SetValue(valor);
}

// Puts the database back as the backup holds it: the main row (removed when it did not exist)
// and every detail row of the item.
void TEdicionItem::Restaurar(const TRespaldo& r)
{
    const QString tabla = m_clase.GetTableName();
    const QString clave = m_clase.GetKeyField();
    // Any negative key becomes -1, and then no DELETE runs and the main row is left alone.
    const int id = r.id >= 0 ? r.id : -1;
    // A row another computer deleted meanwhile gets no detail rows back.
    const bool borrada = r.existia && id >= 0 && !ExisteFilaConClave(m_coneccion, tabla, clave, id);
    for (const auto& [d, filas] : r.detalles) {
        // Detail rows under the key are removed first and the backed-up ones inserted again, so
        // rows the failed save added disappear.
        if (id >= 0)
            EjecutarSQL(m_coneccion, QStringLiteral("DELETE FROM ") + d.Tabla +
                                         QStringLiteral(" WHERE ") + d.Columna +
                                         QStringLiteral(" = ") + QString::number(id));
        if (!borrada)
            for (const QSqlRecord& fila : filas)
                InsertarFila(m_coneccion, d.Tabla, fila);
    }
    // For a row another computer deleted, the main row is not recreated either.
    if (borrada)
        return;
    if (id < 0)
        return;
    // A main row that did not exist before, such as a new item that got its key, is removed.
    if (!r.existia) {
        EjecutarSQL(m_coneccion, QStringLiteral("DELETE FROM ") + tabla +
                                     QStringLiteral(" WHERE ") + clave + QStringLiteral(" = ") +
                                     QString::number(id));
        return;
    }
    // Every backed-up column, the key included, is assigned from the backup, and the key goes last
    // as the WHERE parameter.
    QStringList asignaciones;
    QVariantList valores;
    for (int c = 0; c < r.fila.count(); ++c) {
        asignaciones << u'`' + r.fila.fieldName(c) + QStringLiteral("` = ?");
        valores << r.fila.value(c);
    }
    valores << id;
    TTSMZQuery q(m_coneccion);
    q.SetSQL(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") +
             asignaciones.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + clave +
             QStringLiteral(" = ?"));
    q.ExecSQL(valores);
}

// Puts back what a failed save left half-written; when the connection was lost, on a new one.
// Raises when that fails too, keeping the backup for the next attempt.
void TEdicionItem::RestaurarPendiente()
{
    if (!m_pendiente)
        return;
    try {
        Restaurar(*m_pendiente);
    } catch (const std::exception& e) {
        // The single retry runs on m_coneccion itself after Disconnect and Connect, and that
        // connection may be the global one. The reset below is reached only after a restore
        // succeeds.
        LogSilentExcept(QStringLiteral("ItemCatalogo.Restaurar"), e);
        m_coneccion->Disconnect();
        m_coneccion->Connect();
        Restaurar(*m_pendiente);
    }
    m_pendiente.reset();
}

int TEdicionItem::Guardar()
{
    TGuardaCursorEspera cursor;
    // What an earlier failed save left half-written goes back before anything is read.
    RestaurarPendiente();
    // The name is trimmed before it is read, so the value later used in the duplicate check
    // matches what gets posted.
    NormalizarNombre();
    const TModoItem modo = m_modo;
    const QString campoNombre = m_clase.GetNameField();
    const TField nombre = campoNombre.isEmpty() ? TField() : m_qry->FindField(campoNombre);
    const QString valorNombre = nombre.Existe() ? nombre.AsString() : QString();
    // idAntes is what m_id returns to on failure: -1 for a new item.
    const int idAntes = m_id;
    const QString clave = m_clase.GetKeyField();
    // The user's values, to put the row back in its editing state when the save fails.
    std::vector<std::pair<int, QVariant>> valores;
    // Only modified field values are kept, by index; in browse state none are.
    if (m_qry->State() != TDataSetState::dsBrowse)
        for (int c = 0; c < m_qry->FieldCount(); ++c)
            if (m_qry->Modificado(c))
                valores.emplace_back(c, m_qry->Value(c));

    // The backup is read before the transaction starts.
    std::unique_ptr<TRespaldo> respaldo = TomarRespaldo();
    // An edited row another computer deleted: its UPDATE would match nothing and what follows it
    // (detail rows, the activity entry) would be written under a key that names no row.
    if (modo == TModoItem::Editando && !respaldo->existia)
        throw EFilaBorrada(MensajeItemBorrado(m_clase));
    // Only an edited row that still exists is compared with the values as loaded.
    const bool cambiadoPorOtro =
        modo == TModoItem::Editando && respaldo->existia && CambiadoPorOtro(*respaldo);
    // Declining raises EAbort before the transaction starts, so nothing is written; TFlujoItem
    // keeps the dialog open on it.
    if (cambiadoPorOtro &&
        m_dialogos.Mensaje(QStringLiteral("Otra computadora cambió %1 desde que se abrió esta "
                                          "ventana.\r\n¿Desea guardar sus cambios de todas "
                                          "formas?")
                               .arg(m_clase.NombreDefinido()),
                           TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        throw EAbort(QStringLiteral("No se guardaron los cambios."));
    bool filaBorrada = false;
    // COMMIT is the last step of the try below; a std::exception in it leads to ROLLBACK followed
    // by the manual restore.
    EjecutarSQL(m_coneccion, QStringLiteral("START TRANSACTION"));
    try {
        if (BeforeSave)
            BeforeSave();
        // After the form's own step: what it sets as it was loaded is not written over the
        // other computer's values either.
        if (cambiadoPorOtro)
            SoloLosCambiosPropios();
        try {
            m_qry->Post();
        } catch (const EFilaBorrada&) {
            // The dataset found the row gone: told with the item's name.
            filaBorrada = true;
            throw EFilaBorrada(MensajeItemBorrado(m_clase));
        }
        // After Post, the key field holds the row's key; for a new row, this is where m_id first
        // gets a value.
        m_id = m_qry->FieldByName(clave).AsInteger();
        // Deleted between the check above and the UPDATE: no detail row is written for it.
        if (modo == TModoItem::Editando) {
            // filaBorrada is true only while the existence check runs, so a failure raised by that
            // check is handled below as a deleted row.
            filaBorrada = true;
            RevisarQueExisteFila(m_coneccion, m_clase.GetTableName(), clave, m_id,
                                 MensajeItemBorrado(m_clase));
            filaBorrada = false;
        }
        // AfterSave runs before COMMIT, so its writes go into the same transaction as the row.
        if (AfterSave)
            AfterSave();
        EjecutarSQL(m_coneccion, QStringLiteral("COMMIT"));
    } catch (const std::exception&) {
        // MyISAM tables ignore the transaction: put back by hand what was written.
        try {
            EjecutarSQL(m_coneccion, QStringLiteral("ROLLBACK"));
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("ItemCatalogo.Guardar (rollback)"), e);
        }
        // A new row that was posted before the failure has a key not yet read into m_id; it is
        // read here so the restore can delete that row.
        if (modo == TModoItem::Nuevo && m_id < 0 && m_qry->State() == TDataSetState::dsBrowse)
            m_id = m_qry->FieldByName(clave).AsInteger();
        // The backup takes the key as now known. A new item backed up with -1 depends on this for
        // Restaurar to remove its row and detail rows.
        respaldo->id = m_id;
        m_pendiente = std::move(respaldo);
        try {
            // A restore failure is only logged here; m_pendiente keeps the backup, so the next
            // Guardar, Cancelar or the destructor tries again.
            RestaurarPendiente();
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("ItemCatalogo.Guardar (restaurar)"), e);
        }
        m_id = idAntes;
        // Back to editing with what the user typed.
        if (filaBorrada && m_qry->State() == TDataSetState::dsBrowse && !m_qry->IsEmpty()) {
            // The row is gone: the posted row still holds the user's values.
            try {
                m_qry->Edit();
            } catch (const std::exception& e) {
                LogSilentExcept(QStringLiteral("ItemCatalogo.Guardar (volver a editar)"), e);
            }
        } else if (m_qry->State() != TDataSetState::dsEdit &&
                   m_qry->State() != TDataSetState::dsInsert) {
            try {
                m_qry->Close();
                if (modo == TModoItem::Nuevo)
                    AbrirNuevo();
                else
                    AbrirRegistro(idAntes, modo);
                for (const auto& [c, valor] : valores)
                    m_qry->Fields(c).SetValue(valor);
            } catch (const std::exception& e) {
                LogSilentExcept(QStringLiteral("ItemCatalogo.Guardar (volver a editar)"), e);
            }
        }
        // Another computer saved the same name meanwhile (a unique index refused this one).
        QString repetido;
        try {
            // A deleted row is not checked for a duplicate name; after any other failure, the name
            // is looked up in case it now exists.
            if (nombre.Existe() && !filaBorrada)
                repetido = NombreRepetido(valorNombre);
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("ItemCatalogo.Guardar (nombre repetido)"), e);
        }
        // A duplicate found here replaces the original exception with an EDatabaseError naming it;
        // otherwise the original exception is raised again.
        if (!repetido.isEmpty())
            throw EDatabaseError(repetido);
        throw;
    }
    const QString ts = m_clase.GetTimeStampField();
    // The time stamp is set after the commit, as a separate statement; a failure is only logged
    // because the row is already saved.
    if (!ts.isEmpty()) {
        try {
            EjecutarSQL(m_coneccion, QStringLiteral("UPDATE ") + m_clase.GetTableName() +
                                         QStringLiteral(" SET ") + ts +
                                         QStringLiteral(" = NOW() WHERE ") + clave +
                                         QStringLiteral(" = ") + QString::number(m_id));
        } catch (const std::exception& e) {
            LogSilentExcept(QStringLiteral("ItemCatalogo.Guardar (TS)"), e);
        }
    }
    // After its first save, a new item counts as edited, so a later Guardar updates it and
    // compares with the stored row.
    if (m_modo == TModoItem::Nuevo)
        m_modo = TModoItem::Editando;
    // A later save compares with the row as saved now.
    try {
        auto q = AbrirQry(m_coneccion, QStringLiteral("SELECT * FROM ") + m_clase.GetTableName() +
                                           QStringLiteral(" WHERE ") + clave +
                                           QStringLiteral(" = ") + QString::number(m_id));
        // m_cargado is cleared before the read, so if the row is not found it stays empty and the
        // next CambiadoPorOtro reports a change.
        m_cargado.clear();
        for (int c = 0; !q->IsEmpty() && c < q->FieldCount(); ++c)
            m_cargado.push_back(q->Value(c));
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("ItemCatalogo.Guardar (releer)"), e);
    }
    if (RefrescarCatalogo) {
        try {
            RefrescarCatalogo();
        } catch (const std::exception& e) {
            // The row is saved: only the list is behind.
            LogSilentExcept(QStringLiteral("ItemCatalogo.Guardar (refrescar lista)"), e);
            m_dialogos.Mensaje(MensajeListaSinRefrescar(m_clase, e), TTipoMensaje::Advertencia,
                               mbOK);
        }
    }
    // Returns the row's key, whether the item is new or existing.
    return m_id;
}

void TEdicionItem::Cancelar()
{
    // An open query drops its pending edit first; then any backup left by a failed save is written
    // back, and a restore failure is logged, not raised.
    if (m_qry->Active())
        m_qry->Cancel();
    try {
        RestaurarPendiente();
    } catch (const std::exception& e) {
        LogSilentExcept(QStringLiteral("ItemCatalogo.Cancelar (restaurar)"), e);
    }
}

QString MensajeListaSinRefrescar(const TClaseItem& clase, const std::exception& e)
{
    // The exception's class and message lines follow the heading after a blank line;
    // MensajeFallaAlGuardar below builds the same layout.
    return QStringLiteral("Se guardó %1, pero no fué posible actualizar la lista.")
               .arg(clase.NombreDefinido()) +
           QStringLiteral("\r\n\r\nExcepción: ") + ClaseDeExcepcion(e) +
           QStringLiteral("\r\nMensaje: ") + MensajeDeExcepcion(e);
}

QString MensajeFallaAlGuardar(const TClaseItem& clase, const std::exception& e)
{
    return QStringLiteral("No fué posible guardar %1.").arg(clase.NombreDefinido()) +
           QStringLiteral("\r\n\r\nExcepción: ") + ClaseDeExcepcion(e) +
           QStringLiteral("\r\nMensaje: ") + MensajeDeExcepcion(e);
}

// ---------------------------------------------------------------------------------------------
// The item form's flow

TFlujoItem::TFlujoItem(TDialogos& dialogos, TEdicionItem& edicion)
    : TFlujoOKCancel(dialogos)
    , m_edicion(edicion)
{}

bool TFlujoItem::Validar(QStringList& errores)
{
    return m_edicion.Validate(errores);
}

void TFlujoItem::AntesDeAceptar(bool& permitir)
{
    // Show mode writes nothing and leaves permitir as the caller set it.
    if (m_edicion.Modo() == TModoItem::Mostrando)
        return;
    try {
        m_edicion.Guardar();
    } catch (const EAbort&) {
        // The user chose not to overwrite another computer's changes: the dialog stays open.
        permitir = false;
    } catch (const EFilaBorrada& e) {
        // Nothing was written; the user may copy what he typed or cancel.
        DialogosDados().Mensaje(e.Message(), TTipoMensaje::Error, mbOK);
        permitir = false;
    } catch (const std::exception& e) {
        // The database is as before and the row still holds what the user typed.
        WriteLog(QStringLiteral("TFrmItem.Guardar: ") + MensajeDeExcepcion(e));
        DialogosDados().Mensaje(MensajeFallaAlGuardar(m_edicion.Clase(), e), TTipoMensaje::Error,
                                mbOK);
        permitir = false;
    }
}

void TFlujoItem::AntesDeCancelar(bool& permitir)
{
    // Cancelling is always allowed; Cancelar logs restore failures instead of raising them.
    permitir = true;
    m_edicion.Cancelar();
}

void TFlujoItem::ObtenerTituloDeErrores(QString& texto)
{
    texto = m_edicion.Clase().GetErrorCaption();
}

// ---------------------------------------------------------------------------------------------
// Deleting

namespace {
// The reasons of a refusal under their heading, in one error box (nothing without reasons).
void MostrarRazonesItem(TDialogos& dialogos, const QString& titulo, const QStringList& razones)
{
    if (!razones.isEmpty())
        dialogos.Mensaje(titulo + QStringLiteral("\r\n\r\n") + ListaDeErroresATexto(razones),
                         TTipoMensaje::Error, mbOK);
}
} // namespace

bool PuedeAbrirItem(const TClaseItem& clase, TAccionItem accion, int id, TDialogos& dialogos)
{
    // A refused permission returns false with no message shown here.
    if (!clase.TienePermiso(accion))
        return false;
    QStringList razones;
    switch (accion) {
    case TAccionItem::Nuevo:
        // A refused create is shown under the add heading and returns at once. Refused edits and
        // shows fall through to the edit heading below.
        if (clase.CanCreate(razones))
            return true;
        MostrarRazonesItem(dialogos, clase.GetAddErrorCaption(), razones);
        return false;
    case TAccionItem::Editar:
        if (clase.CanEdit(id, razones))
            return true;
        break;
    case TAccionItem::Mostrar:
        if (clase.CanShow(id, razones))
            return true;
        break;
    default:
        // Any other action is allowed once the permission check passed.
        return true;
    }
    MostrarRazonesItem(dialogos, clase.GetEditErrorCaption(), razones);
    return false;
}

bool DeleteItem(const TClaseItem& clase, int id, TDialogos& dialogos, QStringList* razones,
                bool mostrarRazones, bool confirmar, TZConnection* coneccion)
{
    if (!coneccion)
        coneccion = ConeccionGlobal;
    {
        // CanDelete's reasons go to a local list, not to razones, and are shown whatever
        // mostrarRazones says.
        QStringList locales;
        if (!clase.CanDelete(id, locales, dialogos)) {
            MostrarRazonesItem(dialogos, clase.GetDeleteErrorCaption(), locales);
            return false;
        }
    }
    QString nombre;
    if (confirmar) {
        QString pregunta =
            QStringLiteral("¿Está seguro de querer borrar %1?").arg(clase.NombreDefinido());
        const QString campo = clase.GetNameField();
        if (!campo.isEmpty()) {
            // The name is selected under the alias Nombre, so it is found the same way whatever
            // the class's name column is.
            auto q = AbrirQry(
                coneccion, QStringLiteral("SELECT ") + campo + QStringLiteral(" AS Nombre FROM ") +
                               clase.GetTableName() + QStringLiteral(" WHERE ") +
                               clase.GetKeyField() + QStringLiteral(" = ") + QString::number(id));
            // A row that does not exist is reported, and the function returns false before the
            // question is asked.
            if (q->IsEmpty()) {
                dialogos.Mensaje(
                    QStringLiteral(
                        "Se quiere borrar %1 con el ID %2 y este no existe en la base de datos.")
                        .arg(clase.NombreDefinido(), QString::number(id)),
                    TTipoMensaje::Error, mbOK);
                return false;
            }
            nombre = q->FieldByName(QStringLiteral("Nombre")).AsString();
            pregunta += QStringLiteral(": ") + nombre;
        }
        pregunta += u'?';
        // Answering No returns true, the same value as a completed delete.
        if (dialogos.Mensaje(pregunta, TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
            return true;
    }
    // The delete permission is checked only after the confirmation.
    if (!clase.TienePermiso(TAccionItem::Borrar))
        return false;
    QStringList propias;
    // Reasons go to the caller's list when one is given, else to a local one.
    QStringList& lista = razones ? *razones : propias;
    // BeforeDelete runs before every delete attempt; the activity entry and AfterDelete follow
    // only a successful one.
    clase.BeforeDelete(id);
    if (clase.DeleteRecord(coneccion, id, lista)) {
        // nombre is empty when no confirmation was asked or the class has no name field, so the
        // entry then carries no description.
        RegistrarActividadItem(clase, coneccion, TextoActividadBorrar(clase, id, nombre), id);
        clase.AfterDelete(id);
        return true;
    }
    if (mostrarRazones) {
        // Each reason is formatted and given its own line under the heading.
        QStringList lineas;
        for (const QString& r : lista)
            lineas << FormatearMensaje(r);
        dialogos.Mensaje(QStringLiteral("No fué posible borrar %1 por las siguientes razones:")
                                 .arg(clase.NombreDefinido()) +
                             QStringLiteral("\r\n\r\n") + lineas.join(QStringLiteral("\r\n")),
                         TTipoMensaje::Error, mbOK);
    }
    return false;
}
