/*
 * Edits many songs at once. TEdicionMasiva loads into Valores the values that all the selected
 * songs share, and keeps a copy in m_cargados. The window changes Valores directly and through the
 * artist and category methods. Guardar writes each group that differs from that copy, as one
 * UPDATE of Audio and a replacement of the songs' rows in AudioArtistas, AudioCategorias and
 * AudioCodigosSonoros. It then takes Valores as the new copy. TFlujoEdicionMasiva asks for
 * confirmation when OK is pressed and saves then.
 */
#include "EdicionMasivaZEL.h"

#include "CancionesZEL.h"
#include "TsmDBUtils.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QDate>
#include <QSet>

#include <algorithm>

// The Audio columns edited as single values. Each gets a group in Valores.Columnas, loaded by one
// GROUP BY query per column.
const QStringList& ColumnasMasivas()
{
    static const QStringList c{
        QStringLiteral("TabKestro"),   QStringLiteral("Album"), QStringLiteral("Idioma"),
        QStringLiteral("ID_Disquera"), QStringLiteral("BPM"),   QStringLiteral("Year"),
        QStringLiteral("EstadoAnimo"), QStringLiteral("Ritmo"), QStringLiteral("Ranking")};
    return c;
}

// Columns stored as a list position from 1 to 5, with 0 for no choice; Guardar converts them
// through PosicionEnLista.
const QStringList& ColumnasDeLista()
{
    static const QStringList c{QStringLiteral("EstadoAnimo"), QStringLiteral("Ritmo"),
                               QStringLiteral("Ranking")};
    return c;
}

int PosicionEnLista(const QVariant& valor)
{
    bool ok = false;
    const int n = valor.toInt(&ok);
    // Maps 1..5 to list index 0..4 (3 gives 2). Null, non-numeric, 0 or 6 give -1, meaning the
    // list has no entry for it.
    return !valor.isNull() && ok && n >= 1 && n <= 5 ? n - 1 : -1;
}

TEdicionMasiva::TEdicionMasiva(TZConnection* coneccion, const QList<int>& canciones)
    : m_coneccion(coneccion)
    , m_canciones(canciones)
    , m_ids(ListaDeIDs(canciones))
{
    // Every column gets a group up front, so Guardar finds an entry for each name even when
    // loading returned early.
    for (const QString& c : ColumnasMasivas())
        Valores.Columnas[c] = {};
    // Until loading, the copy equals Valores, so nothing counts as changed.
    m_cargados = Valores;
}

QString TEdicionMasiva::Titulo() const
{
    return QStringLiteral("Editando %1 canciones").arg(Numero());
}

bool TEdicionMasiva::Preguntar(TDialogos& dialogos) const
{
    return dialogos.Mensaje(Pregunta(), TTipoMensaje::Advertencia, mbYesNo) == mrYes;
}

QString TEdicionMasiva::Pregunta() const
{
    return QStringLiteral(
               "Está por modificar los datos de %1 canciones. Todos los datos que tienen "
               "la casilla activada serán sustituidos en las canciones.\r\n¿Está seguro "
               "de que desea continuar?")
        .arg(Numero());
}

void TEdicionMasiva::CargarValoresComunes()
{
    // Restarted on each load: new artists are ordered after the loaded ones, and in-memory rows
    // get IDs -1, -2, … that cannot collide with stored rows.
    m_orden = 1;
    m_temporal = -1;
    // With no songs every group stays as the constructor left it, and m_cargados is not refreshed.
    if (m_canciones.isEmpty())
        return;
    const int n = Numero();
    // A group is shared only when each grouped row was counted once per song. With 3 songs, an
    // artist on all 3 gives Cuenta 3, but one on 2 gives 2 and the whole group stays unmarked and
    // empty. No rows at all counts as shared, marking an empty list.
    const auto todas = [n](TTSMZQuery& q, int columnaCuenta) {
        for (q.First(); !q.Eof(); q.Next())
            if (q.Fields(columnaCuenta).AsInteger() != n)
                return false;
        return true;
    };

    // InterpreteAMostrar is part of the grouping, so songs that share artists but show a different
    // performer name split the counts and the artists are not shared.
    auto q = AbrirQry(m_coneccion,
                      QStringLiteral("SELECT aa.ID_Artista, aa.ID_RolArtista, aa.Orden, "
                                     "aa.UsarParaSeparacion, a.Nombre, a.Genero, "
                                     "au.InterpreteAMostrar, COUNT(*) as Cuenta FROM AudioArtistas "
                                     "aa INNER JOIN Artistas a ON a.ID = aa.ID_Artista INNER JOIN "
                                     "Audio au ON au.ID = aa.ID_Audio WHERE aa.ID_Audio IN (") +
                          m_ids +
                          QStringLiteral(") GROUP BY aa.ID_Artista, aa.ID_RolArtista, aa.Orden, "
                                         "aa.UsarParaSeparacion, au.InterpreteAMostrar ORDER BY "
                                         "aa.ID_RolArtista, aa.Orden"));
    Valores.Artistas = {};
    if (todas(*q, 7)) {
        Valores.Artistas.Marcado = true;
        for (q->First(); !q->Eof(); q->Next()) {
            TArtistaCancion a;
            a.ID = m_temporal--;
            a.ID_Artista = q->Fields(0).AsInteger();
            a.ID_RolArtista = q->Fields(1).AsInteger();
            a.Orden = q->Fields(2).AsInteger();
            a.UsarParaSeparacion = q->Fields(3).AsInteger() != 0;
            a.Nombre = q->Fields(4).AsString();
            a.Genero = q->Fields(5).AsString();
            Valores.Artistas.Valor.InterpreteAMostrar = q->Fields(6).AsString();
            // Added artists follow the loaded ones: a repeated order could not be moved.
            m_orden = std::max(m_orden, a.Orden + 1);
            Valores.Artistas.Valor.Lista << a;
        }
    }

    q = AbrirQry(m_coneccion,
                 QStringLiteral("SELECT ac.ID_Categoria, c.Descripcion, ac.CambiarCategoria, "
                                "ac.CambiarcategoriaFecha, ac.CambiarcategoriaID_Categoria, "
                                "COUNT(*) as Cuenta FROM AudioCategorias ac INNER JOIN Categorias "
                                "c ON c.ID = ac.ID_Categoria WHERE ac.ID_Audio IN (") +
                     m_ids +
                     QStringLiteral(") GROUP BY ac.ID_Categoria, ac.CambiarCategoria, "
                                    "ac.CambiarcategoriaFecha, ac.CambiarcategoriaID_Categoria "
                                    "ORDER BY c.Descripcion"));
    Valores.Categorias = {};
    if (todas(*q, 5)) {
        Valores.Categorias.Marcado = true;
        for (q->First(); !q->Eof(); q->Next()) {
            const bool cambiar = q->Fields(2).AsInteger() == 1;
            TCategoriaCancion c = CategoriaDeCatalogo(
                m_coneccion, q->Fields(0).AsInteger(), cambiar, q->Fields(3).AsDate(),
                q->Fields(4).IsNull() ? -1 : q->Fields(4).AsInteger());
            c.ID = m_temporal--;
            Valores.Categorias.Valor << c;
        }
    }

    q = AbrirQry(m_coneccion,
                 QStringLiteral("SELECT ac.ID_CodigoSonoro, c.Nombre, COUNT(*) as Cuenta FROM "
                                "AudioCodigosSonoros ac INNER JOIN codigossonoros c ON c.ID = "
                                "ac.ID_CodigoSonoro WHERE ac.ID_Audio IN (") +
                     m_ids + QStringLiteral(") GROUP BY ac.ID_CodigoSonoro ORDER BY c.Nombre"));
    Valores.CodigosSonoros = {};
    if (todas(*q, 2)) {
        Valores.CodigosSonoros.Marcado = true;
        for (q->First(); !q->Eof(); q->Next())
            Valores.CodigosSonoros.Valor << TCodigoSonoroCancion{
                m_temporal--, q->Fields(0).AsInteger(), q->Fields(1).AsString()};
    }

    for (const QString& columna : ColumnasMasivas()) {
        q = AbrirQry(m_coneccion, QStringLiteral("SELECT ") + columna +
                                      QStringLiteral(" as Valor, COUNT(*) as Cuenta FROM Audio "
                                                     "WHERE ID IN (") +
                                      m_ids + QStringLiteral(") GROUP BY ") + columna);
        TGrupoMasivo<QVariant> g;
        // Marked only when a single value covers all n songs. Two distinct values, or one held by
        // fewer songs, leave the column unmarked and empty.
        g.Marcado = q->RecordCount() == 1 && q->Fields(1).AsInteger() == n;
        if (g.Marcado)
            g.Valor = q->Fields(0).AsVariant();
        Valores.Columnas[columna] = g;
    }

    QStringList campos;
    // 7 days × 24 hours gives 168 fields, so the count lands at index 168. Day 1, hour 3 is field
    // 27.
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            campos << CampoHorario(d, h);
    q = AbrirQry(m_coneccion, QStringLiteral("SELECT ") + campos.join(u',') +
                                  QStringLiteral(", COUNT(*) as Cuenta FROM Audio WHERE ID IN (") +
                                  m_ids + QStringLiteral(") GROUP BY ") + campos.join(u','));
    Valores.Horarios = {};
    // When the schedules differ, the window starts from HorariosCompletos and the group stays
    // unmarked.
    Valores.Horarios.Valor = HorariosCompletos();
    if (q->RecordCount() == 1 && q->Fields(168).AsInteger() == n) {
        Valores.Horarios.Marcado = true;
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h)
                Valores.Horarios.Valor[d][h] = q->Fields(d * 24 + h).AsInteger() == 1;
    }

    q = AbrirQry(m_coneccion, QStringLiteral("SELECT VigenciaInicio, VigenciaFin, COUNT(*) as "
                                             "Cuenta FROM Audio WHERE ID IN (") +
                                  m_ids + QStringLiteral(") GROUP BY VigenciaInicio, VigenciaFin"));
    Valores.Vigencias = {};
    // A null date becomes an invalid QDateTime, which Guardar writes back as NULL.
    const auto vigencia = [](const TField& f) { return f.IsNull() ? QDateTime() : f.AsDateTime(); };
    if (!q->IsEmpty()) {
        Valores.Vigencias.Marcado = q->RecordCount() == 1 && q->Fields(2).AsInteger() == n;
        if (Valores.Vigencias.Marcado)
            Valores.Vigencias.Valor.Inicio = vigencia(q->Fields(0));
        Valores.Vigencias.Valor.Fin = vigencia(q->Fields(1));
    }
    // This snapshot is the reference Guardar compares against.
    m_cargados = Valores;
}

void TEdicionMasiva::AgregarArtista(int idArtista, int rol, bool separar)
{
    TArtistaCancion a = ArtistaDeCatalogo(m_coneccion, idArtista, rol, separar);
    a.ID = m_temporal--;
    // m_orden only grows, so a new artist sorts after every loaded one and after earlier
    // additions.
    a.Orden = m_orden++;
    Valores.Artistas.Valor.Lista << a;
    // The shown performer is recomputed from the reordered list.
    OrdenarArtistas(Valores.Artistas.Valor.Lista);
    Valores.Artistas.Valor.InterpreteAMostrar =
        CalcularInterpreteAMostrar(Valores.Artistas.Valor.Lista);
}

void TEdicionMasiva::EditarArtista(int indice, int idArtista, int rol, bool separar)
{
    auto& lista = Valores.Artistas.Valor.Lista;
    TArtistaCancion a = ArtistaDeCatalogo(m_coneccion, idArtista, rol, separar);
    // The replaced row keeps its ID and Orden, so it stays at the same place in the list.
    a.ID = lista[indice].ID;
    a.Orden = lista[indice].Orden;
    lista[indice] = a;
    OrdenarArtistas(lista);
    Valores.Artistas.Valor.InterpreteAMostrar = CalcularInterpreteAMostrar(lista);
}

void TEdicionMasiva::QuitarArtista(int indice)
{
    // Orders are not renumbered, so gaps may remain; only their relative order matters to
    // OrdenarArtistas and MoverArtista.
    Valores.Artistas.Valor.Lista.removeAt(indice);
    Valores.Artistas.Valor.InterpreteAMostrar =
        CalcularInterpreteAMostrar(Valores.Artistas.Valor.Lista);
}

bool TEdicionMasiva::MoverArtista(int indice, int delta)
{
    auto& lista = Valores.Artistas.Valor.Lista;
    const int otro = indice + delta;
    // Returns false without changes when either row lies outside the list, for example moving the
    // first row by -1.
    if (indice < 0 || indice >= lista.size() || otro < 0 || otro >= lista.size())
        return false;
    // Swapping the Orden values and re-sorting moves the row while every other order stays as it
    // was.
    std::swap(lista[indice].Orden, lista[otro].Orden);
    OrdenarArtistas(lista);
    return true;
}

void TEdicionMasiva::AgregarCategoria(int idCategoria, bool cambiar, const QDate& fecha,
                                      int destino)
{
    TCategoriaCancion c = CategoriaDeCatalogo(m_coneccion, idCategoria, cambiar, fecha, destino);
    // Only the in-memory ID is temporary; nothing is written until Guardar.
    c.ID = m_temporal--;
    Valores.Categorias.Valor << c;
}

// New rows first; then the songs' rows that were there before them.
void TEdicionMasiva::EscribirEnlaces(const QString& tabla, const QString& columnas,
                                     const QStringList& tuplasPorCancion)
{
    QStringList tuplas;
    // Each song gets every tuple: songs 10 and 11 with "5,1" give "(10,5,1)" and "(11,5,1)".
    for (int cancion : m_canciones)
        for (const QString& t : tuplasPorCancion)
            tuplas << u'(' + QString::number(cancion) + u',' + t + u')';
    const QString condicion = QStringLiteral("ID_Audio IN (") + m_ids + u')';
    // With no tuples the songs' links are only deleted, leaving them with none.
    if (tuplas.isEmpty())
        EjecutarSQL(m_coneccion,
                    QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE ") + condicion);
    else
        ReemplazarFilasSQL(m_coneccion, tabla, condicion,
                           QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") +
                               columnas + QStringLiteral(") VALUES ") +
                               tuplas.join(QStringLiteral(",\r\n")));
}

bool TEdicionMasiva::DisqueraExiste(const QVariant& id) const
{
    // An ID of 0 or less counts as absent without querying.
    return id.toInt() > 0 &&
           ExisteFilaSQL(m_coneccion, QStringLiteral("SELECT ID FROM Disqueras WHERE ID = ") +
                                          QString::number(id.toInt()));
}

QStringList TEdicionMasiva::Guardar()
{
    QStringList escritos;
    // With no songs nothing is written and an empty list is returned.
    if (m_canciones.isEmpty())
        return escritos;
    // Songs another computer deleted while they were edited: nothing is written, so no link row
    // names a song that does not exist.
    const int borradas =
        int(QSet<int>(m_canciones.cbegin(), m_canciones.cend()).size()) -
        ObtenerEnteroSQL(m_coneccion,
                         QStringLiteral("SELECT COUNT(*) FROM Audio WHERE ID IN (") + m_ids + u')');
    if (borradas == 1)
        throw EFilaBorrada(QStringLiteral("Una de las canciones ya no existe: otra computadora la "
                                          "borró mientras se editaba; no se guardó nada."));
    if (borradas > 1)
        throw EFilaBorrada(QStringLiteral("%1 de las canciones ya no existen: otra computadora las "
                                          "borró mientras se editaban; no se guardó nada.")
                               .arg(borradas));
    QStringList set;
    // Returns the group to write only when its box is checked and its value differs from the
    // loaded one, or nullptr otherwise.
    const auto columna = [&](const QString& nombre) -> const TGrupoMasivo<QVariant>* {
        const TGrupoMasivo<QVariant>& g = Valores.Columnas[nombre];
        const TGrupoMasivo<QVariant> cargado = m_cargados.Columnas.value(nombre);
        // Values compared as text: the window gives texts where the load gave numbers.
        bool igual = cargado.Marcado && g.Valor.isNull() == cargado.Valor.isNull() &&
                     g.Valor.toString() == cargado.Valor.toString();
        // A list shows no choice for a shared value it does not offer (0, above its last
        // entry, none): left without one, that value stays.
        if (ColumnasDeLista().contains(nombre) && g.Valor.isNull() && cargado.Marcado &&
            PosicionEnLista(cargado.Valor) < 0)
            igual = true;
        // The same for the labels: one deleted meanwhile (or 0) shows no label.
        if (nombre.compare(QLatin1String("ID_Disquera"), Qt::CaseInsensitive) == 0 &&
            g.Valor.isNull() && cargado.Marcado && !DisqueraExiste(cargado.Valor))
            igual = true;
        return g.Marcado && !igual ? &g : nullptr;
    };
    if (auto* g = columna(QStringLiteral("TabKestro")))
        set << QStringLiteral("TabKestro = ") + TextoSQL(g->Valor.toString());
    if (Cambio(Valores.Artistas, m_cargados.Artistas)) {
        set << QStringLiteral("InterpreteAMostrar = ") +
                   TextoSQL(Valores.Artistas.Valor.InterpreteAMostrar);
        set << QStringLiteral("Genero = ") + TextoSQL(CalcularGenero(Valores.Artistas.Valor.Lista));
    }
    if (auto* g = columna(QStringLiteral("Album")))
        set << QStringLiteral("Album = ") + TextoSQL(g->Valor.toString());
    if (auto* g = columna(QStringLiteral("Idioma")))
        set << QStringLiteral("Idioma = ") + (g->Valor.toString().isEmpty()
                                                  ? QStringLiteral("NULL")
                                                  : TextoSQL(g->Valor.toString()));
    // The label's name follows the label, as the song editor keeps it.
    if (auto* g = columna(QStringLiteral("ID_Disquera"))) {
        // A label of 0 or less stores NULL in ID_Disquera, and the subquery then yields no name
        // for Disquera.
        const QString id =
            g->Valor.toInt() > 0 ? QString::number(g->Valor.toInt()) : QStringLiteral("NULL");
        set << QStringLiteral("ID_Disquera = ") + id;
        set << QStringLiteral("Disquera = (SELECT Nombre FROM Disqueras WHERE ID = ") + id + u')';
    }
    if (auto* g = columna(QStringLiteral("BPM")))
        set << QStringLiteral("BPM = ") + TextoSQL(g->Valor.toString());
    if (auto* g = columna(QStringLiteral("Year"))) {
        bool ok = false;
        // Spaces are trimmed, so " 1999 " stores 1999; "" or text that is not a number stores
        // NULL.
        const int year = g->Valor.toString().trimmed().toInt(&ok);
        set << QStringLiteral("Year = ") + (ok ? QString::number(year) : QStringLiteral("NULL"));
    }
    // The list's position + 1: 0 without a choice.
    for (const QString& c : ColumnasDeLista())
        if (auto* g = columna(c))
            set << c + QStringLiteral(" = ") + QString::number(PosicionEnLista(g->Valor) + 1);
    if (Cambio(Valores.Horarios, m_cargados.Horarios))
        for (int d = 0; d < 7; ++d)
            for (int h = 0; h < 24; ++h)
                set << CampoHorario(d, h) + (Valores.Horarios.Valor[d][h] ? QStringLiteral(" = 1")
                                                                          : QStringLiteral(" = 0"));
    // The window shows whole hours: a shared value with minutes that still shows its hour is
    // untouched, and is not written back cut to the hour.
    const auto alaHora = [](const QDateTime& d) {
        return d.isValid() ? QDateTime(d.date(), QTime(d.time().hour(), 0)) : d;
    };
    TGrupoMasivo<TVigenciasMasivas> vigenciasCargadas = m_cargados.Vigencias;
    // The loaded copy is cut to the hour before comparing: a shared 10:45 compares as 10:00, so a
    // window still showing 10:00 writes nothing.
    vigenciasCargadas.Valor.Inicio = alaHora(vigenciasCargadas.Valor.Inicio);
    vigenciasCargadas.Valor.Fin = alaHora(vigenciasCargadas.Valor.Fin);
    if (Cambio(Valores.Vigencias, vigenciasCargadas)) {
        const auto v = [&alaHora](const QDateTime& d) {
            return d.isValid() ? FechaHoraSQL(alaHora(d)) : QStringLiteral("NULL");
        };
        set << QStringLiteral("VigenciaInicio = ") + v(Valores.Vigencias.Valor.Inicio);
        set << QStringLiteral("VigenciaFin = ") + v(Valores.Vigencias.Valor.Fin);
    }
    if (!set.isEmpty()) {
        // One UPDATE covers every changed column for all the songs; the link tables follow
        // afterwards.
        EjecutarSQL(m_coneccion, QStringLiteral("UPDATE Audio SET ") + set.join(u',') +
                                     QStringLiteral(" WHERE ID IN (") + m_ids + u')');
        escritos << QStringLiteral("Audio");
    }
    if (Cambio(Valores.Artistas, m_cargados.Artistas)) {
        QStringList t;
        for (const TArtistaCancion& a : Valores.Artistas.Valor.Lista)
            t << QStringLiteral("%1,%2,%3,%4")
                     .arg(a.ID_Artista)
                     .arg(a.ID_RolArtista)
                     .arg(a.Orden)
                     .arg(a.UsarParaSeparacion ? 1 : 0);
        EscribirEnlaces(QStringLiteral("AudioArtistas"),
                        QStringLiteral("ID_Audio, ID_Artista, ID_RolArtista, Orden, "
                                       "UsarParaSeparacion"),
                        t);
        escritos << QStringLiteral("AudioArtistas");
    }
    if (Cambio(Valores.Categorias, m_cargados.Categorias)) {
        QStringList t;
        for (const TCategoriaCancion& c : Valores.Categorias.Valor) {
            const bool cambiar = c.CambiarCategoria;
            t << QStringLiteral("%1,%2,%3,%4")
                     .arg(c.ID_Categoria)
                     .arg(cambiar ? 1 : 0)
                     .arg(cambiar && c.CambiarCategoriaFecha.isValid()
                              ? FechaSQL(c.CambiarCategoriaFecha)
                              : QStringLiteral("NULL"))
                     .arg(cambiar && c.CambiarCategoriaID_Categoria > 0
                              ? QString::number(c.CambiarCategoriaID_Categoria)
                              : QStringLiteral("NULL"));
        }
        // The categories' averages once at the end, not once per changed link.
        TPromedioCategoriasAlFinal promedios(m_coneccion);
        // The categories the songs had before the rewrite are read first, since EscribirEnlaces
        // removes those rows. Both the categories that lose songs and the ones that gain them are
        // then passed to promedios.
        for (auto q = AbrirQry(m_coneccion, QStringLiteral("SELECT DISTINCT ID_Categoria FROM "
                                                           "AudioCategorias WHERE ID_Audio IN (") +
                                                m_ids + u')');
             !q->Eof(); q->Next())
            promedios.Agregar(q->Fields(0).AsInteger());
        for (const TCategoriaCancion& c : Valores.Categorias.Valor)
            promedios.Agregar(c.ID_Categoria);
        EscribirEnlaces(QStringLiteral("AudioCategorias"),
                        QStringLiteral("ID_Audio, ID_Categoria, CambiarCategoria, "
                                       "CambiarCategoriaFecha, CambiarCategoriaID_Categoria"),
                        t);
        // Runs after the links are rewritten, so the averages see the new rows.
        promedios.Terminar();
        escritos << QStringLiteral("AudioCategorias");
    }
    if (Cambio(Valores.CodigosSonoros, m_cargados.CodigosSonoros)) {
        QStringList t;
        for (const TCodigoSonoroCancion& c : Valores.CodigosSonoros.Valor)
            t << QString::number(c.ID_CodigoSonoro);
        EscribirEnlaces(QStringLiteral("AudioCodigosSonoros"),
                        QStringLiteral("ID_Audio, ID_CodigoSonoro"), t);
        escritos << QStringLiteral("AudioCodigosSonoros");
    }
    // A second Guardar without new changes writes nothing.
    m_cargados = Valores;
    return escritos;
}

TFlujoEdicionMasiva::TFlujoEdicionMasiva(TDialogos& dialogos, TZConnection* coneccion,
                                         const QList<int>& canciones)
    : TFlujoOKCancel(dialogos)
    , m_edicion(coneccion, canciones)
{}

void TFlujoEdicionMasiva::AntesDeAceptar(bool& permitir)
{
    // With no songs, OK proceeds without asking or saving.
    if (m_edicion.Numero() == 0)
        return;
    // Answering No keeps the dialog open and writes nothing.
    if (!m_edicion.Preguntar(DialogosDados())) {
        permitir = false;
        return;
    }
    // A failure is shown by Aceptar and the dialog stays open.
    const TGuardaCursorEspera cursor;
    // The list of tables written is not used here.
    m_edicion.Guardar();
}
