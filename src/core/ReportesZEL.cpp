/*
 * Defines the program's reports as data: each builder fills a TReporte with a title, an SQL query,
 * the grid columns that need a caption, kind, grouping or colour, summaries and a key for saving
 * the view. TParametrosReporte holds the date/hour range and the user, role or artist choice that
 * a report dialog edits, checking only the options it shows. TFlujoReportesFechas owns those
 * parameters, rebuilds them when the options change while keeping the dates already chosen, and
 * hands out the SQL of the pick lists. GraficaProgramaciones builds the query and title of the
 * chart of the most scheduled songs over a period ending today.
 */
#include "ReportesZEL.h"

#include "TsmStrings.h"

#include <algorithm>

// The field name is matched without regard to case, and the first match wins. The pointer refers
// to an element of Columnas.
const TColumnDefinition* TReporte::Columna(const QString& campo) const
{
    for (const TColumnDefinition& c : Columnas)
        if (c.FieldName.compare(campo, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Hours do not wrap at 24, and the sign is put in front. For example, -3725 gives "-01:02:05" and
// 90000 gives "25:00:00".
QString TextoSumaDeTiempo(qint64 segundos)
{
    const bool negativo = segundos < 0;
    const qint64 s = negativo ? -segundos : segundos;
    return (negativo ? QStringLiteral("-") : QString()) +
           QStringLiteral("%1:%2:%3")
               .arg(s / 3600, 2, 10, QLatin1Char('0'))
               .arg((s / 60) % 60, 2, 10, QLatin1Char('0'))
               .arg(s % 60, 2, 10, QLatin1Char('0'));
}

// ---------------------------------------------------------------------------------------------
// Parameters

QString SQLListaUsuarios()
{
    return QStringLiteral("SELECT ID, Nombre FROM UsuariosZEL UNION SELECT -2,\"--- Todos ---\" "
                          "ORDER BY Nombre");
}

QString SQLListaRoles()
{
    return QStringLiteral("SELECT id, nombre FROM RolesArtistas UNION SELECT -2,\"--- Todos ---\" "
                          "ORDER BY nombre");
}

QString SQLListaArtistas()
{
    return QStringLiteral("SELECT id, nombre FROM Artistas UNION SELECT -2,\"--- Todos ---\" "
                          "ORDER BY nombre");
}

namespace {
QDate UltimoDiaDelMes(const QDate& fecha)
{
    return QDate(fecha.year(), fecha.month(), fecha.daysInMonth());
}
} // namespace

// By default the range is the whole previous month, from 00:00:00 to 23:59:59. Any day of March
// gives 1 to 28 or 29 February, and any day of January gives December of the year before.
TParametrosReporte::TParametrosReporte(int opciones, const QDate& hoy)
    : m_opciones(opciones)
{
    const QDate mesAnterior = hoy.addMonths(-1);
    m_inicio = QDate(mesAnterior.year(), mesAnterior.month(), 1);
    m_termino = UltimoDiaDelMes(mesAnterior);
    m_horaInicio = QTime(0, 0, 0);
    m_horaFin = QTime(23, 59, 59);
}

// Only valid values replace the defaults, so an invalid date or time passed in keeps the
// previous-month range.
void TParametrosReporte::AsignarValoresDelLlamador(const QDate& inicio, const QDate& termino,
                                                   const QTime& horaInicio, const QTime& horaFin)
{
    if (inicio.isValid())
        m_inicio = inicio;
    if (termino.isValid())
        m_termino = termino;
    if (horaInicio.isValid())
        m_horaInicio = horaInicio;
    if (horaFin.isValid())
        m_horaFin = horaFin;
}

// The end follows the start to the last day of the start's month, unless the user set the end by
// hand. In that case it moves only when the new start is past it. An invalid start is stored but
// leaves the end alone.
void TParametrosReporte::CambiarFechaInicio(const QDate& fecha)
{
    m_inicio = fecha;
    if (!fecha.isValid())
        return;
    if (!m_terminoAMano || (m_termino.isValid() && fecha > m_termino))
        m_termino = UltimoDiaDelMes(fecha);
}

void TParametrosReporte::CambiarFechaTermino(const QDate& fecha)
{
    // Once set by hand, the end is no longer moved by later start changes unless the start
    // overtakes it.
    m_termino = fecha;
    m_terminoAMano = true;
}

// Every message is collected, not just the first. An option is checked only when the dialog shows
// it, and the order of dates is checked only when the end date is shown.
QStringList TParametrosReporte::Validar() const
{
    QStringList errores;
    if (Muestra(orFechaTermino) && m_inicio.isValid() && m_termino.isValid() &&
        m_inicio > m_termino)
        errores << QStringLiteral("La fecha de inicio no puede ser mayor que la fecha de termino");
    if (Muestra(orHoraInicio) && !m_horaInicio.isValid())
        errores << QStringLiteral("No se ha seleccionado la hora de inicio.");
    if (Muestra(orHoraFin) && !m_horaFin.isValid())
        errores << QStringLiteral("No se ha seleccionado la hora de fin.");
    // -2 is "--- Todos ---"; nothing chosen is 0 or less otherwise.
    auto ninguno = [](int id) { return id != Todos && id <= 0; };
    if (Muestra(orUsuarios) && ninguno(Usuario))
        errores << QStringLiteral("No se ha seleccionado el usuario");
    if (Muestra(orRoles) && ninguno(Rol))
        errores << QStringLiteral("No se ha seleccionado el rol del artista");
    if (Muestra(orArtistas) && ninguno(Artista))
        errores << QStringLiteral("No se ha seleccionado el artista");
    // At least one weekday has to be ticked.
    if (Muestra(orDias) && std::none_of(std::begin(Dias), std::end(Dias), [](bool d) { return d; }))
        errores << QStringLiteral("No se ha seleccionado ningún dia de la semana");
    return errores;
}

// Gives the ID of the first shown choice in the order users, roles, artists. The value -2 means
// all of them, and 1 is returned when none of these lists is shown.
int TParametrosReporte::Resultado() const
{
    if (Muestra(orUsuarios))
        return Usuario;
    if (Muestra(orRoles))
        return Rol;
    if (Muestra(orArtistas))
        return Artista;
    return 1;
}

// It starts with no options and the previous-month range, and AsignarOpciones sets the real
// options later.
TFlujoReportesFechas::TFlujoReportesFechas(TDialogos& dialogos, const QDate& hoy)
    : TFlujoOKCancel(dialogos)
    , m_hoy(hoy)
    , m_parametros(std::make_unique<TParametrosReporte>(0, hoy))
{}

void TFlujoReportesFechas::AsignarOpciones(int opciones)
{
    // A new parameter object is needed for the new options, but the dates and hours already
    // present are copied into it. Invalid ones keep the new defaults.
    auto nuevos = std::make_unique<TParametrosReporte>(opciones, m_hoy);
    nuevos->AsignarValoresDelLlamador(m_parametros->FechaInicio(), m_parametros->FechaTermino(),
                                      m_parametros->HoraInicio(), m_parametros->HoraFin());
    m_parametros = std::move(nuevos);
}

QString TFlujoReportesFechas::SQLDeLista(TOpcionReporte lista) const
{
    // A list query set on the flow replaces every built-in list. Without one, any option other
    // than users or roles gives the artists.
    if (!m_sqlListas.isEmpty())
        return m_sqlListas;
    switch (lista) {
    case orUsuarios:
        return SQLListaUsuarios();
    case orRoles:
        return SQLListaRoles();
    default:
        return SQLListaArtistas();
    }
}

bool TFlujoReportesFechas::Validar(QStringList& errores)
{
    // Messages are appended to the caller's list, so the result is true only when that list ends
    // up empty, including anything it held before.
    errores << m_parametros->Validar();
    return errores.isEmpty();
}

// ---------------------------------------------------------------------------------------------
// Reports

namespace {
// The dates are shown as dd/MM/yyyy, as in "Listado del 01/02/2024 al 29/02/2024".
QString TituloFechas(const QString& titulo, const QDate& inicio, const QDate& fin)
{
    return titulo + QStringLiteral(" del ") + inicio.toString(QStringLiteral("dd/MM/yyyy")) +
           QStringLiteral(" al ") + fin.toString(QStringLiteral("dd/MM/yyyy"));
}

// Programs per song in the range.
QString Programadas(const QDate& inicio, const QDate& fin)
{
    // This is a derived table named `pa` with one row per song and the sum of its plays between
    // both dates, inclusive.
    return QStringLiteral("(SELECT ID_Audio, SUM(NumProgramaciones) AS programadas FROM "
                          "programacionesporaudio WHERE Fecha BETWEEN ") +
           FechaSQL(inicio) + QStringLiteral(" AND ") + FechaSQL(fin) +
           QStringLiteral(" GROUP BY id_audio) pa");
}

// The song belongs to a category that is not imaging. A test, not a join: a song in several
// such categories still counts once.
QString ConCategoriaNoVestidura(const QString& audio)
{
    return QStringLiteral("EXISTS (SELECT 1 FROM AudioCategorias ac INNER JOIN Categorias c ON "
                          "ac.ID_Categoria = c.ID WHERE ac.ID_Audio = ") +
           audio + QStringLiteral(" AND c.EsVestidura = 0)");
}

// A report column that keeps the kind its query gives.
constexpr TTipoColumna kDelCampo = TTipoColumna::DelCampo;
} // namespace

TReporte ReporteAsignacion()
{
    TReporte r;
    r.Titulo = QStringLiteral("Asignación de fórmulas");
    // The union puts weekday assignments (0 is Monday) and special dates together. Ordering Tipo
    // descending puts "Ordinario" before "Especial". Special days are keyed as yyyy/MM/dd, so text
    // order is date order, while DiaMostrar gives the label that is shown.
    r.SQL = QStringLiteral(
        "SELECT \"Ordinario\" AS Tipo, case a.dia WHEN 0 THEN \"Lunes\" WHEN 1 THEN \"Martes\" "
        "WHEN 2 THEN \"Miercoles\" WHEN 3 THEN \"Jueves\" WHEN 4 THEN \"Viernes\" WHEN 5 THEN "
        "\"Sabado\" WHEN 6 THEN \"Domingo\" END AS DiaMostrar, CAST(a.dia AS CHAR(10)) AS Dia, "
        "LPAD(a.hora,2,\"0\") AS Hora, f.nombre FROM asignacion a LEFT JOIN formulas f ON "
        "a.id_formula = f.id UNION SELECT \"Especial\" AS Tipo, "
        "DATE_FORMAT(ae.Fecha,\"%d/%m/%Y\") AS DiaMostrar, DATE_FORMAT(ae.Fecha,\"%Y/%m/%d\") AS "
        "Dia, LPAD(ae.hora,2,\"0\") AS Hora, f.nombre FROM asignacionesespeciales ae LEFT JOIN "
        "formulas f ON ae.id_formula = f.id ORDER BY Tipo desc, dia asc, hora asc");
    r.SinCajaDeGrupos = true;
    r.Columnas = {NuevaColumna(QStringLiteral("nombre"), QStringLiteral("Fórmula")),
                  NuevaColumna(QStringLiteral("DiaMostrar"), {}, kDelCampo).Oculta(),
                  NuevaColumna(QStringLiteral("Tipo"), {}, kDelCampo).Agrupada(0).Ordenada(0, 2),
                  NuevaColumna(QStringLiteral("Dia"), {}, kDelCampo)
                      .Agrupada(1, QStringLiteral("DiaMostrar"))
                      .Ordenada(1, 1)};
    r.LlaveDeVista = QStringLiteral("ReporteAsignacion");
    return r;
}

namespace {
// The scheduled count (a sum the server gives with decimals) shown as a whole number.
TColumnDefinition Programadas()
{
    return NuevaColumna(QStringLiteral("Programadas"), {}, TTipoColumna::Entero);
}

TColumnDefinition Ranking()
{
    return NuevaColumna(QStringLiteral("Ranking"), {}, TTipoColumna::Estrellas);
}

// The role columns' select text and grid columns, placed from `posicion` on: where the query
// selects them, so that they come right after the title.
void ColumnasDeRoles(TdmZEL& dm, TReporte& r, QString& select, int posicion)
{
    int sinVista = -1;
    // AgregarColumnasDeRoles is called twice. The first call has no column list and is kept only
    // for its select text. The second fills the report's role columns from `posicion` on, and its
    // text is dropped.
    dm.AgregarColumnasDeRoles(nullptr, sinVista, select, true, QStringLiteral("ai"),
                              QStringLiteral("i"));
    QString otra;
    r.PosicionRoles = posicion;
    dm.AgregarColumnasDeRoles(&r.ColumnasDeRoles, posicion, otra, true, QStringLiteral("ai"),
                              QStringLiteral("i"));
    // A report lists what its query selects: the role columns are shown (lists of songs start
    // them hidden).
    for (TColumnDefinition& c : r.ColumnasDeRoles.Columnas)
        c.Visible = true;
}
} // namespace

TReporte ReporteCatalogoGeneral(TdmZEL& dm, const QString& estacion)
{
    TReporte r;
    r.Titulo = QStringLiteral("Catálogo general de ") + estacion;
    QString roles;
    // Position 2 is right after Clave and Titulo, where the query places the role fields.
    ColumnasDeRoles(dm, r, roles, 2);
    // GROUP BY a.ID gives one row per song. Its categories are merged into one text, sorted and
    // separated by " / ".
    r.SQL = QStringLiteral("SELECT a.Clave, a.Titulo, ") + roles +
            QStringLiteral(
                ", GROUP_CONCAT(DISTINCT c.Descripcion ORDER BY c.Descripcion SEPARATOR \" / \") "
                "as Categoria, a.Ritmo, a.Ranking, a.Genero, a.Idioma, SEC_TO_TIME(a.Duracion) AS "
                "Duracion, a.Album, a.Disquera, a.Year, a.BPM FROM audio a LEFT JOIN "
                "audiocategorias ac ON ac.ID_Audio = a.ID LEFT JOIN categorias c ON c.ID = "
                "ac.ID_Categoria LEFT JOIN audioartistas ai ON ai.ID_Audio = a.ID LEFT JOIN "
                "artistas i ON i.ID = ai.ID_Artista GROUP BY a.ID ORDER BY Clave, a.ID");
    r.Columnas = {NuevaColumna(QStringLiteral("Year"), QStringLiteral("Año")), Ranking()};
    r.Sumarios = {
        {QStringLiteral("Clave"), QStringLiteral("Total de canciones: ###,###,###,##0"), 4, false}};
    r.LlaveDeVista = QStringLiteral("ReporteCatalogoGeneral");
    return r;
}

TReporte ReporteFormulas()
{
    TReporte r;
    r.Titulo = QStringLiteral("Listado de fórmulas");
    // Events are listed in each formula's position order and grouped by formula name. The category
    // caption takes its colour from the hidden ColorCategoria column.
    r.SQL = QStringLiteral(
        "SELECT f.Nombre, c.Descripcion as \"Categoría\", e.evento as Modificadores, e.Duracion, "
        "c.ColorCategoria FROM eventos_formula e LEFT JOIN Formulas f ON e.id_formula = f.id "
        "LEFT JOIN Categorias c ON c.ID = e.ID_Categoria ORDER BY f.nombre, e.pos");
    r.Columnas = {
        NuevaColumna(QStringLiteral("Nombre"), {}, kDelCampo).Agrupada(0),
        NuevaColumna(QStringLiteral("Duracion"), QStringLiteral("Duración"), TTipoColumna::Hora),
        NuevaColumna(QStringLiteral("ColorCategoria"), {}, kDelCampo).Oculta(),
        NuevaColumna(QStringLiteral("Categoría"), {}, kDelCampo)
            .ColorDe(QStringLiteral("ColorCategoria"))};
    r.Sumarios = {{QStringLiteral("Duracion"), QString(), 1, true}};
    r.SinCajaDeGrupos = true;
    r.SinPie = true;
    r.LlaveDeVista = QStringLiteral("ReporteFormulas");
    return r;
}

TReporte ReporteGeneralDeCategorias(TdmZEL& dm)
{
    TReporte r;
    r.Titulo = QStringLiteral("Reporte general de categorías");
    QString roles;
    // Position 3 follows Categoria, Clave and Titulo. Because of the LEFT JOINs, a category
    // without songs still yields a row with empty song fields.
    ColumnasDeRoles(dm, r, roles, 3);
    r.SQL = QStringLiteral("SELECT c.descripcion AS Categoria, a.Clave, a.Titulo, ") + roles +
            QStringLiteral(
                ", a.Ritmo, a.Ranking, a.Genero, a.Idioma, SEC_TO_TIME(a.Duracion) AS Duracion, "
                "a.Album, a.Disquera, a.Year, a.BPM FROM categorias c LEFT JOIN audiocategorias "
                "ac ON ac.ID_Categoria = c.ID LEFT JOIN audio a ON a.ID = ac.ID_Audio LEFT JOIN "
                "audioartistas ai ON ai.ID_Audio = a.ID LEFT JOIN artistas i ON i.ID = "
                "ai.ID_Artista GROUP BY c.ID, a.ID ORDER BY Categoria, a.Clave, a.ID");
    // The year as it is written, without thousands separator.
    r.Columnas = {NuevaColumna(QStringLiteral("Year"), QStringLiteral("Año")),
                  NuevaColumna(QStringLiteral("Categoria"), {}, kDelCampo).Agrupada(0), Ranking()};
    r.SinCajaDeGrupos = true;
    r.LlaveDeVista = QStringLiteral("ReporteGeneralDeCategorias");
    return r;
}

TReporte ReporteProgramadasPorArtista(const QDate& inicio, const QDate& fin, int rol)
{
    TReporte r;
    r.Titulo = TituloFechas(QStringLiteral("Programaciones por artista"), inicio, fin);
    // Role -2 selects every role through the "= -2" test. Role 3, for example, gives
    // "ai.ID_RolArtista = 3 OR 3 = -2".
    const QString idRol = QString::number(rol);
    r.SQL = QStringLiteral("SELECT DISTINCT i.Nombre as Artista, ra.Nombre as Rol, "
                           "SUM(IFNULL(pa.programadas,0)) AS Programadas FROM Artistas i "
                           "INNER JOIN AudioArtistas ai ON (i.ID = ai.ID_Artista) AND "
                           "(ai.ID_RolArtista = ") +
            idRol + QStringLiteral(" OR ") + idRol +
            QStringLiteral(" = -2) INNER JOIN RolesArtistas ra ON ai.ID_RolArtista = ra.ID "
                           "LEFT JOIN ") +
            Programadas(inicio, fin) + QStringLiteral(" ON pa.ID_Audio = ai.ID_Audio WHERE ") +
            ConCategoriaNoVestidura(QStringLiteral("pa.ID_Audio")) +
            QStringLiteral(" GROUP BY i.ID, ra.ID ORDER BY Programadas desc, Artista, Rol, i.ID, "
                           "ra.ID");
    r.Columnas = {NuevaColumna(QStringLiteral("Rol"), {}, kDelCampo).Agrupada(0), Programadas()};
    r.SinCajaDeGrupos = true;
    r.LlaveDeVista = QStringLiteral("ReporteProgramadasPorArtista");
    return r;
}

TReporte ReporteTocadasPorCancion(const QDate& inicio, const QDate& fin)
{
    TReporte r;
    r.Titulo = TituloFechas(QStringLiteral("Programaciones por canción"), inicio, fin);
    r.SQL = QStringLiteral("SELECT DISTINCT a.ID, a.Clave, a.InterpreteAMostrar, a.Titulo, "
                           "IFNULL(pa.programadas,0) AS Programadas FROM audio a LEFT JOIN ") +
            Programadas(inicio, fin) + QStringLiteral(" ON pa.ID_Audio = a.ID WHERE ") +
            ConCategoriaNoVestidura(QStringLiteral("a.ID")) +
            QStringLiteral(" ORDER BY Programadas desc, InterpreteAMostrar, Titulo, a.ID");
    r.Columnas = {NuevaColumna(QStringLiteral("ID"), {}, kDelCampo).Oculta(),
                  NuevaColumna(QStringLiteral("InterpreteAMostrar"), QStringLiteral("Intérprete")),
                  Programadas()};
    r.SinCajaDeGrupos = true;
    r.LlaveDeVista = QStringLiteral("ReporteTocadasPorCancion");
    return r;
}

TReporte ReporteProgramadasPorDisquera(const QDate& inicio, const QDate& fin)
{
    TReporte r;
    r.Titulo = TituloFechas(QStringLiteral("Programaciones por disquera"), inicio, fin);
    // Songs without a label form one group shown as "SIN DISQUERA".
    r.SQL = QStringLiteral("SELECT DISTINCT IFNULL(a.Disquera,\"SIN DISQUERA\") as Disquera, "
                           "sum(IFNULL(pa.programadas,0)) AS Programadas FROM audio a LEFT JOIN ") +
            Programadas(inicio, fin) + QStringLiteral(" ON pa.ID_Audio = a.ID WHERE ") +
            ConCategoriaNoVestidura(QStringLiteral("a.ID")) +
            QStringLiteral(" GROUP BY a.Disquera ORDER BY Programadas desc, Disquera");
    r.Columnas = {Programadas()};
    r.LlaveDeVista = QStringLiteral("ReporteProgramadasPorDisquera");
    return r;
}

TReporte ReporteRepeticionDeCancionesPorCategoriaProgramada()
{
    TReporte r;
    r.Titulo = QStringLiteral("Repeticion de canciones por día/categoría");
    // For each weekday of the ordinary assignment, it counts how often each category appears in
    // the formulas of that day's hours and divides that by the category's number of songs. For
    // example, 80 appearances over 40 songs gives 2. Only categories that are not imaging and have
    // at least one song take part.
    r.SQL = QStringLiteral(
        "SELECT a.Dia, CASE a.Dia WHEN 0 THEN \"Lunes\" WHEN 1 THEN \"Martes\" WHEN 2 THEN "
        "\"Miércoles\" WHEN 3 THEN \"Jueves\" WHEN 4 THEN \"Viernes\" WHEN 5 THEN \"Sábado\" WHEN "
        "6 THEN \"Domingo\" ELSE \"Desconocido\" END AS NombreDia, c.Categoria, c.Canciones, "
        "COUNT(*) as AparicionesPorDia, Count(*) / c.Canciones as Repeticiones FROM Asignacion a "
        "LEFT JOIN Formulas f ON f.ID = a.id_formula INNER JOIN Eventos_Formula ef ON "
        "ef.id_formula = f.id INNER JOIN (SELECT c.ID, c.Descripcion as Categoria, COUNT(*) AS "
        "Canciones FROM Categorias c LEFT JOIN AudioCategorias ac ON ac.`id_categoria` = c.id "
        "LEFT JOIN Audio a ON a.`id` = ac.id_Audio WHERE a.ID is not null AND c.EsVestidura = 0 "
        "GROUP BY c.ID) c ON c.ID = ef.id_categoria GROUP BY a.Dia, c.ID ORDER BY a.Dia, "
        "c.Categoria, c.ID");
    r.Columnas = {
        NuevaColumna(QStringLiteral("Dia"), {}, kDelCampo).Agrupada(0, QStringLiteral("NombreDia")),
        NuevaColumna(QStringLiteral("NombreDia"), {}, kDelCampo).Oculta(),
        NuevaColumna(QStringLiteral("AparicionesPorDia"), QStringLiteral("Apariciones"),
                     TTipoColumna::Entero)};
    r.SinCajaDeGrupos = true;
    r.LlaveDeVista = QStringLiteral("ReporteRepeticionDeCancionesPorCategoriaProgramada");
    return r;
}

// ---------------------------------------------------------------------------------------------
// Chart

TGrafica GraficaProgramaciones(TPeriodoGrafica periodo, int cantidad, const QDate& hoy)
{
    // At least five songs are charted, so 3 gives 5 and 20 gives 20.
    const int n = std::max(cantidad, 5);
    TGrafica g;
    g.Fin = hoy;
    switch (periodo) {
    case TPeriodoGrafica::Semanal:
        g.Inicio = hoy.addDays(-7);
        break;
    case TPeriodoGrafica::Quincenal:
        g.Inicio = hoy.addDays(-14);
        break;
    case TPeriodoGrafica::Mensual:
        // Qt clamps a month step to the last valid day, so 31 March starts on the last day of
        // February.
        g.Inicio = hoy.addMonths(-1);
        break;
    case TPeriodoGrafica::Anual:
        g.Inicio = hoy.addYears(-1);
        break;
    }
    // Both ends of the period are included, and songs with equal counts are ordered by ID so that
    // the LIMIT cut is stable.
    g.SQL = QStringLiteral("SELECT CONCAT_WS(\" - \", a.InterpreteAMostrar, a.Titulo) AS Cancion, "
                           "SUM(pa.NumProgramaciones) AS Tocadas FROM programacionesporaudio pa "
                           "INNER JOIN audio a ON a.ID = pa.ID_Audio WHERE pa.Fecha BETWEEN ") +
            FechaSQL(g.Inicio) + QStringLiteral(" AND ") + FechaSQL(g.Fin) +
            QStringLiteral(" GROUP BY pa.ID_Audio ORDER BY Tocadas DESC, pa.ID_Audio LIMIT ") +
            QString::number(n);
    g.Titulo =
        QStringLiteral("Las ") + QString::number(n) + QStringLiteral(" canciones más programadas");
    return g;
}
