/*
 * Builds the song chooser's filter entries and grid columns from the database, keeps the entry
 * texts in step with the current song, the slot's category and the event text, and turns the
 * selected entry into the song list's SQL. Crear must run first: it fills m_filtros and
 * m_entradas, and each filter's IndiceItem points into m_entradas. AsignarCancionActual,
 * AsignarCategoria and AsignarTextoEvento only rewrite entry texts and stored values. SQL reads
 * those values with m_seleccion. TFlujoListaCanciones stands apart: it allows OK only with a
 * focused song and then reads that song's data.
 */
#include "ListaCanciones.h"

#include "TsmCondicionSQL.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELdm.h"

namespace {
// Added to an entry whose value the current song lacks; in SQL an empty value adds no condition,
// so choosing such an entry lists every song.
const QString kNoDisponible = QStringLiteral(" (NO DISPONIBLE)");

// For example, caption "Género" gives "Mismo género".
QString Mismo(const QString& caption)
{
    return QStringLiteral("Mismo ") + caption.toLower();
}
} // namespace

// A null connection falls back to the data module's dbZEL(), both here and in AsignarConeccion.
TConsultaListaCanciones::TConsultaListaCanciones(TdmZEL& dm, TZConnection* coneccion)
    : m_dm(dm)
    , m_coneccion(coneccion ? coneccion : dm.dbZEL())
{}

// Filters, entries and columns built earlier are kept; only later queries use the new connection.
void TConsultaListaCanciones::AsignarConeccion(TZConnection* coneccion)
{
    m_coneccion = coneccion ? coneccion : m_dm.dbZEL();
}

void TConsultaListaCanciones::Crear()
{
    m_filtros.clear();
    // These three sit at the indexes of FiltroTodas, FiltroMismoEvento and FiltroMismaCategoria,
    // and every filter entry is appended after them.
    m_entradas = QStringList{QStringLiteral("Todas"), QStringLiteral("Mismo evento"),
                             QStringLiteral("Misma categoría")};
    m_columnas = {
        NuevaColumna(QStringLiteral("ID")).Oculta(),
        NuevaColumna(QStringLiteral("Clave"), QStringLiteral("Clave"), TTipoColumna::Texto, 90),
        NuevaColumna(QStringLiteral("Titulo"), QStringLiteral("Título"), TTipoColumna::Texto, 250)};
    // The artists of each role, after the title, each in a column of its own.
    auto roles =
        AbrirQry(m_coneccion, QStringLiteral("SELECT ID, Nombre FROM RolesArtistas ORDER BY ID"));
    // The count starts at Titulo's index, 2, and ++posicion inserts each role right after the
    // previous one. With roles A and B the columns become ID, Clave, Titulo, A, B, ahead of
    // Duracion.
    int posicion = 2;
    for (; !roles->Eof(); roles->Next()) {
        const QString nombre = roles->Value(1).toString();
        // The field as the role columns of the song list name it.
        QString campo =
            roles->Value(0).toInt() == 1 ? QStringLiteral("Interprete") : QuitarAcentos(nombre);
        campo.remove(QLatin1Char('`'));
        m_columnas.insert(++posicion, NuevaColumna(campo, nombre, TTipoColumna::Texto, 225));
        TFiltroCampo f;
        // A role filter carries IDRol and no NombreCampo. SQL and AsignarCancionActual tell the
        // two kinds apart by PorRol.
        f.PorRol = true;
        f.IDRol = roles->Value(0).toInt();
        f.Caption = nombre;
        m_filtros.append(f);
    }
    // What a choice rests on first: length, categories and when the song was last scheduled.
    m_columnas << NuevaColumna(QStringLiteral("Duracion"), QStringLiteral("Duración"),
                               TTipoColumna::Hora, 70)
               << NuevaColumna(QStringLiteral("Categorias"), QStringLiteral("Categorías"),
                               TTipoColumna::Texto, 200)
               << NuevaColumna(QStringLiteral("LastUsed"), QStringLiteral("Última programación"),
                               TTipoColumna::FechaHora, 130)
               << NuevaColumna(QStringLiteral("CodigosSonoros"), QStringLiteral("Códigos sonoros"),
                               TTipoColumna::Texto, 150);
    // The song fields a rule may compare, but the key, the title and the sound code.
    TNombresDeCampos campos;
    TdmZEL::NombresDeCamposDeCancion(campos);
    const QStringList fuera{QStringLiteral("ID"), QStringLiteral("CLAVE"),
                            QStringLiteral("ID_CODIGOSONORO"), QStringLiteral("TITULO")};
    TFiltrosDeCampos deCampos;
    for (const TNombreDeCampo& c : campos) {
        // The names are compared upper-cased, so the letter case of a field name does not matter.
        if (fuera.contains(c.Campo.toUpper()))
            continue;
        // Each filterable field is also a hidden column, and SQL selects it as a.<field> so the
        // grid holds its value.
        m_columnas << NuevaColumna(c.Campo, c.Caption, TTipoColumna::DelCampo, 90).Oculta();
        TFiltroCampo f;
        f.Caption = c.Caption;
        f.NombreCampo = c.Campo;
        deCampos.append(f);
    }
    // Field entries first, then the roles, as the list shows them.
    m_filtros = deCampos + m_filtros;
    for (int i = 0; i < m_filtros.size(); ++i) {
        m_filtros[i].IndiceItem = int(m_entradas.size());
        m_entradas << Mismo(m_filtros[i].Caption);
    }
    // The select-list fragment for the role columns is built with the aliases "ai" and "i", the
    // ones SQL joins AudioArtistas and Artistas under.
    int sinVista = -1;
    m_columnasDeRoles.clear();
    m_dm.AgregarColumnasDeRoles(nullptr, sinVista, m_columnasDeRoles, true, QStringLiteral("ai"),
                                QStringLiteral("i"), m_coneccion);
    // Re-applies the song already set, so the new entries get its values. Before any song is set,
    // m_cancionActual is -1: every filter is marked not available and "Todas" is selected.
    AsignarCancionActual(m_cancionActual);
}

void TConsultaListaCanciones::Entrada(int indice, const QString& texto)
{
    // An index out of range is ignored, so calls made before Crear leave the still-empty list
    // unchanged.
    if (indice >= 0 && indice < m_entradas.size())
        m_entradas[indice] = texto;
}

void TConsultaListaCanciones::AsignarTextoEvento(const QString& texto)
{
    m_textoEvento = texto;
    RenombrarMismoEvento();
}

void TConsultaListaCanciones::AsignarCategoria(int id)
{
    m_categoria = id;
    RenombrarMismoEvento();
}

// Example: category 5 described as "Rock" with event text "X" gives "Mismo evento ((Categoria =
// Rock) Y (X))". With only the category it gives "Mismo evento (Categoria = Rock)", and with
// neither it gives "Mismo evento ()".
void TConsultaListaCanciones::RenombrarMismoEvento()
{
    QString texto;
    if (m_categoria > 0)
        texto =
            QStringLiteral("Categoria = ") +
            ObtenerValorSQL(
                m_coneccion,
                QStringLiteral("SELECT Descripcion FROM Categorias WHERE ID = %1").arg(m_categoria),
                {}, QString())
                .toString();
    if (!m_textoEvento.isEmpty())
        texto = m_categoria > 0 ? QStringLiteral("(") + texto + QStringLiteral(") Y (") +
                                      m_textoEvento + QStringLiteral(")")
                                : m_textoEvento;
    Entrada(FiltroMismoEvento, QStringLiteral("Mismo evento (") + texto + QStringLiteral(")"));
}

void TConsultaListaCanciones::AsignarCancionActual(int id)
{
    // All values are cleared first, so nothing from the previous song survives a song without that
    // value.
    m_cancionActual = id;
    m_categorias.clear();
    for (TFiltroCampo& f : m_filtros)
        f.Valor.clear();
    Entrada(FiltroMismaCategoria, QStringLiteral("Misma categoría") + kNoDisponible);
    // An ID of 0 or less skips both queries and leaves every filter empty.
    if (id > 0) {
        // A song without categories keeps its field and role filters.
        auto q = AbrirQry(
            m_coneccion,
            QStringLiteral("SELECT a.*, GROUP_CONCAT(DISTINCT ac.ID_Categoria) as IDs_Categorias, "
                           "F_CATEGORIAS_DE_AUDIO(a.ID) as Categorias\n"
                           "FROM audio a LEFT JOIN AudioCategorias ac ON ac.ID_Audio = a.ID\n"
                           "WHERE a.ID = %1\nGROUP BY a.ID")
                .arg(id));
        // With no row, the field filters stay empty, but the role query still runs.
        if (!q->Eof()) {
            // A comma list of category IDs, used as SQL's IN list for "Misma categoría".
            m_categorias = q->FieldByName(QStringLiteral("IDs_Categorias")).AsString();
            if (!m_categorias.isEmpty())
                Entrada(FiltroMismaCategoria,
                        QStringLiteral("Misma categoría (") +
                            q->FieldByName(QStringLiteral("Categorias")).AsString() +
                            QStringLiteral(")"));
            for (TFiltroCampo& f : m_filtros) {
                if (f.PorRol)
                    continue;
                // Values are trimmed, so a blank field leaves its filter not available.
                const QString valor = q->FieldByName(f.NombreCampo).AsString().trimmed();
                if (valor.isEmpty())
                    continue;
                f.Valor = valor;
                Entrada(f.IndiceItem,
                        Mismo(f.Caption) + QStringLiteral(" (") + valor + QStringLiteral(")"));
            }
        }
        // One row per role: the sorted, comma-joined artist IDs (the IN list SQL uses) and their
        // names for the entry text.
        auto roles = AbrirQry(
            m_coneccion,
            QStringLiteral("SELECT aa.ID_RolArtista, GROUP_CONCAT(DISTINCT aa.ID_Artista ORDER BY "
                           "aa.ID_Artista) AS IDs, GROUP_CONCAT(DISTINCT a.nombre ORDER BY "
                           "a.Nombre) AS Nombres\n"
                           "FROM audioartistas aa INNER JOIN artistas a ON a.ID = aa.ID_Artista\n"
                           "WHERE aa.ID_Audio = %1\nGROUP BY aa.ID_RolArtista")
                .arg(id));
        // A role with no artists on the song returns no row, so its filter stays empty and is
        // labelled below.
        for (; !roles->Eof(); roles->Next())
            for (TFiltroCampo& f : m_filtros)
                if (f.PorRol && f.IDRol == roles->Value(0).toInt()) {
                    f.Valor = roles->Value(1).toString();
                    Entrada(f.IndiceItem, Mismo(f.Caption) + QStringLiteral(" (") +
                                              roles->Value(2).toString() + QStringLiteral(")"));
                }
    }
    for (const TFiltroCampo& f : m_filtros)
        if (f.Valor.isEmpty())
            Entrada(f.IndiceItem, Mismo(f.Caption) + kNoDisponible);
    // A new song always resets the selection, dropping any entry chosen before.
    m_seleccion = id > 0 ? FiltroMismoEvento : FiltroTodas;
}

QString TConsultaListaCanciones::SQL() const
{
    // The joins below give one row per category, artist and sound-code combination; GROUP BY a.ID
    // folds them back, and GROUP_CONCAT(distinct …) gathers the repeats.
    QStringList sql{
        QStringLiteral("SELECT DISTINCT a.ID, a.Clave, a.Titulo,") + m_columnasDeRoles +
        QStringLiteral(
            ",\n GROUP_CONCAT(distinct c.descripcion ORDER BY c.descripcion SEPARATOR \" / \") "
            "as Categorias,\n CAST(GROUP_CONCAT(distinct cs.Nombre ORDER BY cs.Nombre SEPARATOR "
            "\" / \") AS CHAR) as CodigosSonoros,\n a.Duracion AS Duracion, a.lastused AS "
            "LastUsed")};
    // Appended to the select line itself, so the field columns continue its comma list before
    // FROM.
    for (const TFiltroCampo& f : m_filtros)
        if (!f.PorRol)
            sql.last() += QStringLiteral(", a.") + f.NombreCampo;
    // Audio of TipoAudio 2 is left out of every listing, whatever the selection.
    sql << QStringLiteral("FROM Audio a\n"
                          "LEFT JOIN audioCategorias ac ON ac.ID_Audio = a.ID\n"
                          "LEFT JOIN categorias c ON c.ID = ac.ID_Categoria\n"
                          "LEFT JOIN audioArtistas ai ON ai.ID_Audio = a.ID\n"
                          "LEFT JOIN Artistas i ON i.ID = ai.ID_Artista\n"
                          "LEFT JOIN AudioCodigosSonoros acs ON acs.ID_Audio = a.ID\n"
                          "LEFT JOIN CodigosSonoros cs ON cs.ID = acs.ID_CodigoSonoro\n"
                          "WHERE a.TipoAudio <> 2");
    // The category and the event condition are ANDed, and either may be missing; with neither,
    // "Mismo evento" lists every song.
    if (m_seleccion == FiltroMismoEvento) {
        if (m_categoria > 0)
            sql << QStringLiteral("AND (ac.ID_Categoria = %1)").arg(m_categoria);
        if (!m_condicionEvento.trimmed().isEmpty()) {
            // The condition is checked as every stored condition that runs, and it runs over the
            // tables the engine reads it with, so that its names are the song's (the list's
            // artists have a gender too).
            TRevisorCondicionesSQL(m_coneccion)
                .Revisar(m_condicionEvento, QStringLiteral("del evento"));
            sql << QStringLiteral("AND a.ID IN (SELECT e.ID FROM (SELECT a.ID FROM Audio a\n"
                                  "  LEFT JOIN AudioCodigosSonoros acs ON acs.ID_Audio = a.ID\n"
                                  "  LEFT JOIN AudioArtistas ai ON ai.ID_Audio = a.ID\n"
                                  "  LEFT JOIN AudioCategorias ac ON ac.ID_Audio = a.ID\n"
                                  "  WHERE (") +
                       m_condicionEvento + QStringLiteral(")) e)");
        }
    } else if (m_seleccion == FiltroMismaCategoria) {
        // Without categories the entry is not available and lists every song.
        if (!m_categorias.isEmpty())
            sql << QStringLiteral("AND (ac.ID_Categoria IN (") + m_categorias +
                       QStringLiteral(")) ");
    } else {
        // Any other selection is matched by IndiceItem. An index that no filter has, or a filter
        // without a value, adds no condition.
        for (const TFiltroCampo& f : m_filtros) {
            if (f.IndiceItem != m_seleccion || f.Valor.isEmpty())
                continue;
            // Example: IDRol 2 with Valor "4,9" adds "AND (a.ID in (SELECT ID_Audio FROM
            // AudioArtistas WHERE ID_RolArtista = 2 AND ID_Artista IN (4,9)))". A field filter
            // instead compares a.<field> with TextoSQL of the value.
            if (f.PorRol)
                sql << QStringLiteral("AND (a.ID in (SELECT ID_Audio FROM AudioArtistas WHERE "
                                      "ID_RolArtista = %1 AND ID_Artista IN (%2)))")
                           .arg(f.IDRol)
                           .arg(f.Valor);
            else
                sql << QStringLiteral("AND a.") + f.NombreCampo + QStringLiteral(" = ") +
                           TextoSQL(f.Valor);
        }
    }
    // Least recently scheduled songs come first, with ties ordered by a.edad.
    sql << QStringLiteral("GROUP BY a.ID") << QStringLiteral("ORDER BY a.lastused, a.edad");
    return sql.join(QLatin1Char('\n'));
}

QString TConsultaListaCanciones::SQLCategorias()
{
    return QStringLiteral("SELECT ID, Descripcion FROM Categorias ORDER BY Descripcion");
}

bool TConsultaListaCanciones::TieneCategoria(const QString& categorias, const QString& categoria)
{
    const QString separador = QStringLiteral(" / ");
    // Only whole entries match, ignoring case. "Pop / Rock" holds "rock" but not "Ro", and "Pop
    // Rock" does not hold "Rock".
    return categorias.compare(categoria, Qt::CaseInsensitive) == 0 ||
           categorias.startsWith(categoria + separador, Qt::CaseInsensitive) ||
           categorias.contains(separador + categoria + separador, Qt::CaseInsensitive) ||
           categorias.endsWith(separador + categoria, Qt::CaseInsensitive);
}

TFlujoListaCanciones::TFlujoListaCanciones(TDialogos& dialogos, TZConnection* coneccion, TdmZEL& dm)
    : TFlujoOKCancel(dialogos)
    , m_con(coneccion)
    , m_dm(dm)
{}

void TFlujoListaCanciones::AntesDeAceptar(bool& permitir)
{
    // Without a focused song OK is refused; with one, its data is read through the dialog's
    // connection before the dialog closes.
    permitir = cancion.has_value();
    if (permitir)
        m_resultado = m_dm.DatosDeCancion(*cancion, m_con);
}
