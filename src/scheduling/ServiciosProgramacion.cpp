#include "ServiciosProgramacion.h"

#include "ProgramacionSQL.h"
#include "tsmExcepciones.h"

#include <QSet>
#include "TsmDBUtils.h"

using namespace ProgSQL;

namespace {
// Columns of `audio` that candidate tables leave out.
const QStringList kExcluidas = {"id",    "ts",        "borrado", "intro", "cue",   "info",
                                "archivo", "tabkestro", "wave",    "texto", "artista", "tipoaudio"};

const char* const kDiasCortos[] = {"Lun", "Mar", "Mie", "Jue", "Vie", "Sab", "Dom"};

// The song's file values, materialised once per connection.
const QString kTablaArchivos = QStringLiteral("tmpValoresArchivoAudio");

QString Momento(const QDate& fecha, int hora)
{
    return FechaHora(QDateTime(fecha, QTime(hora, 0)));
}

QString Vigencia(const QString& momento)
{
    return QStringLiteral("((a.vigenciainicio IS NULL) OR (a.vigenciainicio <= ") + momento +
           QStringLiteral(")) AND ((a.vigenciafin IS NULL) OR (a.vigenciafin >= ") + momento +
           QStringLiteral("))");
}

QString ColumnasArchivo()
{
    return QStringLiteral("IF(Archivos = 1, PuntoPisadaDefault,-1) as PuntoPisadaDefault, "
                          "IF(Archivos = 1, Cue,NULL) as Cue, IF(Archivos = 1, FadeTimeMS,NULL) as "
                          "FadeTimeMS, IF(Archivos = 1, PisadaVolAudioPrincipal,100) as "
                          "PisadaVolAudioPrincipal, Archivos");
}
} // namespace

TServiciosProgramacion::TServiciosProgramacion(TZConnection* sesion,
                                               TIdentidadProgramacion identidad, bool depuracion)
    : m_sesion(sesion)
    , m_id(std::move(identidad))
    , m_depuracion(depuracion)
{
}

TServiciosProgramacion::~TServiciosProgramacion()
{
    try {
        OlvidarTablaAudioDisponible();
        EjecutarSQL(m_sesion, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + kTablaArchivos);
    } catch (const std::exception&) {
    }
}

QString TServiciosProgramacion::Temporal() const
{
    return m_depuracion ? QString() : QStringLiteral("TEMPORARY ");
}

QString TServiciosProgramacion::NombreCortoDelDia(const QDate& fecha)
{
    return QString::fromLatin1(kDiasCortos[fecha.dayOfWeek() - 1]);
}

bool TServiciosProgramacion::AgruparInterpretes(int categoria)
{
    if (categoria <= 0)
        return false;
    auto it = m_agrupar.find(categoria);
    if (it == m_agrupar.end())
        it = m_agrupar.insert(
            categoria, Valor(m_sesion, QStringLiteral("SELECT AgruparInterpretes FROM Categorias WHERE ID = ") +
                                      QString::number(categoria),
                                  0)
                               .toInt() == 1);
    return *it;
}

QString TServiciosProgramacion::ListaColumnasAudio(bool sinRotacion)
{
    if (m_columnasAudio.isEmpty()) {
        auto q = AbrirQry(m_sesion, QStringLiteral("SHOW COLUMNS FROM audio"));
        for (; !q->Eof(); q->Next()) {
            const QString c = q->Value(0).toString();
            if (!kExcluidas.contains(c.toLower()))
                m_columnasAudio << c;
        }
    }
    QStringList r;
    for (const QString& c : m_columnasAudio)
        if (!sinRotacion || (c.compare(QLatin1String("lastused"), Qt::CaseInsensitive) != 0 &&
                             c.compare(QLatin1String("edad"), Qt::CaseInsensitive) != 0))
            r << QLatin1Char('`') + c + QLatin1Char('`');
    return r.join(QLatin1Char(','));
}

// FROM part that gives every song its file values.
QString TServiciosProgramacion::CrearTablaCandidatos(const QString& nombre)
{
    if (!m_tablaArchivos) {
        // Files do not change during a run: their values are gathered once.
        EjecutarSQL(m_sesion, QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ") + kTablaArchivos);
        EjecutarSQL(m_sesion, QStringLiteral("CREATE TEMPORARY TABLE ") + kTablaArchivos +
                      QStringLiteral(" (PRIMARY KEY (ID_Audio)) ENGINE=MyISAM SELECT aa.ID_Audio, "
                                     "aa.PuntoPisadaDefault, aa.FadeTimeMS, "
                                     "aa.PisadaVolAudioPrincipal, COUNT(*) AS Archivos FROM "
                                     "audioarchivos aa GROUP BY aa.ID_Audio"));
        m_tablaArchivos = true;
    }
    const QString desde =
        QStringLiteral(" FROM (SELECT a.*, aa.PuntoPisadaDefault, aa.FadeTimeMS, "
                       "aa.PisadaVolAudioPrincipal, IFNULL(aa.Archivos,0) AS Archivos FROM audio a "
                       "LEFT JOIN ") +
        kTablaArchivos + QStringLiteral(" aa ON a.ID = aa.ID_Audio) a");
    EjecutarSQL(m_sesion, QStringLiteral("CREATE ") + Temporal() + QStringLiteral("TABLE ") + nombre +
                  QStringLiteral(" (ID INT(11) UNSIGNED NOT NULL AUTO_INCREMENT, PRIMARY KEY (ID), "
                                 "INDEX IDXID_Audio(ID_Audio), INDEX "
                                 "IDXID_PaqueteOInterpretes(ID_PaqueteOInterpretes), INDEX "
                                 "IDXLastUsed(lastused, edad)) ENGINE=MyISAM SELECT ") +
                  ListaColumnasAudio(false) +
                  QStringLiteral(", CAST(0 AS UNSIGNED) AS TipoAudioDisponible, CAST(NULL AS "
                                 "UNSIGNED) AS ID_PaqueteOInterpretes, CAST(ID AS UNSIGNED) AS "
                                 "ID_Audio, ") +
                  ColumnasArchivo() + desde + QStringLiteral(" WHERE 1 = 0"));
    return desde;
}

void TServiciosProgramacion::BorrarTablaCandidatos(const QString& nombre)
{
    EjecutarSQL(m_sesion, (m_depuracion ? QStringLiteral("DROP TABLE IF EXISTS ")
                                : QStringLiteral("DROP TEMPORARY TABLE IF EXISTS ")) +
                  nombre);
}

void TServiciosProgramacion::OlvidarTablaAudioDisponible()
{
    if (!m_ultimaTabla.isEmpty()) {
        const QString t = m_ultimaTabla;
        m_ultimaTabla.clear();
        BorrarTablaCandidatos(t);
    }
}

QString TServiciosProgramacion::TablaAudioDisponibleCategoria(int categoria, int hora, bool agrupar,
                                                              const QDate& fecha)
{
    const QString bandera = QStringLiteral("Programar") + NombreCortoDelDia(fecha) +
                            QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
    const QString momento = Momento(fecha, hora);
    const QString clave = QString::number(categoria) + QLatin1Char('|') + bandera + QLatin1Char('|') + momento;
    auto it = m_restringidos.find(clave);
    if (it == m_restringidos.end()) {
        const QString restr = QStringLiteral("((a.") + bandera +
                              QStringLiteral(" = 0) OR ((NOT VigenciaInicio IS NULL) AND "
                                             "(VigenciaInicio > ") +
                              momento +
                              QStringLiteral(")) OR ((NOT VigenciaFin IS NULL) AND (VigenciaFin < ") +
                              momento + QStringLiteral(")))");
        const QString sql =
            categoria > 0
                ? QStringLiteral("SELECT a.ID FROM audio a INNER JOIN audiocategorias ac ON a.ID = "
                                 "ac.ID_Audio WHERE (ac.ID_Categoria = ") +
                      QString::number(categoria) + QStringLiteral(") AND ") + restr +
                      QStringLiteral(" LIMIT 1")
                : QStringLiteral("SELECT a.ID FROM audio a WHERE ") + restr + QStringLiteral(" LIMIT 1");
        it = m_restringidos.insert(clave, Existe(m_sesion, sql));
    }
    const bool restringido = *it;
    const bool agrupa = agrupar && AgruparInterpretes(categoria);
    QString nombre = QStringLiteral("tmp_AudioDeCategoria_") +
                     (categoria > 0 ? QString::number(categoria) : QStringLiteral("Todas"));
    if (restringido)
        nombre += QLatin1Char('_') + bandera.mid(9);
    nombre += agrupa ? QStringLiteral("_Pack") : QStringLiteral("_NoPack");
    if (nombre == m_ultimaTabla)
        return nombre;

    OlvidarTablaAudioDisponible();
    BorrarTablaCandidatos(nombre);
    const QString desde = CrearTablaCandidatos(nombre);
    const QString columnas = ListaColumnasAudio(false);
    const QString destino = QStringLiteral("INSERT INTO ") + nombre + QStringLiteral(" (") + columnas +
                            QStringLiteral(",TipoAudioDisponible,ID_PaqueteOInterpretes,ID_Audio,"
                                           "PuntoPisadaDefault, Cue, FadeTimeMS, "
                                           "PisadaVolAudioPrincipal, Archivos) ");
    if (categoria <= 0) {
        EjecutarSQL(m_sesion, destino + QStringLiteral("SELECT ") + columnas + QStringLiteral(", 0, NULL, ID, ") +
                      ColumnasArchivo() + desde + QStringLiteral(" WHERE (") + bandera +
                      QStringLiteral(" = 1) AND (") + Vigencia(momento) + QStringLiteral(")"));
    } else if (agrupa) {
        // Each performer's least recently used schedulable song, all performers in one statement
        // (in performer order, as one insert per performer would give them).
        const QString cat = QString::number(categoria);
        const QString sinRotacion = ListaColumnasAudio(true);
        QStringList prefijadas;
        for (const QString& c : sinRotacion.split(QLatin1Char(',')))
            prefijadas << QStringLiteral("a.") + c;
        EjecutarSQL(m_sesion, 
            QStringLiteral("INSERT INTO ") + nombre + QStringLiteral(" (") + sinRotacion +
            QStringLiteral(", LastUsed, Edad, TipoAudioDisponible, ID_PaqueteOInterpretes, ID_Audio, "
                           "PuntoPisadaDefault, Cue, FadeTimeMS, PisadaVolAudioPrincipal, Archivos) "
                           "SELECT ") +
            sinRotacion +
            QStringLiteral(", iLastUsed, iEdad, 2, iID, ID, PuntoPisadaDefault, Cue, FadeTimeMS, "
                           "PisadaVolAudioPrincipal, Archivos FROM (SELECT ") +
            prefijadas.join(QLatin1Char(',')) +
            QStringLiteral(", i.LastUsed AS iLastUsed, i.Edad AS iEdad, i.ID AS iID, a.ID, IF(a.Archivos "
                           "= 1, a.PuntoPisadaDefault,-1) AS PuntoPisadaDefault, IF(a.Archivos = 1, "
                           "a.Cue,NULL) AS Cue, IF(a.Archivos = 1, a.FadeTimeMS,NULL) AS FadeTimeMS, "
                           "IF(a.Archivos = 1, a.PisadaVolAudioPrincipal,100) AS "
                           "PisadaVolAudioPrincipal, a.Archivos, ROW_NUMBER() OVER (PARTITION BY i.ID "
                           "ORDER BY a.LastUsed, a.Edad, a.ID) AS n") +
            desde +
            QStringLiteral(" INNER JOIN AudioArtistas ai ON ai.ID_Audio = a.ID INNER JOIN "
                           "AudioCategorias ac ON ac.ID_Audio = a.ID INNER JOIN Artistas i ON i.ID = "
                           "ai.ID_Artista WHERE ac.ID_Categoria = ") +
            cat + QStringLiteral(" AND ai.ID_RolArtista = 1 AND (a.") + bandera +
            QStringLiteral(" = 1) AND ") + Vigencia(momento) +
            QStringLiteral(") x WHERE n = 1 ORDER BY iID"));
    } else {
        auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID FROM Paquetes WHERE ID_Categoria = ") +
                                 QString::number(categoria) + QStringLiteral(" ORDER BY ID"));
        QList<int> paquetes;
        for (; !q->Eof(); q->Next())
            paquetes << q->Value(0).toInt();
        for (int paquete : paquetes)
            AgregarAudioDePaqueteDisponible(nombre, paquete, momento, bandera);
        QStringList prefijadas;
        for (const QString& c : columnas.split(QLatin1Char(',')))
            prefijadas << QStringLiteral("a.") + c;
        const QString cat = QString::number(categoria);
        EjecutarSQL(m_sesion, destino + QStringLiteral("SELECT ") + prefijadas.join(QLatin1Char(',')) +
                      QStringLiteral(", 0, NULL, a.ID, ") + ColumnasArchivo() + desde +
                      QStringLiteral(" INNER JOIN AudioCategorias ac ON ac.ID_Audio = a.ID WHERE "
                                     "ac.ID_Categoria = ") +
                      cat + QStringLiteral(" AND a.") + bandera +
                      QStringLiteral(" = 1 AND NOT a.ID IN (SELECT pa.ID_Audio FROM PaquetesAudio pa "
                                     "INNER JOIN Paquetes p ON p.ID = pa.ID_Paquete WHERE "
                                     "p.ID_Categoria = ") +
                      cat + QStringLiteral(") AND ") + Vigencia(momento));
    }
    m_ultimaTabla = nombre;
    return nombre;
}

// One song standing for its performer or package: the group's least recently used schedulable
// song, carrying the group's rotation state.
void TServiciosProgramacion::AgregarAudioDeGrupoDisponible(const QString& tabla,
                                                           const QString& rotacion, int tipo,
                                                           const QString& grupo,
                                                           const QString& uniones,
                                                           const QString& condicion,
                                                           const QString& momento,
                                                           const QString& bandera)
{
    const QString columnas = ListaColumnasAudio(true);
    QStringList prefijadas;
    for (const QString& c : columnas.split(QLatin1Char(',')))
        prefijadas << QStringLiteral("a.") + c;
    EjecutarSQL(m_sesion, 
        QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (") + columnas +
        QStringLiteral(", LastUsed, Edad, TipoAudioDisponible, ID_PaqueteOInterpretes, ID_Audio, "
                       "PuntoPisadaDefault, Cue, FadeTimeMS, PisadaVolAudioPrincipal, Archivos) SELECT ") +
        prefijadas.join(QLatin1Char(',')) + QStringLiteral(", ") + rotacion + QStringLiteral(".LastUsed, ") +
        rotacion + QStringLiteral(".Edad, ") + QString::number(tipo) + QStringLiteral(", ") + grupo +
        QStringLiteral(", a.ID, IF(a.Archivos = 1, a.PuntoPisadaDefault,-1), IF(a.Archivos = 1, "
                       "a.Cue,NULL), IF(a.Archivos = 1, a.FadeTimeMS,NULL), IF(a.Archivos = 1, "
                       "a.PisadaVolAudioPrincipal,100), a.Archivos FROM (SELECT a.*, "
                       "aa.PuntoPisadaDefault, aa.FadeTimeMS, aa.PisadaVolAudioPrincipal, "
                       "IFNULL(aa.Archivos,0) AS Archivos FROM audio a LEFT JOIN ") +
        kTablaArchivos + QStringLiteral(" aa ON a.ID = aa.ID_Audio) a ") + uniones +
        QStringLiteral(" WHERE ") + condicion + QStringLiteral(" AND (a.") + bandera +
        QStringLiteral(" = 1) AND ") + Vigencia(momento) +
        QStringLiteral(" ORDER BY a.LastUsed Asc, a.Edad Asc, a.ID LIMIT 1"));
}

void TServiciosProgramacion::AgregarAudioDeArtistaDisponible(const QString& tabla, int artista,
                                                             const QString& momento,
                                                             const QString& bandera, int categoria)
{
    AgregarAudioDeGrupoDisponible(
        tabla, QStringLiteral("i"), 2, QStringLiteral("i.ID"),
        QStringLiteral("INNER JOIN AudioArtistas ai ON ai.ID_Audio = a.ID INNER JOIN AudioCategorias "
                       "ac ON ac.ID_Audio = a.ID INNER JOIN Artistas i ON i.ID = ai.ID_Artista"),
        QStringLiteral("ac.ID_Categoria = ") + QString::number(categoria) +
            QStringLiteral(" AND ai.ID_Artista = ") + QString::number(artista) +
            QStringLiteral(" AND ai.ID_RolArtista = 1"),
        momento, bandera);
}

void TServiciosProgramacion::AgregarAudioDePaqueteDisponible(const QString& tabla, int paquete,
                                                             const QString& momento,
                                                             const QString& bandera)
{
    AgregarAudioDeGrupoDisponible(
        tabla, QStringLiteral("p"), 1, QStringLiteral("pa.ID_Paquete"),
        QStringLiteral("INNER JOIN PaquetesAudio pa ON pa.ID_Audio = a.ID INNER JOIN Paquetes p ON "
                       "pa.ID_Paquete = p.ID"),
        QStringLiteral("pa.ID_Paquete = ") + QString::number(paquete), momento, bandera);
}

void TServiciosProgramacion::ActualizarLastUsedDeAudioyAudiosDisponibles(
    qint64 idFila, int categoria, bool agrupar, int hora, const QDate& fecha, qint64 edad,
    const QDateTime& lastUsed)
{
    const QString bandera = QStringLiteral("Programar") + NombreCortoDelDia(fecha) +
                            QStringLiteral("%1").arg(hora, 2, 10, QLatin1Char('0'));
    const QString momento = Momento(fecha, hora);
    const QString tabla = TablaAudioDisponibleCategoria(categoria, hora, agrupar, fecha);
    const qint64 cancion =
        Valor(m_sesion, QStringLiteral("SELECT ID_Audio FROM ") + tabla + QStringLiteral(" WHERE ID = ") +
                       QString::number(idFila),
                   -1)
            .toLongLong();
    if (cancion < 0)
        return;
    const QString lu = FechaHora(lastUsed);
    const QString ed = QString::number(edad);
    EjecutarSQL(m_sesion, QStringLiteral("UPDATE Audio SET LastUsed = ") + lu + QStringLiteral(", Edad = ") + ed +
                  QStringLiteral(" WHERE ID = ") + QString::number(cancion));
    struct TFila {
        qint64 id;
        int tipo;
        int grupo;
    };
    QList<TFila> filas;
    auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID, TipoAudioDisponible, "
                                            "IFNULL(ID_PaqueteOInterpretes,0) FROM ") +
                             tabla + QStringLiteral(" WHERE ID_Audio = ") + QString::number(cancion));
    for (; !q->Eof(); q->Next())
        filas.append({q->Value(0).toLongLong(), q->Value(1).toInt(), q->Value(2).toInt()});
    for (const TFila& f : filas) {
        if (f.tipo == 0) {
            EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET Lastused = ") + lu +
                          QStringLiteral(", Edad = ") + ed + QStringLiteral(" WHERE ID = ") +
                          QString::number(f.id));
            continue;
        }
        if (f.tipo == 1) {
            EjecutarSQL(m_sesion, QStringLiteral("UPDATE Paquetes SET LastUsed = ") + lu +
                          QStringLiteral(", Edad = ") + ed + QStringLiteral(" WHERE ID = ") +
                          QString::number(f.grupo));
            AgregarAudioDePaqueteDisponible(tabla, f.grupo, momento, bandera);
        } else {
            EjecutarSQL(m_sesion, QStringLiteral("UPDATE Artistas SET LastUsed = ") + lu +
                          QStringLiteral(", Edad = ") + ed + QStringLiteral(" WHERE ID = ") +
                          QString::number(f.grupo));
            AgregarAudioDeArtistaDisponible(tabla, f.grupo, momento, bandera, categoria);
        }
        EjecutarSQL(m_sesion, QStringLiteral("DELETE FROM ") + tabla + QStringLiteral(" WHERE ID = ") +
                      QString::number(f.id));
    }
}

bool TServiciosProgramacion::ProcesoBloqueado(const QString& proceso, const QString& extra,
                                              QString* usuario, QString* ip)
{
    if (usuario)
        usuario->clear();
    if (ip)
        ip->clear();
    auto q = AbrirQry(m_sesion, 
        QStringLiteral("SELECT ID_Usuario, IP, Fecha FROM ProcesosBloqueados WHERE (ID_Usuario <> ") +
        Texto(QString::number(m_id.idUsuario)) + QStringLiteral(" OR IP <> ") + Texto(m_id.ip) +
        QStringLiteral(") AND Proceso IN (") + Texto(proceso) + QStringLiteral(") AND Extra = ") +
        Texto(extra));
    if (q->Eof())
        return false;
    const QString idUsuario = q->Value(0).toString();
    if (ip)
        *ip = q->Value(1).toString();
    if (usuario)
        *usuario = Valor(m_sesion, QStringLiteral("SELECT Nombre FROM UsuariosZel WHERE ID = ") +
                                  Texto(idUsuario),
                              QString())
                       .toString();
    return true;
}

namespace {
QString MiBloqueo(const TIdentidadProgramacion& id, const QString& proceso, const QString& extra)
{
    return QStringLiteral(" FROM ProcesosBloqueados WHERE ID_Usuario = ") +
           Texto(QString::number(id.idUsuario)) + QStringLiteral(" AND IP = ") + Texto(id.ip) +
           QStringLiteral(" AND Proceso = ") + Texto(proceso) + QStringLiteral(" AND Extra = ") +
           Texto(extra);
}
} // namespace

void TServiciosProgramacion::BloquearProceso(const QString& proceso, const QString& extra)
{
    auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID, IFNULL(Cantidad,1)") +
                             MiBloqueo(m_id, proceso, extra));
    if (q->Eof()) {
        EjecutarSQL(m_sesion, QStringLiteral("INSERT INTO ProcesosBloqueados (Fecha, ID_Usuario, IP, MAC, "
                                     "Proceso, Extra, Cantidad) VALUES(NOW(), ") +
                      Texto(QString::number(m_id.idUsuario)) + QStringLiteral(", ") + Texto(m_id.ip) +
                      QStringLiteral(", ") + Texto(m_id.mac) + QStringLiteral(", ") + Texto(proceso) +
                      QStringLiteral(", ") + Texto(extra) + QStringLiteral(", 1)"));
        return;
    }
    EjecutarSQL(m_sesion, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = ") +
                  QString::number(q->Value(1).toInt() + 1) + QStringLiteral(" WHERE ID = ") +
                  q->Value(0).toString());
}

void TServiciosProgramacion::DesbloquearProceso(const QString& proceso, const QString& extra)
{
    auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID, IFNULL(Cantidad,1)") +
                             MiBloqueo(m_id, proceso, extra));
    if (q->Eof())
        return;
    const int cantidad = q->Value(1).toInt();
    if (cantidad <= 1)
        EjecutarSQL(m_sesion, QStringLiteral("DELETE FROM ProcesosBloqueados WHERE ID = ") + q->Value(0).toString());
    else
        EjecutarSQL(m_sesion, QStringLiteral("UPDATE ProcesosBloqueados SET Cantidad = ") +
                      QString::number(cantidad - 1) + QStringLiteral(" WHERE ID = ") +
                      q->Value(0).toString());
}

bool TServiciosProgramacion::DesprogramarFecha(
    const QDate& fecha, const std::function<bool(const QString&)>& preguntar,
    const std::function<void(const QString&, const QString&, int)>& actividad, QString* error)
{
    const QString f = Fecha(fecha);
    QString comparacion = QStringLiteral("=");
    const QVariant max =
        Valor(m_sesion, QStringLiteral("SELECT MAX(Fecha) as MaxFecha FROM Programaciones WHERE Fecha > ") + f);
    QString texto = QStringLiteral("Desprogramar fecha: ") + fecha.toString(QStringLiteral("yyyy-MM-dd"));
    if (max.isValid() && max.toDate().isValid() &&
        preguntar(QStringLiteral("Hay diás programados después de la fecha que se desprogramará. "
                                 "¿Desea desprogamarlos también?"))) {
        comparacion = QStringLiteral(">=");
        texto = QStringLiteral("Desprogramar fechas: ") + fecha.toString(QStringLiteral("yyyy-MM-dd")) +
                QStringLiteral(" a ") + max.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    }
    // Another user's or computer's lock on any of the dates refuses the whole operation.
    QList<QDate> fechas{fecha};
    if (comparacion != QLatin1String("=")) {
        auto q = AbrirQry(m_sesion, QStringLiteral("SELECT DISTINCT Fecha FROM Programaciones WHERE Fecha > ") +
                                 f + QStringLiteral(" ORDER BY Fecha"));
        for (; !q->Eof(); q->Next())
            fechas << q->Value(0).toDate();
    }
    for (const QDate& d : fechas) {
        QString usuario, ip;
        if (ProcesoBloqueado(QStringLiteral("PROGRAMACION"), d.toString(QStringLiteral("yyyy-MM-dd")),
                             &usuario, &ip)) {
            if (error)
                *error = QStringLiteral("No es posible desprogramar la fecha ") +
                         d.toString(QStringLiteral("dd/MM/yyyy")) +
                         QStringLiteral(" porque está siendo programada por el usuario ") + usuario +
                         QStringLiteral(" desde ") + ip;
            return false;
        }
    }
    auto q = AbrirQry(m_sesion, QStringLiteral("SELECT ID_Cancion, LastusedAnterior, EdadAnterior FROM "
                                            "Programaciones WHERE Fecha ") +
                             comparacion + QLatin1Char(' ') + f +
                             QStringLiteral(" AND Tabla = \"audio\" AND NOT ID_Cancion IS NULL AND (NOT "
                                            "LastusedAnterior IS NULL OR (ID_EventoFormula > 0 AND "
                                            "OrdenProgramacion >= 0)) ORDER BY Fecha desc, "
                                            "OrdenProgramacion Desc"));
    QStringList sentencias;
    for (; !q->Eof(); q->Next()) {
        if (q->Value(0).isNull())
            continue;
        // A song that had never been used before the row goes back to never used.
        const QDateTime anterior = q->Value(1).toDateTime();
        sentencias << QStringLiteral("UPDATE Audio SET Lastused = ") +
                          (anterior.isValid() ? FechaHora(anterior) : QStringLiteral("NULL")) +
                          QStringLiteral(", Edad = ") +
                          QString::number(q->Value(2).toLongLong()) + QStringLiteral(" WHERE ID = ") +
                          q->Value(0).toString();
    }
    for (const QString& s : sentencias)
        EjecutarSQL(m_sesion, s);
    if (actividad)
        actividad(texto, QStringLiteral("Programaciones"), -1);
    EjecutarSQL(m_sesion, QStringLiteral("DELETE FROM programaciones WHERE Fecha ") + comparacion +
                  QLatin1Char(' ') + f);
    return true;
}

void TServiciosProgramacion::BarajarCategoria(int categoria, const std::function<int(int)>& aleatorio)
{
    const QString id = QString::number(categoria);
    const bool porArtista =
        Valor(m_sesion, QStringLiteral("SELECT AgruparInterpretes FROM Categorias WHERE ID = ") + id, 0).toInt() == 1;
    auto barajar = [&](const QString& consulta, const QString& tabla) {
        QList<qint64> ids;
        auto q = AbrirQry(m_sesion, consulta);
        for (; !q->Eof(); q->Next())
            ids << q->Value(0).toLongLong();
        QList<int> numeros;
        for (int i = 0; i < ids.size(); ++i)
            numeros << i;
        QString casos;
        QStringList lista;
        for (qint64 fila : ids) {
            const int k = aleatorio(int(numeros.size()));
            casos += QStringLiteral(" WHEN ") + QString::number(fila) + QStringLiteral(" THEN ") +
                     QString::number(numeros.takeAt(k));
            lista << QString::number(fila);
            if (lista.size() == 500) {
                EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + tabla +
                              QStringLiteral(" SET Lastused = NULL, Edad = CASE ID") + casos +
                              QStringLiteral(" END WHERE ID IN (") + lista.join(QLatin1Char(',')) +
                              QLatin1Char(')'));
                casos.clear();
                lista.clear();
            }
        }
        if (!lista.isEmpty())
            EjecutarSQL(m_sesion, QStringLiteral("UPDATE ") + tabla +
                          QStringLiteral(" SET Lastused = NULL, Edad = CASE ID") + casos +
                          QStringLiteral(" END WHERE ID IN (") + lista.join(QLatin1Char(',')) +
                          QLatin1Char(')'));
    };
    barajar(QStringLiteral("SELECT id_Audio as ID FROM AudioCategorias WHERE id_categoria = ") + id +
                QStringLiteral(" ORDER BY ID"),
            QStringLiteral("Audio"));
    barajar(QStringLiteral("SELECT ID FROM Paquetes WHERE id_categoria = ") + id +
                QStringLiteral(" ORDER BY ID"),
            QStringLiteral("Paquetes"));
    if (porArtista)
        barajar(QStringLiteral("SELECT distinct ai.ID_Artista AS ID FROM audiocategorias ac LEFT JOIN "
                               "AudioArtistas ai ON ac.ID_Audio = ai.ID_Audio WHERE ac.ID_Categoria = ") +
                    id + QStringLiteral(" AND NOT ai.ID_Artista IS NULL ORDER BY ai.ID_Artista"),
                QStringLiteral("Artistas"));
}
