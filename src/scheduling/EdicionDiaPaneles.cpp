// The day editor's panes of the focused row: jump targets, the hour's clock and the cell colours.

#include "EdicionDia.h"
#include "OperacionesFormula.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"

#include <cstdlib>

namespace {

// Supplies the day editor's side panes for a focused row and the colours of its grid cells.
// EstiloDeCeldaDia chooses a cell's background, text colour and bold from the row's table, field
// and flags. Saltos finds the nearest earlier and later rows that are unscheduled, have the same
// title, or share a separation artist, each with its airtime distance. PrimeraFilaDeArtistasEnHora
// and RelojDeHora read one hour of the day for the artist check and the clock. Every query is
// limited to the editor's date.
constexpr quint32 kRojo = 0x0000FF;
constexpr quint32 kNoProgramado = kRojo;
constexpr quint32 kTexto = 0xFFE4D2;
constexpr quint32 kComando = 0xCEFFFF;
constexpr quint32 kStop = 0xAAAAFF;
constexpr quint32 kComercial = 0x80FFFF;
constexpr quint32 kIntercambio = 0x00FF00;

// Parses the value's trimmed text as an integer, so " 255 " gives 255; on failure it returns false
// and valor is 0.
bool EsEntero(const QVariant& v, qint64& valor)
{
    bool ok = false;
    valor = v.toString().trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

// Rules are tried in order, and the first three return at once: a linked row's link cell, command
// rows, then text rows. For other rows, an empty key gives kNoProgramado; otherwise an enabled
// event, sound-code or category colour is used if it parses as an integer. The commercial image,
// an untransmitted FECHAHORATRANSMITIDO cell and ParaIntercambio then override in that order, so
// the last one that applies wins.
TEstiloCeldaDia EstiloDeCeldaDia(const TCeldaDia& celda, const TColoresDia& colores)
{
    TEstiloCeldaDia e;
    const QString campo = celda.Campo.toUpper();
    const QString tabla = celda.Tabla.toUpper();
    const bool enlace = campo == QLatin1String("ESLIGADO");
    if (enlace && celda.Ligado > 0) {
        e.Fondo = ColorDeBloque(celda.Ligado);
        return e;
    }
    // An unlinked row's link cell takes the row's colours below, but a command's.
    if (tabla == QLatin1String("COMANDOS") && !enlace) {
        // "@STOP" is matched exactly, including case.
        e.Fondo = celda.Comando == QLatin1String("@STOP") ? kStop : kComando;
        return e;
    }
    if (tabla == QLatin1String("TEXTOS")) {
        if (celda.Clave.isEmpty()) {
            e.Fondo = kNoProgramado;
        } else {
            e.Fondo = kTexto;
            e.Negrita = true;
        }
        return e;
    }
    bool elegido = false;
    // elegido keeps the optional colours below from covering the unscheduled colour; the overrides
    // after them still apply.
    if (celda.Clave.isEmpty()) {
        e.Fondo = kNoProgramado;
        elegido = true;
    }
    qint64 color = 0;
    if (!elegido && campo == QLatin1String("EVENTO") && colores.Evento &&
        EsEntero(celda.ColorCategoria, color)) {
        e.Fondo = color;
        elegido = true;
    }
    if (!elegido && campo == QLatin1String("CODIGOSSONOROS") && colores.CodigoSonoro &&
        EsEntero(celda.ColorCodigoSonoro, color)) {
        e.Fondo = color;
        elegido = true;
    }
    if (!elegido && campo == QLatin1String("CATEGORIAS") && colores.Categoria &&
        EsEntero(celda.ColorCategorias, color))
        e.Fondo = color;
    // Also fixes the text colour, which no other rule sets.
    if (celda.Imagen == QLatin1String("COMERCIALES")) {
        e.Fondo = kComercial;
        e.Texto = 0x000000;
    }
    if (campo == QLatin1String("FECHAHORATRANSMITIDO") && !celda.Transmitido)
        e.Fondo = kRojo;
    if (celda.ParaIntercambio) {
        e.Fondo = kIntercambio;
        e.Negrita = true;
    }
    return e;
}

// Returns an empty TSaltosDia when id is not a row of the editor. Unscheduled jumps are searched
// for every row. Title and artist jumps are searched only for audio rows that are not vestiduras,
// which also sets Aplica.
TSaltosDia TEdicionDia::Saltos(qint64 id) const
{
    TSaltosDia s;
    const TFilaDia* f = Fila(id);
    if (!f)
        return s;
    const QString dia = FechaSQL(m_fecha);
    const QString antes = QStringLiteral("p.Fecha = %1 AND (p.Hora < %2 OR (p.Hora = %2 AND "
                                         "p.Posicion < %3))")
                              .arg(dia)
                              .arg(f->Hora)
                              .arg(f->Posicion);
    const QString despues = QStringLiteral("p.Fecha = %1 AND (p.Hora > %2 OR (p.Hora = %2 AND "
                                           "p.Posicion > %3))")
                                .arg(dia)
                                .arg(f->Hora)
                                .arg(f->Posicion);
    // The nearest row (before: descending order) of the query's conditions.
    const auto buscar = [&](const QString& join, const QString& condicion, bool previo) {
        const QString dir = previo ? QStringLiteral("DESC") : QStringLiteral("ASC");
        auto q = ::AbrirQry(
            m_coneccion, QStringLiteral("SELECT p.ID, TIME_TO_SEC(p.AlAire) AS AlAire FROM "
                                        "Programaciones p ") +
                             join + QStringLiteral(" WHERE ") + (previo ? antes : despues) +
                             QStringLiteral(" AND ") + condicion +
                             QStringLiteral(" ORDER BY p.Hora %1, p.Posicion %1 LIMIT 1").arg(dir));
        TSaltoDia r;
        // With no match, the jump keeps TSaltoDia's defaults. Distancia is the absolute airtime
        // difference in seconds: 3600 and 3420 give 180.
        if (q->RecordCount() > 0) {
            r.ID = q->FieldByName(QStringLiteral("ID")).AsInt64();
            r.Distancia =
                std::abs(q->FieldByName(QStringLiteral("AlAire")).AsInteger() - f->AlAire);
        }
        return r;
    };
    const QString sinClave = QStringLiteral("p.Clave = ''");
    s.NoProgramadoAntes = buscar({}, sinClave, true);
    s.NoProgramadoDespues = buscar({}, sinClave, false);
    if (f->Tabla.compare(QLatin1String("audio"), Qt::CaseInsensitive) != 0 || f->EsVestidura)
        return s;
    s.Aplica = true;
    const QString titulo =
        QStringLiteral("p.Tabla = 'Audio' AND p.Titulo = ") + TextoSQL(f->Titulo);
    s.TituloAntes = buscar({}, titulo, true);
    s.TituloDespues = buscar({}, titulo, false);
    QString artistas =
        ObtenerValorSQL(m_coneccion,
                        QStringLiteral("SELECT GROUP_CONCAT(DISTINCT ai.ID_Artista) FROM "
                                       "AudioArtistas ai WHERE ai.ID_Audio = %1 AND "
                                       "ai.UsarParaSeparacion = 1")
                            .arg(f->ID_Cancion))
            .toString();
    // A song with no separation artists gets "-1", so the IN list stays well-formed.
    if (artistas.isEmpty())
        artistas = QStringLiteral("-1");
    // The join can match a row once per shared artist; LIMIT 1 keeps a single one.
    const QString join =
        QStringLiteral("INNER JOIN AudioArtistas ai ON ai.ID_Audio = p.ID_Cancion");
    const QString artista = QStringLiteral("p.Tabla = 'Audio' AND ai.UsarParaSeparacion = 1 AND "
                                           "ai.ID_Artista IN (") +
                            artistas + QLatin1Char(')');
    s.ArtistaAntes = buscar(join, artista, true);
    s.ArtistaDespues = buscar(join, artista, false);
    return s;
}

// Returns the ID of the lowest-positioned audio row in the given hour that is not a vestidura and
// shares a separation artist with the song. It returns -1 when the song has no such artists or no
// row matches.
qint64 TEdicionDia::PrimeraFilaDeArtistasEnHora(int idCancion, int hora) const
{
    const QString artistas =
        ObtenerValorSQL(m_coneccion,
                        QStringLiteral("SELECT GROUP_CONCAT(DISTINCT ID_Artista) as IDArtistas "
                                       "FROM AudioArtistas WHERE ID_Audio = %1 AND "
                                       "UsarParaSeparacion = 1")
                            .arg(idCancion))
            .toString();
    if (artistas.isEmpty())
        return -1;
    const QVariant id = ObtenerValorSQL(
        m_coneccion,
        QStringLiteral("SELECT p.ID FROM Programaciones p INNER JOIN AudioArtistas ai ON "
                       "ai.ID_Audio = p.ID_Cancion WHERE p.Fecha = %1 AND p.Hora = %2 AND "
                       "p.Tabla = 'audio' AND p.EsVestidura = 0 AND ai.UsarParaSeparacion = 1 AND "
                       "ai.ID_Artista IN (%3) ORDER BY p.Fecha, p.Hora, p.Posicion LIMIT 1")
            .arg(FechaSQL(m_fecha))
            .arg(hora)
            .arg(artistas));
    return id.isValid() && !id.isNull() ? id.toLongLong() : -1;
}

// Builds one segment per row of the hour that is not a pisador, in position order, with
// Seleccionado on the row whose ID is foco. An unscheduled row shows "NO PROGRAMADO" with Color
// 255. Other rows show "clave - interpretes - titulo", without the interpreters part when it is
// empty (e.g. "A1 - Title"), coloured by category or clBlanco when there is none.
TReloj TEdicionDia::RelojDeHora(int hora, qint64 foco) const
{
    auto q = ::AbrirQry(m_coneccion,
                        QStringLiteral("SELECT ID, Clave, Titulo, Interpretes, "
                                       "F_COLOR_DE_CATEGORIA(ID_Categoria) as Color, "
                                       "TIME_TO_SEC(Duracion) AS Segundos FROM Programaciones "
                                       "WHERE EsPisador = 0 AND Fecha = %1 AND Hora = %2 ORDER BY "
                                       "Posicion")
                            .arg(FechaSQL(m_fecha))
                            .arg(hora));
    TReloj r;
    for (q->First(); !q->Eof(); q->Next()) {
        TSegmentoReloj s;
        const QString clave = q->FieldByName(QStringLiteral("Clave")).AsString();
        const QString interpretes = q->FieldByName(QStringLiteral("Interpretes")).AsString();
        if (clave.isEmpty()) {
            s.Caption = QStringLiteral("NO PROGRAMADO");
            s.Color = 255;
        } else {
            s.Caption = clave + QStringLiteral(" - ") +
                        (interpretes.isEmpty() ? QString() : interpretes + QStringLiteral(" - ")) +
                        q->FieldByName(QStringLiteral("Titulo")).AsString();
            const TField color = q->FieldByName(QStringLiteral("Color"));
            s.Color = color.IsNull() ? clBlanco : quint32(color.AsInteger());
        }
        s.Segundos = q->FieldByName(QStringLiteral("Segundos")).AsInteger();
        s.Seleccionado = q->FieldByName(QStringLiteral("ID")).AsInt64() == foco;
        r << s;
    }
    return r;
}
