// The day editor's separation warnings, linked blocks, transitions and bulk commercial changes.

#include "BaseVariables.h"
#include "EdicionDia.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "tsmDebugUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmUtils.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kCRLF = QStringLiteral("\r\n");
const QString kSinPermiso = QStringLiteral("El usuario no tiene permiso para realizar esa acción.");

// One warning line: "- " + the sentence + "."; names keep their case.
QString Advertencia(const QString& texto)
{
    return QStringLiteral("- ") + texto + QLatin1Char('.');
}

// A path as stored in the catalogue ("\\HOST\Share\…" or local) on this computer, found as
// Windows finds it.
QString RutaLocal(const QString& archivo)
{
    return RutaLocalDeArchivo(archivo);
}

} // namespace

// Reads the playout computer's name from the ENVIARCOMPUTADORA column of one ConfigZELKestro row,
// trimmed. A null or missing value converts to an empty string, and BuscadorEnKestro then returns
// no lookup at all.
QString ComputadoraKestro(TZConnection* coneccion)
{
    return ObtenerValorSQL(coneccion,
                           QStringLiteral("SELECT ENVIARCOMPUTADORA FROM ConfigZELKestro LIMIT 1"))
        .toString()
        .trimmed();
}

namespace {

// A lookup by key in the playout database `bd` of `computadora`, over one connection made on the
// first call: the columns asked, of the least recently played row of the key.
TBuscadorKestro BuscadorEnKestro(const QString& computadora, const QString& bd, bool completo)
{
    // With no computer name configured the result is an empty function object. Callers must test
    // it before calling it, as LlenarEventoDeMezcla does.
    if (computadora.isEmpty())
        return nullptr;
    // The connection slot is held through a shared_ptr, so every copy of the returned lambda uses
    // one connection. That connection is opened on the first call and kept for as long as any copy
    // lives.
    auto kestro = std::make_shared<std::unique_ptr<TZConnection>>();
    return [computadora, bd, completo,
            kestro](const QString& clave) -> std::optional<TAudioKestro> {
        // The connection is opened lazily. The database name goes through ValidarIdentificadorSQL
        // before it is used.
        if (!*kestro) {
            *kestro = NuevaConeccion(computadora, ValidarIdentificadorSQL(bd), UsuarioBD(),
                                     PasswordBD(), 2, false);
            // After a failed connect the slot stays empty, so the next call tries to connect again
            // before it throws the same error.
            if (!*kestro)
                throw EDatabaseError(
                    QStringLiteral("No fué posible conectarse a la base de datos de Kestro en ") +
                    computadora);
        }
        // The full column set is read for mix editing. The short set (artist, title, duration) is
        // read for spot lookups.
        const QString columnas = completo
                                     ? QStringLiteral("Interprete, Titulo, Duracion, Archivo, Cue, "
                                                      "PuntoPisadaDefault, FadeTimeMS, "
                                                      "PisadaVolAudioPrincipalDefault, Wave")
                                     : QStringLiteral("Interprete, Titulo, Duracion");
        // The key is quoted with TextoSQL. When the key repeats, ORDER BY LastPlay ASC with LIMIT
        // 1 picks the row played longest ago.
        auto q = ::AbrirQry(kestro->get(), QStringLiteral("SELECT ") + columnas +
                                               QStringLiteral(" FROM Audio WHERE Clave = ") +
                                               TextoSQL(clave) +
                                               QStringLiteral(" ORDER BY LastPlay ASC LIMIT 1"));
        // A key with no row gives nullopt. LlenarEventoDeMezcla reports that case as an error for
        // the event.
        if (q->IsEmpty())
            return std::nullopt;
        TAudioKestro a;
        a.Interprete = q->FieldByName(QStringLiteral("Interprete")).AsString();
        a.Titulo = q->FieldByName(QStringLiteral("Titulo")).AsString();
        a.Duracion = q->FieldByName(QStringLiteral("Duracion")).AsFloat();
        // A short lookup returns here, so the file, cue and wave fields keep their defaults.
        if (!completo)
            return a;
        a.Archivo = q->FieldByName(QStringLiteral("Archivo")).AsString();
        // A null numeric column falls back to the given default. The defaults are -1 for the cue,
        // step-on point and fade, which later code treats as unset, and 100 for the volume.
        const auto real = [&](const char* campo, double omision) {
            const TField f = q->FieldByName(QLatin1String(campo));
            return f.IsNull() ? omision : f.AsFloat();
        };
        a.Cue = real("Cue", -1);
        a.PuntoPisadaDefault = real("PuntoPisadaDefault", -1);
        a.FadeTimeMS = real("FadeTimeMS", -1);
        a.PisadaVolAudioPrincipalDefault = int(real("PisadaVolAudioPrincipalDefault", 100));
        a.Wave = q->FieldByName(QStringLiteral("Wave")).AsVariant().toByteArray();
        return a;
    };
}

} // namespace

// Builds the full lookup, with file and mixing points, from the computer configured on this
// connection.
TBuscadorKestro BuscadorKestro(TZConnection* coneccion, const QString& baseDeDatos)
{
    return BuscadorEnKestro(ComputadoraKestro(coneccion), baseDeDatos, true);
}

// Builds the same lookup, but it reads only artist, title and duration.
TBuscadorKestro BuscadorSpotsKestro(TZConnection* coneccion, const QString& baseDeDatos)
{
    return BuscadorEnKestro(ComputadoraKestro(coneccion), baseDeDatos, false);
}

// ---- Separation warnings

void TEdicionDia::BuscarCercanos(const QString& columna, const QString& valor,
                                 const QList<qint64>& excluidos, int separacion, bool join,
                                 int alAire, int& antes, int& despues) const
{
    // -1 in either output means no row was found on that side.
    antes = despues = -1;
    // Builds the query for one window: rows of m_fecha whose column equals valor and whose AlAire
    // lies between bajo and alto, minus excluidos. LIMIT 1 in direction dir keeps only the nearest
    // row. valor goes in as raw text, so callers pass it already quoted (TextoSQL) or numeric.
    // join adds AudioArtistas so that ai.ID_Artista can be compared.
    const auto sql = [&](const QString& bajo, const QString& alto, const QString& dir) {
        QString s = QStringLiteral("SELECT TIME_TO_SEC(p.AlAire) AS AlAire") + kCRLF +
                    QStringLiteral("FROM Programaciones p") + kCRLF;
        if (join)
            s += QStringLiteral("     INNER JOIN AudioArtistas ai ON ai.ID_Audio = p.ID_Cancion") +
                 kCRLF;
        s += QStringLiteral("WHERE (") + columna + QStringLiteral(" = ") + valor +
             QStringLiteral(") AND") + kCRLF + QStringLiteral("      (p.Fecha = ") +
             FechaSQL(m_fecha) + QStringLiteral(") AND") + kCRLF +
             QStringLiteral("      (p.AlAire BETWEEN ") + bajo + QStringLiteral(" AND ") + alto +
             QLatin1Char(')');
        if (!excluidos.isEmpty())
            s += QStringLiteral(" AND") + kCRLF + QStringLiteral("      (NOT p.ID IN (") +
                 ListaDeIDs(excluidos) + QStringLiteral("))");
        return s + kCRLF + QStringLiteral("ORDER BY p.Hora ") + dir +
               QStringLiteral(", p.Posicion ") + dir + QStringLiteral(" LIMIT 1");
    };
    // Earlier window [alAire − separacion, alAire], clamped at 0 and read newest first. Example:
    // alAire 3600 and separacion 5400 give the window 0..3600; a row at 3000 sets antes = 600. A
    // row at exactly alAire falls in both windows and gives 0 on each side.
    const QVariant a = ObtenerValorSQL(m_coneccion, sql(TiempoSQL(std::max(alAire - separacion, 0)),
                                                        TiempoSQL(alAire), QStringLiteral("DESC")));
    if (a.isValid() && !a.isNull())
        antes = alAire - a.toInt();
    // The later window stops at the end of the day. Example: alAire 86000 and separacion 1000
    // reach 87000, which is above 86399, so the upper bound becomes '23:59:59.999'.
    const QString alto = alAire + separacion > 86399 ? QStringLiteral("'23:59:59.999'")
                                                     : TiempoSQL(alAire + separacion);
    const QVariant d =
        ObtenerValorSQL(m_coneccion, sql(TiempoSQL(alAire), alto, QStringLiteral("ASC")));
    // despues is how many seconds after alAire the nearest later row starts.
    if (d.isValid() && !d.isNull())
        despues = d.toInt() - alAire;
}

QStringList TEdicionDia::RevisarReglas(const TDatosCancion& cancion, int idRegla,
                                       const QList<qint64>& excluidos, int alAire)
{
    QStringList advertencias;
    // The global artist separation is used when neither the rule, the artist nor any category sets
    // one.
    const int global = m_dm.TiempoSeparacionArtistaGlobal(m_coneccion);
    int separacionTitulo = -1, separacionRegla = -1;
    // Rule separations are read only for a positive rule ID. Rows of Tipo 1 set the title
    // separation and rows of Tipo 2 set the artist separation, with Parametro3 turned from a time
    // string into seconds. If several rows share a Tipo, the last one read wins.
    if (idRegla > 0) {
        auto q = ::AbrirQry(m_coneccion, QStringLiteral("SELECT Tipo, Parametro3") + kCRLF +
                                             QStringLiteral("FROM Definicion_Reglas") + kCRLF +
                                             QStringLiteral("WHERE ID_regla = ") +
                                             QString::number(idRegla) + QStringLiteral(" AND") +
                                             kCRLF + QStringLiteral("      Tipo IN (1,2)"));
        for (q->First(); !q->Eof(); q->Next()) {
            const int s = int(SegundosDeTiempoSQL(
                q->FieldByName(QStringLiteral("Parametro3")).AsString().trimmed()));
            if (q->FieldByName(QStringLiteral("Tipo")).AsInteger() == 1)
                separacionTitulo = s;
            else
                separacionRegla = s;
        }
    }
    int antes = -1, despues = -1;
    // The title check runs only when the rule has a title separation. It adds at most one warning,
    // and the earlier conflict is preferred when there are both.
    if (separacionTitulo != -1) {
        BuscarCercanos(QStringLiteral("p.Titulo"), TextoSQL(cancion.Titulo), excluidos,
                       separacionTitulo, false, alAire, antes, despues);
        // Only a later row found: its distance is told as such.
        if (antes >= 0)
            advertencias << Advertencia(
                QStringLiteral("Una canción con el título \"") + cancion.Titulo +
                QStringLiteral("\" se programó hace ") + HmsDeSegundos(antes) +
                QStringLiteral(", lo que rompe con el tiempo de separación de la regla de ") +
                HmsDeSegundos(separacionTitulo));
        else if (despues >= 0)
            advertencias << Advertencia(
                QStringLiteral("Una canción con el título \"") + cancion.Titulo +
                QStringLiteral("\" se programó dentro de ") + HmsDeSegundos(despues) +
                QStringLiteral(", lo que rompe con el tiempo de separación de la regla de ") +
                HmsDeSegundos(separacionTitulo));
    }
    // For each artist the separation comes from, in order: the rule's artist separation, the
    // artist's own, the largest among categories that enable one, then the global value. fuente
    // names that source in the message. Example: categories enabling 1800 and 3600 give 3600,
    // named after the second category.
    for (const TAtributoCancion& artista : cancion.Artistas) {
        int separacion = global;
        QString fuente = QStringLiteral("global");
        if (separacionRegla != -1) {
            separacion = separacionRegla;
            fuente = QStringLiteral("de la regla");
        } else if (artista.UsarTiempoSeparacionArtista) {
            separacion = artista.TiempoSeparacionArtista;
            fuente = QStringLiteral("del intérprete");
        } else {
            int mayor = -1;
            for (const TAtributoCancion& c : cancion.Categorias)
                if (c.UsarTiempoSeparacionArtista && c.TiempoSeparacionArtista > mayor) {
                    mayor = c.TiempoSeparacionArtista;
                    fuente = QStringLiteral("de la categoría ") + c.Nombre;
                }
            if (mayor != -1)
                separacion = mayor;
        }
        // Artists are matched through AudioArtistas by ID. BuscarCercanos resets antes and
        // despues, so values left from the title search never leak into this check.
        BuscarCercanos(QStringLiteral("ai.ID_Artista"), QString::number(artista.ID), excluidos,
                       separacion, true, alAire, antes, despues);
        // In debug mode the song ID is appended to the artist's name.
        const QString nombre =
            QStringLiteral("El Intérprete \"") + artista.Nombre + QLatin1Char('"') +
            (IsDebugMode() ? QStringLiteral(" (%1)").arg(cancion.ID) : QString());
        const QString resto = QStringLiteral(", lo que rompe con el tiempo de separación ") +
                              fuente + QStringLiteral(" de ") + HmsDeSegundos(separacion);
        // Unlike the title check, an artist can get both an earlier and a later warning.
        if (antes >= 0)
            advertencias << Advertencia(nombre + QStringLiteral(" se programó hace ") +
                                        HmsDeSegundos(antes) + resto);
        if (despues >= 0)
            advertencias << Advertencia(nombre + QStringLiteral(" se programó dentro de ") +
                                        HmsDeSegundos(despues) + resto);
    }
    return advertencias;
}

QStringList TEdicionDia::RevisarReglasDeCancion(int idCancion, int idRegla,
                                                const QList<qint64>& excluidos, int alAire)
{
    // A non-positive song ID yields no warnings, and no query is run.
    if (idCancion <= 0)
        return {};
    return RevisarReglas(m_dm.DatosDeCancion(idCancion, m_coneccion), idRegla, excluidos, alAire);
}

// ---- Linked blocks

bool TEdicionDia::PuedeLigar(const QList<qint64>& ids) const
{
    // At least two IDs are needed. Each one must be loaded, not yet linked, and in the first row's
    // hour, and together they must fill one gap-free range of rows.
    if (ids.size() < 2)
        return false;
    // menor starts past the last index, so the first valid index always lowers it.
    int menor = m_filas.size(), mayor = -1;
    const TFilaDia* primera = Fila(ids.first());
    if (!primera)
        return false;
    for (qint64 id : ids) {
        const int i = Indice(id);
        if (i < 0 || m_filas[i].Ligado > 0 || m_filas[i].Hora != primera->Hora)
            return false;
        menor = std::min(menor, i);
        mayor = std::max(mayor, i);
    }
    // Contiguity test. Indices 4, 5 and 6 give 6−4+1 = 3, which equals the size. A repeated ID, as
    // in [5,5], gives 1 ≠ 2 and is refused.
    return ids.size() == mayor - menor + 1;
}

TResultadoEdicion TEdicionDia::LigarBloque(const QList<qint64>& ids)
{
    if (!PuedeLigar(ids))
        return TResultadoEdicion::Nada();
    const QString dia = FechaSQL(m_fecha);
    // The new link number is the day's largest Ligado plus 1. A day with no rows gives a null MAX,
    // which converts to 0, so the first link is 1.
    const int maximo = ObtenerValorSQL(m_coneccion,
                                       QStringLiteral("SELECT MAX(Ligado) as MaxLigado FROM "
                                                      "Programaciones WHERE Fecha = ") +
                                           dia,
                                       {}, 0)
                           .toInt();
    // The UPDATE is also limited to m_fecha, so IDs from another day are not touched.
    Ejecutar(QStringLiteral("UPDATE Programaciones SET Ligado = %1 WHERE Fecha = %2 AND ID IN (%3)")
                 .arg(maximo + 1)
                 .arg(dia, ListaDeIDs(ids)));
    // Recargar rereads the rows so that m_filas shows the new link number. Focus goes to the first
    // ID.
    Recargar();
    return TResultadoEdicion::Hecha(ids.first());
}

bool TEdicionDia::PuedeDesligar(const QList<qint64>& ids) const
{
    // Unlinking is offered only for a single selected row that is linked.
    const TFilaDia* f = ids.size() == 1 ? Fila(ids.first()) : nullptr;
    return f && f->Ligado > 0;
}

TResultadoEdicion TEdicionDia::DesligarBloque(qint64 id)
{
    const TFilaDia* f = Fila(id);
    if (!f || f->Ligado <= 0)
        return TResultadoEdicion::Nada();
    // Clears the whole group: every row of the day with the same Ligado number, not only the row
    // with this ID.
    Ejecutar(QStringLiteral("UPDATE Programaciones SET Ligado = 0 WHERE Fecha = %1 AND Ligado = %2")
                 .arg(FechaSQL(m_fecha))
                 .arg(f->Ligado));
    Recargar();
    return TResultadoEdicion::Hecha(id);
}

// Returns the ID of the first row after foco that is flagged PisadorHuerfano. It returns -1 when
// foco is not loaded or no such row follows.
qint64 TEdicionDia::SiguientePisadorHuerfano(qint64 foco) const
{
    const int i = Indice(foco);
    for (int k = i + 1; i >= 0 && k < m_filas.size(); ++k)
        if (m_filas[k].PisadorHuerfano)
            return m_filas[k].ID;
    return -1;
}

// ---- Transitions

void TEdicionDia::LlenarEventoDeMezcla(const QVariantMap& fila, TEventoMezcla& e, QString& errores)
{
    // A null value in the row map falls back to the given default.
    const auto real = [&](const char* campo, double omision) {
        const QVariant v = fila.value(QLatin1String(campo));
        return v.isNull() ? omision : v.toDouble();
    };
    // Resets e, so nothing from an earlier use of the object survives.
    e = TEventoMezcla();
    e.ID = fila.value(QStringLiteral("ID")).toLongLong();
    // Key and artists are cut to 30 and 200 characters.
    e.Clave = fila.value(QStringLiteral("Clave")).toString().left(30);
    e.Interpretes = fila.value(QStringLiteral("Interpretes")).toString().left(200);
    // The Tipo numbers chosen here are the ones LlenarEventosDeMezcla checks for compatibility and
    // that decide below whether a file is looked up. No branch assigns 0.
    const QString tabla = fila.value(QStringLiteral("tabla")).toString().toUpper();
    const QString comando = fila.value(QStringLiteral("comando")).toString();
    const QString titulo = fila.value(QStringLiteral("Titulo")).toString();
    if (tabla == QLatin1String("AUDIO")) {
        e.Tipo = 1;
        e.Titulo = titulo;
    } else if (tabla == QLatin1String("KESTRO")) {
        e.Tipo = 13;
        e.Titulo = titulo;
    } else if (tabla == QLatin1String("COMANDOS") && comando.startsWith(QLatin1String("@HORA"))) {
        e.Tipo = 4;
        // For @HORA commands, the title is only the command's last character.
        e.Titulo = comando.right(1);
    } else if (tabla == QLatin1String("COMANDOS") &&
               comando.compare(QLatin1String("@TEMPERATURA"), Qt::CaseInsensitive) == 0) {
        e.Tipo = 18;
        e.Titulo = QStringLiteral("Temperatura");
    } else {
        e.Tipo = 7;
        e.Titulo = titulo;
    }
    e.Titulo = e.Titulo.left(200);
    e.EsPisador = fila.value(QStringLiteral("EsPisador")).toInt() == 1;
    e.FadeOnCue = fila.value(QStringLiteral("FadeOnCue")).toInt() == 1;
    e.Ligado = fila.value(QStringLiteral("Ligado")).toInt();
    // The row's own points start as -1 when null, so completar can tell which ones to take from
    // the file data.
    e.Cue = real("Cue", -1);
    e.PuntoPisada = real("PuntoPisada", -1);
    e.FadeTimeMS = real("FadeTimeMS", -1);
    e.PisadaVolAudioPrincipal = int(real("PisadaVolAudioPrincipal", 100));
    // The error prefix uses the full title, not the 200-character cut.
    const QString descripcion =
        e.Clave + QStringLiteral(" - ") + e.Interpretes + QStringLiteral(" - ") + titulo;
    // Copies duration, wave and defaults from the file data. The row's cue, step-on point and fade
    // are kept unless they are -1. Example: a row with Cue -1 and a file Cue of 2.5 gets 2.5,
    // while a row Cue of 1.0 stays 1.0. The fade is taken only when the file supplies one.
    const auto completar = [&e](double duracion, double cue, double puntoDefault, double fade,
                                int volDefault, const QByteArray& wave) {
        e.Duracion = duracion;
        e.Wave = wave;
        e.PisadaVolAudioPrincipalDefault = volDefault;
        e.PuntoPisadaDefault = puntoDefault;
        if (e.Cue == -1)
            e.Cue = cue;
        if (e.PuntoPisada == -1)
            e.PuntoPisada = puntoDefault;
        if (e.FadeTimeMS == -1 && fade != -1)
            e.FadeTimeMS = fade;
    };
    // An audio event needs exactly one AudioArchivos row. With none or with several, an error is
    // added and the event has no file.
    if (e.Tipo == 1) {
        auto q = ::AbrirQry(m_coneccion,
                            QStringLiteral("SELECT * FROM AudioArchivos WHERE ID_Audio = ") +
                                QString::number(fila.value(QStringLiteral("id_cancion")).toInt()));
        if (q->RecordCount() == 0) {
            errores = AgregarConSeparador(
                errores, descripcion + QStringLiteral(": El evento no tiene un archivo asignado."),
                kCRLF);
        } else if (q->RecordCount() > 1) {
            errores = AgregarConSeparador(
                errores,
                descripcion + QStringLiteral(": Debe haber sólamente un archivo por clave para "
                                             "poder editar la mezcla."),
                kCRLF);
        } else {
            const QString archivo = q->FieldByName(QStringLiteral("Archivo")).AsString();
            QString ruta;
            // A failure to convert the path is swallowed. The empty path then leads to the "file
            // not found" error below.
            try {
                ruta = RutaLocal(archivo);
            } catch (const EInOutError&) {
            }
            if (ruta.isEmpty() || !QFileInfo(ruta).isFile()) {
                errores = AgregarConSeparador(
                    errores,
                    descripcion + QStringLiteral(": No se encuentra el archivo \"") + archivo +
                        QStringLiteral("\"."),
                    kCRLF);
            } else {
                const auto campo = [&](const char* c, double omision) {
                    const TField f = q->FieldByName(QLatin1String(c));
                    return f.IsNull() ? omision : f.AsFloat();
                };
                e.Archivo = ruta;
                // The duration defaults to 0 here. The file's PisadaVolAudioPrincipal column is
                // passed as the default volume.
                completar(campo("Duracion", 0), campo("Cue", -1), campo("PuntoPisadaDefault", -1),
                          campo("FadeTimeMS", -1), int(campo("PisadaVolAudioPrincipal", 100)),
                          q->FieldByName(QStringLiteral("Wave")).AsVariant().toByteArray());
            }
        }
    } else if (e.Tipo == 13) {
        // The Kestro lookup is built once and kept in buscarEnKestro for later calls. If it is
        // still empty because no computer is configured, the event is left without a file and
        // without an error.
        if (!buscarEnKestro)
            buscarEnKestro = BuscadorKestro(m_coneccion);
        std::optional<TAudioKestro> a;
        try {
            if (!buscarEnKestro)
                return;
            a = buscarEnKestro(e.Clave);
        } catch (const EDatabaseError&) {
            return; // the booth is not reachable: the event goes without a file
        }
        // A key missing on the booth is reported with the same wording as the several-files case.
        if (!a) {
            errores = AgregarConSeparador(
                errores,
                QStringLiteral(
                    "- Debe haber sólamente un archivo por clave para poder editar la mezcla."),
                kCRLF);
            return;
        }
        // The booth's file name stays inside its share.
        QString ruta;
        // An EInOutError from UnirRutaConfinada is reported as a file outside the shared folder,
        // and the event is left without a file.
        try {
            ruta = UnirRutaConfinada(
                RutaCompartidaKestro(ComputadoraKestro(m_coneccion), kCarpetaAudioKestro),
                a->Archivo);
        } catch (const EInOutError&) {
            errores = AgregarConSeparador(
                errores,
                QStringLiteral("- El archivo \"") + a->Archivo +
                    QStringLiteral("\" de Kestro está fuera de su carpeta compartida."),
                kCRLF);
            return;
        }
        // The joined path must also exist on disk as a file.
        if (!QFileInfo(ruta).isFile()) {
            errores = AgregarConSeparador(errores,
                                          QStringLiteral("- No se encuentra el archivo \"") +
                                              a->Archivo + QStringLiteral("\"."),
                                          kCRLF);
            return;
        }
        e.Archivo = ruta;
        completar(a->Duracion, a->Cue, a->PuntoPisadaDefault, a->FadeTimeMS,
                  a->PisadaVolAudioPrincipalDefault, a->Wave);
    }
}

QString TEdicionDia::LlenarEventosDeMezcla(qint64 foco, TEventoMezcla& e1, TEventoMezcla& e2,
                                           TEventoMezcla& e3)
{
    // All three outputs are reset, so a slot with no row keeps default values.
    e1 = e2 = e3 = TEventoMezcla();
    QString errores;
    // foco is looked up by ID only. Its hour and position then select the rows of m_fecha.
    auto f = ::AbrirQry(
        m_coneccion, QStringLiteral("SELECT ID, Hora, Posicion FROM Programaciones WHERE ID = ") +
                         QString::number(foco));
    if (f->IsEmpty())
        return QStringLiteral("- Debe haber por lo menos dos eventos para poder editar la mezcla.");
    // Reads up to three rows of the same hour, from foco's position onward and in playing order.
    // Fewer than two rows gives an error.
    auto q = ::AbrirQry(
        m_coneccion,
        QStringLiteral("SELECT * FROM Programaciones WHERE Fecha = %1 AND Hora = %2 AND Posicion "
                       ">= %3 ORDER BY Hora, Posicion LIMIT 3")
            .arg(FechaSQL(m_fecha))
            .arg(f->FieldByName(QStringLiteral("Hora")).AsInteger())
            .arg(f->FieldByName(QStringLiteral("Posicion")).AsInteger()));
    if (q->RecordCount() < 2)
        return QStringLiteral("- Debe haber por lo menos dos eventos para poder editar la mezcla.");
    TEventoMezcla* eventos[] = {&e1, &e2, &e3};
    int k = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        QVariantMap fila;
        // Each row is copied into a name→value map, so LlenarEventoDeMezcla reads columns by name.
        for (int c = 0; c < q->FieldCount(); ++c)
            fila.insert(q->FieldDef(c).Name, q->Value(c));
        // k never passes 2, because the query returns at most three rows.
        LlenarEventoDeMezcla(fila, *eventos[k++], errores);
    }
    // Compatibility is checked only when every event loaded without errors. The first event must
    // be type 1 or 13. The second may also be 4 or 18, and the third may also be 0.
    if (errores.isEmpty()) {
        const auto en = [](int tipo, std::initializer_list<int> tipos) {
            return std::find(tipos.begin(), tipos.end(), tipo) != tipos.end();
        };
        if (!en(e1.Tipo, {1, 13}) || !en(e2.Tipo, {1, 4, 13, 18}) ||
            !en(e3.Tipo, {0, 1, 4, 13, 18}))
            errores = QStringLiteral("- Los eventos para la mezcla no son compatibles.");
    }
    return errores;
}

void TEdicionDia::GuardarEventoDeMezcla(const TEventoMezcla& e)
{
    // Slots with Tipo 0 or ID -1 are skipped, so an unfilled third slot writes nothing.
    if (e.Tipo == 0 || e.ID == -1)
        return;
    // Cue and PuntoPisada are written with three decimals (1.23456 becomes 1.235), and FadeTimeMS
    // with none.
    Ejecutar(QStringLiteral("UPDATE programaciones SET Ligado = %1, Cue = %2, PuntoPisada = %3, "
                            "EsPisador = %4, FadeOnCue = %5, FadeTimeMS = %6, "
                            "PisadaVolAudioPrincipal = %7 WHERE ID = %8")
                 .arg(e.Ligado)
                 .arg(QString::number(e.Cue, 'f', 3), QString::number(e.PuntoPisada, 'f', 3))
                 .arg(e.EsPisador ? 1 : 0)
                 .arg(e.FadeOnCue ? 1 : 0)
                 .arg(QString::number(e.FadeTimeMS, 'f', 0))
                 .arg(e.PisadaVolAudioPrincipal)
                 .arg(e.ID));
}

QString TEdicionDia::EditarMezcla(qint64 foco, const TEditorDeMezcla& editor)
{
    TEventoMezcla e1, e2, e3;
    // Any loading error is returned unchanged. Nothing is written in that case.
    const QString errores = LlenarEventosDeMezcla(foco, e1, e2, e3);
    // As loaded: only rows whose points the editor changed are written.
    const TEventoMezcla antes[] = {e1, e2, e3};
    // Without an editor, or when the editor returns false, the result is the (empty) error text
    // and nothing is written.
    if (!errores.isEmpty() || !editor || !editor(e1, e2, e3))
        return errores;
    // If the second event steps on the first, those two get a new link number and the third is
    // unlinked. If the third also steps on the second, that pair replaces the first one. Example:
    // m_maxLigado 7 with both flags set leaves e1 at 0 and e2 and e3 at 9, and 8 ends up on no
    // row.
    if (e2.EsPisador) {
        ++m_maxLigado;
        e1.Ligado = e2.Ligado = m_maxLigado;
        e3.Ligado = 0;
    }
    if (e3.EsPisador) {
        ++m_maxLigado;
        e2.Ligado = e3.Ligado = m_maxLigado;
        e1.Ligado = 0;
    }
    // Compares only the fields that GuardarEventoDeMezcla writes.
    const auto cambiado = [](const TEventoMezcla& a, const TEventoMezcla& d) {
        return a.Ligado != d.Ligado || a.Cue != d.Cue || a.PuntoPisada != d.PuntoPisada ||
               a.EsPisador != d.EsPisador || a.FadeOnCue != d.FadeOnCue ||
               a.FadeTimeMS != d.FadeTimeMS ||
               a.PisadaVolAudioPrincipal != d.PisadaVolAudioPrincipal;
    };
    const TEventoMezcla* despues[] = {&e1, &e2, &e3};
    for (int i = 0; i < 3; ++i)
        if (cambiado(antes[i], *despues[i]))
            GuardarEventoDeMezcla(*despues[i]);
    // Reloads after the writes. An empty return means success.
    Recargar();
    return {};
}

// ---- Commercials

bool TEdicionDia::ConPermisoComerciales() const
{
    // Without the pAgregarComercialesAGuia permission, an error dialog is shown and false is
    // returned.
    if (m_dm.TienePermiso(QStringLiteral("pAgregarComercialesAGuia")))
        return true;
    m_dialogos.Mensaje(kSinPermiso, TTipoMensaje::Error, mbOK);
    return false;
}

bool TEdicionDia::EliminarComerciales()
{
    if (!ConPermisoComerciales())
        return false;
    const TGuardaCursorEspera cursor;
    // Deletes every COMERCIALES row of the day, then reloads.
    Ejecutar(QStringLiteral("DELETE FROM Programaciones") + kCRLF +
             QStringLiteral("WHERE (Fecha = ") + FechaSQL(m_fecha) +
             QStringLiteral(") AND (Tabla = \"COMERCIALES\")"));
    Recargar();
    return true;
}

bool TEdicionDia::ReemplazarCortesPorComandos()
{
    if (!ConPermisoComerciales())
        return false;
    const TGuardaCursorEspera cursor;
    // Turns the day's COMERCIALES rows whose Clave begins with ";CORTE DE LAS " (14 characters)
    // into @COMERCIALES command rows. Because these rows are no longer COMERCIALES, the delete
    // that follows removes only the remaining commercial rows.
    Ejecutar(QStringLiteral("UPDATE Programaciones SET Tabla = 'Comandos', TextoComando = "
                            "'@COMERCIALES,0', Clave = '@COMERCIALES', Titulo = '@COMERCIALES', "
                            "Interpretes = '', Duracion = '00:00:00', ID_Cancion = '-3' WHERE "
                            "(Fecha = ") +
             FechaSQL(m_fecha) +
             QStringLiteral(") AND (Tabla = \"COMERCIALES\") AND (LEFT(Clave,14) = \";CORTE DE "
                            "LAS \")"));
    // This runs the permission check again and does the reload.
    return EliminarComerciales();
}
