/*
 * Edits, validates and deletes programming rule sets and their lines. Free functions check a line,
 * build new ones and produce the SQL for the values a field may take. TClaseRegla plugs the Reglas
 * table into the catalogue item framework, and TFlujoReglas gives the list queries and the delete.
 * TEdicionRegla keeps an in-memory copy of one rule's lines. Cargar or Nueva fill that copy, and
 * AgregarLinea, CambiarLinea and QuitarLinea change it. Guardar saves the rule row, and then
 * EscribirLineas deletes the removed lines and inserts the new ones, through the AfterSave hook
 * when the edit owns its item.
 */
#include "ReglasProgramacion.h"

#include "EstructuraBDZel.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "ZELdm.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>

// Collects every reason rather than stopping at the first, so a type 3 line with nothing filled
// gets four messages. Types 1 and 2 need only a non-negative separation time. Types 3 to 5 need
// field and value 1, and only type 3 also needs field and value 2.
QStringList ValidarLineaRegla(const TLineaRegla& l)
{
    QStringList r;
    switch (l.tipo) {
    case 1:
    case 2:
        if (l.segundos < 0)
            r << QStringLiteral("No se ha especificado un tiempo de separación válido");
        break;
    case 3:
    case 4:
    case 5:
        if (l.campo1.trimmed().isEmpty())
            r << QStringLiteral("No se ha especificado el campo del parámetro 1");
        if (l.valor1.trimmed().isEmpty())
            r << QStringLiteral("No se ha especificado el parámetro 1");
        if (l.tipo == 3) {
            if (l.campo2.trimmed().isEmpty())
                r << QStringLiteral("No se ha especificado el campo del parámetro 2");
            if (l.valor2.trimmed().isEmpty())
                r << QStringLiteral("No se ha especificado el parámetro 2");
        }
        break;
    default:
        // A line without type would be read by nothing.
        r << QStringLiteral("No se ha especificado el tipo de la restricción");
    }
    return r;
}

TLineaRegla LineaDeTipo(int tipo)
{
    TLineaRegla l;
    l.tipo = tipo;
    // Type 5 keeps its hours in valor1, so a fresh type 5 line starts at 0 hours and already
    // passes the value 1 check.
    if (tipo == 5)
        l.valor1 = QStringLiteral("0");
    return l;
}

void ElegirCampoDeLinea(TLineaRegla& l, const QString& campo, bool segundo)
{
    if (segundo) {
        l.campo2 = campo;
        // A value belongs to the field it was picked from, so changing the field drops it.
        l.valor2.clear();
    } else {
        l.campo1 = campo;
        // In type 5, valor1 holds the hours rather than a value of the field, so changing its
        // field keeps them.
        if (l.tipo != 5)
            l.valor1.clear();
    }
}

// The dialog flow refuses its value while ValidarLineaRegla returns any reason.
TFlujoLineaRegla::TFlujoLineaRegla(TDialogos& dialogos)
    : TFlujoValor(dialogos, &ValidarLineaRegla)
{}

QString TextoHorasAyer(int horas)
{
    if (horas == 0)
        return QStringLiteral("Solo la misma hora (1 hora en total)");
    const QString palabra = horas == 1 ? QStringLiteral("hora") : QStringLiteral("horas");
    const QString n = QString::number(horas);
    // The window spans horas on each side plus the hour itself: for 3 the total reads 7 horas.
    return QStringLiteral("Desde ") + n + u' ' + palabra + QStringLiteral(" antes hasta ") + n +
           u' ' + palabra + QStringLiteral(" despues (") + QString::number(2 * horas + 1) +
           QStringLiteral(" horas en total)");
}

void TClaseRegla::GetColumnDefinitions(TColumnDefinitionArray& columnas) const
{
    TColumnDefinition c;
    c.FieldName = QStringLiteral("Descripcion");
    c.Caption = QStringLiteral("Descripcion");
    columnas = {c};
}

std::vector<TDetalleItem> TClaseRegla::Detalles() const
{
    return {{QStringLiteral("definicion_reglas"), QStringLiteral("id_regla")}};
}

// Clears the rule from formulas first so they stay without one, then removes the rule row and its
// lines. Returns true and adds nothing to razones.
bool TClaseRegla::DeleteRecord(TZConnection* coneccion, int id, QStringList& razones) const
{
    const QString n = QString::number(id);
    EjecutarSQL(coneccion,
                QStringLiteral("UPDATE formulas SET id_regla = NULL WHERE id_regla = ") + n);
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM reglas WHERE ID = ") + n);
    EjecutarSQL(coneccion, QStringLiteral("DELETE FROM definicion_reglas WHERE id_regla = ") + n);
    return true;
}

bool BorrarRegla(TZConnection* coneccion, int id, TDialogos& dialogos)
{
    // A non-positive id, or any answer but Yes, returns false before the database is touched.
    if (id <= 0 ||
        dialogos.Mensaje(QStringLiteral("Al borrar una regla, todas las formulas que hacen "
                                        "referencia a \r\nella se quedarán sin regla.\r\n\r\n¿Está "
                                        "seguro de que desea borrar la reglas seleccionada?"),
                         TTipoMensaje::Confirmacion, mbYesNo) != mrYes)
        return false;
    const TClaseRegla& clase = ClaseRegla();
    // Read before the delete, because the activity entry names a row that will be gone by then.
    const QString descripcion =
        ObtenerValorSQL(coneccion,
                        QStringLiteral("SELECT Descripcion FROM Reglas WHERE ID = %1").arg(id), {},
                        QString())
            .toString();
    QStringList razones;
    // The result is not checked, since this class's DeleteRecord returns true in every case.
    clase.DeleteRecord(coneccion, id, razones);
    RegistrarActividadItem(clase, coneccion, TextoActividadBorrar(clase, id, descripcion), id);
    return true;
}

TFlujoReglas::TFlujoReglas(TDialogos& dialogos, TZConnection* coneccion)
    : m_con(coneccion)
    , m_dialogos(dialogos)
{}

QString TFlujoReglas::SQLLista()
{
    // Asignada is 1 when at least one formula points at the rule, and 0 otherwise.
    return QStringLiteral("SELECT r.*, EXISTS(SELECT id FROM formulas WHERE id_regla = r.id) AS "
                          "Asignada FROM reglas r");
}

QString TFlujoReglas::SQLDefiniciones()
{
    // Ordered by rule, so each set's lines come together.
    return QStringLiteral("SELECT * FROM definicion_reglas ORDER BY ID_Regla");
}

bool TFlujoReglas::Borrar(int id)
{
    return BorrarRegla(m_con, id, m_dialogos);
}

QList<TNombreDeCampo> CamposParaReglas(TZConnection* coneccion)
{
    TNombresDeCampos campos;
    // Without the data module the list is simply empty.
    if (dmZEL)
        dmZEL->NombresDeCamposParaReglas(campos, coneccion);
    QList<TNombreDeCampo> r(campos.begin(), campos.end());
    // Stable, so captions that are equal ignoring case keep the order the data module gave.
    std::stable_sort(r.begin(), r.end(), [](const TNombreDeCampo& a, const TNombreDeCampo& b) {
        return a.Caption.compare(b.Caption, Qt::CaseInsensitive) < 0;
    });
    return r;
}

QString SQLValoresDeCampo(const QString& campo)
{
    // Branches match on the trimmed upper-case name, so "rol2" and "ROL2" both take the role
    // branch.
    const QString f = campo.trimmed().toUpper();
    // An artist-role field carries its role number after the three letters. For example, ROL2
    // lists each artist with role 2 on some song once. A suffix that is not a number gives role 0
    // through toInt.
    if (f.startsWith(QLatin1String("ROL")))
        return QStringLiteral(
                   "SELECT DISTINCT i.ID, i.Nombre AS Valor FROM Artistas i INNER JOIN "
                   "AudioArtistas ai ON ai.ID_Artista = i.ID WHERE ai.ID_RolArtista = ") +
               QString::number(f.mid(3).toInt()) + QStringLiteral(" ORDER BY i.Nombre");
    if (f == QLatin1String("NO_ID") || f == QLatin1String("ID"))
        return QStringLiteral("SELECT DISTINCT ID, CONCAT(F_INTERPRETE_A_MOSTRAR_DE_AUDIO(ID),\" - "
                              "\",Titulo) AS Valor FROM Audio ORDER BY Valor");
    if (f == QLatin1String("GENERO")) {
        QStringList partes;
        // Genres 0 to 3 become a union of constant rows whose ID and Valor are both the genre's
        // text, quoted by TextoSQL.
        for (int g = 0; g <= 3; ++g)
            partes
                << QStringLiteral("SELECT %1 AS ID, %1 AS Valor").arg(TextoSQL(TextoDeGenero(g)));
        return partes.join(QStringLiteral(" UNION "));
    }
    if (f == QLatin1String("RITMO")) {
        QStringList partes;
        // Rhythm is the fixed scale 1 to 5, built from constants rather than read from Audio.
        for (int n = 1; n <= 5; ++n)
            partes << QStringLiteral("SELECT %1 AS ID, %1 AS Valor").arg(n);
        return partes.join(QStringLiteral(" UNION "));
    }
    if (f == QLatin1String("ID_CODIGOSONORO"))
        return QStringLiteral("SELECT DISTINCT cs.ID, cs.Nombre AS Valor FROM codigossonoros cs "
                              "ORDER BY cs.Nombre");
    // Any other field of the song table; the name comes from the field list, never typed.
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    // The name is pasted into the query, so anything but a plain identifier throws before any SQL
    // is built.
    if (!nombre.match(campo.trimmed()).hasMatch())
        throw Exception(QStringLiteral("Campo no válido: ") + campo);
    const QString c = campo.trimmed();
    // NULLs are left out, and DISTINCT gives each stored value once, in sorted order.
    return QStringLiteral("SELECT DISTINCT ") + c + QStringLiteral(" as ID, ") + c +
           QStringLiteral(" AS Valor FROM Audio WHERE NOT ") + c +
           QStringLiteral(" IS NULL ORDER BY ") + c;
}

QList<std::pair<QString, QString>> ValoresDeCampo(TZConnection* coneccion, const QString& campo)
{
    QList<std::pair<QString, QString>> valores;
    // Both columns are read as text, so every field type fits the same pair list. An unaccepted
    // field throws before any query runs.
    auto q = AbrirQry(coneccion, SQLValoresDeCampo(campo));
    for (q->First(); !q->Eof(); q->Next())
        valores.append({q->FieldByName(QStringLiteral("ID")).AsString(),
                        q->FieldByName(QStringLiteral("Valor")).AsString()});
    return valores;
}

const TClaseRegla& ClaseRegla()
{
    // One shared instance, built on first use.
    static const TClaseRegla clase;
    return clase;
}

TEdicionRegla::TEdicionRegla(TDialogos& dialogos, TZConnection* coneccion)
    : m_propio(std::make_unique<TEdicionItem>(dialogos, ClaseRegla(), coneccion))
    , m_item(*m_propio)
{
    // Only an edit that owns its item hooks the save. With a borrowed item, the form calls
    // EscribirLineas itself.
    m_item.AfterSave = [this] { EscribirLineas(); };
}

TEdicionRegla::TEdicionRegla(TEdicionItem& item)
    : m_item(item)
{}

void TEdicionRegla::Nueva()
{
    m_item.PrepararNuevo();
    LimpiarLineas();
}

void TEdicionRegla::Cargar(int id)
{
    m_item.Cargar(id, TModoItem::Editando);
    CargarLineas();
}

void TEdicionRegla::CargarLineas()
{
    // Reads the lines of the item's current ID, so the item must be loaded first, as Cargar does.
    const int id = m_item.ID();
    m_lineas.clear();
    m_idsCargados.clear();
    // Parametro3 comes back as seconds through TIME_TO_SEC, the form EscribirLineas turns back
    // into a time.
    auto q = AbrirQry(m_item.Coneccion(),
                      QStringLiteral("SELECT ID, tipo, CampoParametro1, Parametro1, "
                                     "CampoParametro2, Parametro2, CampoParametro3, "
                                     "TIME_TO_SEC(Parametro3), quebrantable, texto FROM "
                                     "definicion_reglas WHERE id_regla = ") +
                          QString::number(id) + QStringLiteral(" ORDER BY ID"));
    for (q->First(); !q->Eof(); q->Next()) {
        TLineaRegla l;
        l.id = q->Fields(0).AsInteger();
        l.tipo = q->Fields(1).AsInteger();
        l.campo1 = q->Fields(2).AsString();
        l.valor1 = q->Fields(3).AsString();
        l.campo2 = q->Fields(4).AsString();
        l.valor2 = q->Fields(5).AsString();
        l.campo3 = q->Fields(6).AsString();
        l.segundos = q->Fields(7).AsInteger();
        l.quebrantable = q->Fields(8).AsInteger() != 0;
        l.texto = q->Fields(9).AsString();
        m_lineas << l;
        // The stored IDs are kept apart so that EscribirLineas can tell which loaded lines were
        // removed.
        m_idsCargados << l.id;
    }
}

QList<int> TEdicionRegla::TiposOfrecidos() const
{
    QList<int> r;
    // Types 1 and 2 are separations allowed once per rule, while 3 to 5 may repeat. For example,
    // with a type 1 and a type 4 line present, the result is 2, 3, 4, 5.
    for (int t = 1; t <= 5; ++t) {
        bool presente = false;
        for (const TLineaRegla& l : m_lineas)
            presente = presente || l.tipo == t;
        if (t > 2 || !presente)
            r << t;
    }
    return r;
}

void TEdicionRegla::Completar(TLineaRegla& l)
{
    // Validation comes before anything that reads the database, so an invalid line never builds a
    // description.
    const QStringList razones = ValidarLineaRegla(l);
    if (!razones.isEmpty())
        throw Exception(razones.join(u'\n'));
    if (l.tipo == 2)
        l.quebrantable = false; // an artist separation is never breakable
    // The description is checked against its column like the other texts, because the names it is
    // composed from can make it long.
    const QString texto = DescripcionDeRegla(m_item.Coneccion(), l.tipo, l.campo1, l.valor1,
                                             l.campo2, l.valor2, l.campo3, l.segundos);
    // The line is stored whole or not at all: its description is composed from the names of the
    // values chosen, which may be longer than the column keeps.
    const auto largo = [](const char* columna) {
        return LargoDeColumnaZel(QStringLiteral("definicion_reglas"), QLatin1String(columna));
    };
    QStringList noCaben;
    // Each stored text is compared with its column's length, and every overflow is reported in one
    // message.
    for (const auto& [etiqueta, valor, columna] :
         {std::tuple{QStringLiteral("Campo del parámetro 1"), l.campo1, "CampoParametro1"},
          std::tuple{QStringLiteral("Parámetro 1"), l.valor1, "Parametro1"},
          std::tuple{QStringLiteral("Campo del parámetro 2"), l.campo2, "CampoParametro2"},
          std::tuple{QStringLiteral("Parámetro 2"), l.valor2, "Parametro2"},
          std::tuple{QStringLiteral("Campo del parámetro 3"), l.campo3, "CampoParametro3"},
          std::tuple{QStringLiteral("Restricción"), texto, "texto"}})
        if (const QString r = RazonTextoNoCabe(etiqueta, valor, largo(columna)); !r.isEmpty())
            noCaben << r;
    if (!noCaben.isEmpty())
        throw Exception(
            noCaben.join(u'\n') +
            QStringLiteral("\nLa restricción quedaría así: \"%1\". Elija otros valores.")
                .arg(texto));
    // Each completed line, a changed one included, gets a fresh negative id (-1, -2, ...). That id
    // marks it for insertion and drops the old id from the copy, so the old row of a changed line
    // is deleted on save.
    l.id = --m_temporal;
    l.texto = texto;
}

void TEdicionRegla::AgregarLinea(TLineaRegla l)
{
    // Only a repeated separation type is refused here. A type outside 1 to 5 reaches Completar,
    // where validation rejects it.
    if (!TiposOfrecidos().contains(l.tipo) && l.tipo >= 1 && l.tipo <= 5)
        throw Exception(QStringLiteral("La regla ya tiene una restricción de ese tipo."));
    Completar(l);
    m_lineas << l;
}

void TEdicionRegla::CambiarLinea(int i, TLineaRegla l)
{
    // The type is taken from the existing line whatever the caller passes, so a change cannot
    // switch types or duplicate a separation type.
    l.tipo = m_lineas[i].tipo;
    Completar(l);
    m_lineas[i] = l;
}

void TEdicionRegla::QuitarLinea(int i)
{
    // The row of a loaded line is deleted only when EscribirLineas finds its ID missing from the
    // copy.
    m_lineas.removeAt(i);
}

int TEdicionRegla::Guardar()
{
    // The lines are not written here but by the AfterSave hook or by the form.
    return m_item.Guardar();
}

void TEdicionRegla::EscribirLineas()
{
    TZConnection* c = m_item.Coneccion();
    // Needs the saved rule's ID, which is why this runs after the rule row is written.
    const int id = m_item.ID();
    // Only what this edit changed: the lines it took out (a changed line is a new one that
    // replaces its old row) and the new ones. The lines it kept are not written back, and lines
    // another computer added meanwhile stay.
    QStringList quitadas;
    // For example, loaded IDs 10, 11 and 12, with 11 removed and 12 changed to -1, give one delete
    // of 11 and 12 and one insert.
    for (int cargada : std::as_const(m_idsCargados))
        if (std::none_of(m_lineas.cbegin(), m_lineas.cend(),
                         [cargada](const TLineaRegla& l) { return l.id == cargada; }))
            quitadas << QString::number(cargada);
    if (!quitadas.isEmpty())
        EjecutarSQL(c, QStringLiteral("DELETE FROM definicion_reglas WHERE id_regla = ") +
                           QString::number(id) + QStringLiteral(" AND ID IN (") +
                           quitadas.join(u',') + u')');
    for (const TLineaRegla& l : m_lineas) {
        // A positive id is a loaded line left unchanged, so its row already holds it.
        if (l.id > 0)
            continue;
        // A negative segundos is stored as zero time. The values are bound as parameters instead
        // of pasted into the SQL.
        const QVariantList valores = {id,
                                      l.tipo,
                                      l.campo1,
                                      l.valor1,
                                      l.campo2,
                                      l.valor2,
                                      l.campo3,
                                      TiempoSQLDeSegundos(std::max(l.segundos, 0)),
                                      l.quebrantable ? 1 : 0,
                                      l.texto};
        TTSMZQuery q(c);
        q.SetSQL(QStringLiteral("INSERT INTO definicion_reglas (id_regla, tipo, "
                                "CampoParametro1, Parametro1, CampoParametro2, Parametro2, "
                                "CampoParametro3, Parametro3, quebrantable, texto) VALUES "
                                "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        q.ExecSQL(valores);
    }
}
