// TdmZEL: song data, field lists, role columns and the song windows.

#include "MainZEL.h"
#include "ZELdm.h"

#include "ZELdmInterno.h"

#include <QRegularExpression>

using namespace zdm;

namespace {
// Reads ID, name, separation time and its on/off flag from the first four columns of each row, in
// that order, so both callers' queries must select them the same way. An empty result gives an
// empty list.
TAtributosCancion LeerAtributos(TZConnection* s, const QString& sql)
{
    TAtributosCancion lista;
    auto q = AbrirQry(s, sql);
    for (; !q->Eof(); q->Next()) {
        TAtributoCancion a;
        a.ID = q->Value(0).toInt();
        a.Nombre = q->Value(1).toString();
        a.TiempoSeparacionArtista = Segundos(q->Value(2));
        a.UsarTiempoSeparacionArtista = q->Value(3).toInt() == 1;
        lista.append(a);
    }
    return lista;
}

// A role name as a column alias: accents removed, always a quoted identifier (a role may be
// named like a reserved word).
QString AliasDeRol(const QString& nombre)
{
    // Backquotes are stripped before wrapping, so a name holding one cannot end the identifier
    // early.
    QString alias = QuitarAcentos(nombre);
    alias.remove(QLatin1Char('`'));
    return QLatin1Char('`') + alias + QLatin1Char('`');
}
} // namespace

// Fills the song's summary from one aggregate query, then adds its category and artist lists. When
// the song has exactly one audio file, it also takes that file's overlap point, volume and fade
// time.
TDatosCancion TdmZEL::DatosDeCancion(int id, TZConnection* coneccion)
{
    TZConnection* s = Sesion(coneccion);
    TGuardaCursorEspera cursor;
    TDatosCancion d;
    // Performers come from InterpreteAMostrar when set, otherwise from the comma-joined names of
    // role 1 artists. The aggregates without GROUP BY make the query return one row even for an
    // unknown ID.
    auto q = ::AbrirQry(
        s, QStringLiteral(
               "SELECT DISTINCT a.ID, a.Clave, a.Titulo, IFNULL(InterpreteAMostrar, "
               "GROUP_CONCAT(DISTINCT IF(ai.ID_RolArtista = 1, i.nombre,NULL))) as Interpretes, "
               "a.Duracion AS Duracion, a.Genero, a.Ritmo, sum(c.esvestidura) AS Vestiduras "
               "FROM Audio a LEFT JOIN audioArtistas ai ON ai.ID_Audio = a.ID LEFT JOIN "
               "Artistas i ON i.ID = ai.ID_Artista LEFT JOIN audiocategorias ac ON a.ID = "
               "ac.ID_Audio LEFT JOIN categorias c ON c.ID = ac.ID_Categoria WHERE a.ID = %1")
               .arg(id));
    // For an unknown ID that single row carries a NULL ID, so every field keeps its default.
    if (!q->Eof() && !q->Value(0).isNull()) {
        d.ID = q->Value(0).toInt();
        d.Clave = q->Value(1).toString();
        d.Titulo = q->Value(2).toString();
        d.Interpretes = q->Value(3).toString();
        d.Duracion = q->Value(4).toDouble();
        d.Genero = q->Value(5).toString();
        d.Ritmo = q->Value(6).toInt();
        // The artist join repeats each category row, so the sum is only tested for being above
        // zero: any category marked as vestidura makes the song one.
        d.EsVestidura = q->Value(7).toDouble() > 0;
    }
    d.Categorias = CategoriasDeCancion(id, s);
    d.Artistas = ArtistasDeCancion(id, s);
    auto f = ::AbrirQry(s, QStringLiteral("SELECT ID, ID_Audio, PuntoPisadaDefault, FadeTimeMS,"
                                          "PisadaVolAudioPrincipal FROM AudioArchivos WHERE "
                                          "ID_Audio = %1 LIMIT 2")
                               .arg(id));
    // LIMIT 2 is enough to tell one file from several. With zero files or more than one, the file
    // values keep the defaults of TDatosCancion.
    if (f->RecordCount() == 1) {
        d.PuntoPisada = f->Value(2).toDouble();
        d.PisadaVolAudioPrincipal = f->Value(4).toInt();
        if (!f->Value(3).isNull())
            d.FadeTimeMS = static_cast<int>(f->Value(3).toDouble());
    }
    return d;
}

TAtributosCancion TdmZEL::ArtistasDeCancion(int id, TZConnection* coneccion)
{
    return LeerAtributos(
        Sesion(coneccion),
        QStringLiteral("SELECT i.ID, i.Nombre, i.TiempoSeparacionArtista, "
                       "i.UsarTiempoSeparacionArtista FROM Artistas i INNER JOIN AudioArtistas "
                       "ai ON ai.ID_Artista = i.ID WHERE ai.ID_Audio = %1")
            .arg(id));
}

TAtributosCancion TdmZEL::CategoriasDeCancion(int id, TZConnection* coneccion)
{
    return LeerAtributos(
        Sesion(coneccion),
        QStringLiteral("SELECT c.ID, c.Descripcion, c.TiempoSeparacionArtista, "
                       "c.UsarTiempoSeparacionArtista FROM Categorias c INNER JOIN "
                       "AudioCategorias ac ON ac.ID_Categoria = c.ID WHERE ac.ID_Audio = %1")
            .arg(id));
}

// IDs of zero or below answer false without a query. Otherwise only a stored 1 means true.
bool TdmZEL::AgruparInterpretes(int idCategoria, TZConnection* coneccion)
{
    if (idCategoria <= 0)
        return false;
    return ObtenerEnteroSQL(
               Sesion(coneccion),
               QStringLiteral("SELECT AgruparInterpretes FROM Categorias WHERE ID = %1")
                   .arg(idCategoria)) == 1;
}

quint32 TdmZEL::ColorDeCategoria(int idCategoria, TZConnection* coneccion)
{
    return ObtenerValorSQL(
               Sesion(coneccion),
               QStringLiteral("SELECT F_COLOR_DE_CATEGORIA(%1) as Color").arg(idCategoria), {},
               16777215)
        .toUInt();
}

// ---- Field lists

void TdmZEL::AgregarNombreDeCampo(TNombresDeCampos& lista, const QString& campo,
                                  const QString& alias, const QString& caption)
{
    lista.append({alias, campo, caption.isEmpty() ? campo : caption});
}

namespace {
struct TCampoCancion
{
    const char* campo;
    const char* alias;
    const char* caption;
};
// Song fields, in the order both field lists show them, each with the table alias it is read under
// and its caption. An empty caption means the field name itself is shown.
const TCampoCancion kCamposDeCancion[] = {
    {"Titulo", "a", "Título"},
    {"ID", "a", "Canción"},
    {"Ritmo", "a", ""},
    {"Genero", "a", "Género"},
    {"Idioma", "a", ""},
    {"Ranking", "a", ""},
    {"Album", "a", ""},
    {"Disquera", "a", ""},
    {"Year", "a", "Año"},
    {"Clave", "a", ""},
    {"BPM", "a", ""},
    {"ID_CodigoSonoro", "acs", "Código sonoro"},
    {"Fecha_Entrada", "a", "Entrada"},
};
} // namespace

void TdmZEL::NombresDeCamposDeCancion(TNombresDeCampos& lista)
{
    lista.clear();
    for (const TCampoCancion& c : kCamposDeCancion)
        AgregarNombreDeCampo(lista, QString::fromUtf8(c.campo), QString::fromUtf8(c.alias),
                             QString::fromUtf8(c.caption));
}

// Roles come first as Rol<ID> with the role's name as caption, followed by the song fields, every
// one with alias a here, ID_CodigoSonoro included. CrearTablaNuevaProgramacion turns each name
// into No_ columns, so role 3 becomes No_Rol3 and No_Rol3_Quebrantable.
void TdmZEL::NombresDeCamposParaReglas(TNombresDeCampos& lista, TZConnection* coneccion)
{
    lista.clear();
    auto q = ::AbrirQry(Sesion(coneccion), QStringLiteral("SELECT ID, Nombre FROM RolesArtistas "
                                                          "ORDER BY ID"));
    for (; !q->Eof(); q->Next())
        AgregarNombreDeCampo(lista, QStringLiteral("Rol") + q->Value(0).toString(),
                             QStringLiteral("a"), q->Value(1).toString());
    for (const TCampoCancion& c : kCamposDeCancion)
        AgregarNombreDeCampo(lista, QString::fromUtf8(c.campo), QStringLiteral("a"),
                             QString::fromUtf8(c.caption));
}

// ---- Role columns

void TdmZEL::AgregarColumnaDeRol(TVistaDeColumnas* vista, int& posicion, const QString& campo,
                                 const QString& caption)
{
    if (!vista)
        return;
    // A field already present, compared without case, is skipped and posicion does not move.
    for (const TColumnDefinition& c : vista->Columnas)
        if (c.FieldName.compare(campo, Qt::CaseInsensitive) == 0)
            return;
    TColumnDefinition c = NuevaColumna(campo, caption, TTipoColumna::Texto, 225).Oculta();
    c.Nombre = vista->Nombre + campo;
    // A posicion of -1 means append. It stays -1, so every later role is appended too.
    if (posicion == -1) {
        vista->Columnas.append(c);
        return;
    }
    // Out-of-range positions are clamped to the list ends. Advancing posicion afterwards keeps
    // later roles after this one, in query order. Example: posicion 2 in a five-column view
    // inserts at index 2 and leaves posicion at 3.
    vista->Columnas.insert(qBound(0, posicion, int(vista->Columnas.size())), c);
    ++posicion;
}

// Builds one select item per artist role, each joining that role's names with " / ", and adds a
// matching hidden text column to the view.
void TdmZEL::AgregarColumnasDeRoles(TVistaDeColumnas* vista, int& posicion, QString& select,
                                    bool incluirRol1, const QString& ai, const QString& i,
                                    TZConnection* coneccion)
{
    const QString separador = QStringLiteral(" SEPARATOR \" / \"");
    if (incluirRol1) {
        // This assignment replaces whatever select held. Role 1, when asked for, is therefore
        // always the first item, and any text the caller passed in is dropped.
        select = QStringLiteral(" CAST(IFNULL(InterpreteAMostrar,GROUP_CONCAT(DISTINCT IF(") + ai +
                 QStringLiteral(".ID_RolArtista = 1, ") + i +
                 QStringLiteral(".nombre,NULL) ORDER BY ai.Orden") + separador +
                 QStringLiteral(")) AS CHAR) as Interprete");
        AgregarColumnaDeRol(vista, posicion, QStringLiteral("Interprete"),
                            QStringLiteral("Intérprete"));
    }
    auto q = ::AbrirQry(Sesion(coneccion),
                        QStringLiteral("SELECT ID, Nombre FROM RolesArtistas WHERE ID <> 1"));
    for (; !q->Eof(); q->Next()) {
        const QString nombre = q->Value(1).toString();
        const QString alias = AliasDeRol(nombre);
        // A comma goes only between items, so without role 1 the first role starts the list bare.
        // Example: role 2 named Autor, with aliases ai and i, adds CAST(GROUP_CONCAT(DISTINCT
        // IF(ai.ID_RolArtista = 2, i.nombre,NULL) ...) AS CHAR) as `Autor` and a column Autor.
        if (!select.isEmpty())
            select += QStringLiteral(",\n");
        select += QStringLiteral(" CAST(GROUP_CONCAT(DISTINCT IF(") + ai +
                  QStringLiteral(".ID_RolArtista = ") + q->Value(0).toString() +
                  QStringLiteral(", ") + i + QStringLiteral(".nombre,NULL) ORDER BY ai.Orden") +
                  separador + QStringLiteral(") AS CHAR) as ") + alias;
        // The column's field name is the alias without backquotes, matching the name the result
        // column carries.
        QString campo = alias;
        campo.remove(QLatin1Char('`'));
        AgregarColumnaDeRol(vista, posicion, campo, nombre);
    }
}

// ---- Song windows

int TdmZEL::EditarCancion(int id)
{
    return m_ventanas ? m_ventanas->EditarCancion(id) : 0;
}

void TdmZEL::MostrarCancion(int id)
{
    if (m_ventanas)
        m_ventanas->MostrarCancion(id);
}

void TVentanasZEL::EscucharCancion(const QString& clave)
{
    if (const auto& escuchar = VentanasSubsistemas().EscucharClave)
        escuchar(clave);
}

void TdmZEL::EscucharCancion(int id)
{
    // The key is read on the module's own connection. The lookup runs even when no window service
    // is attached.
    const QString clave =
        ObtenerValorSQL(m_dbZEL.get(),
                        QStringLiteral("SELECT Clave FROM Audio a WHERE ID = %1").arg(id))
            .toString();
    if (m_ventanas)
        m_ventanas->EscucharCancion(clave);
}
