/*
 * Shared helpers for the program. They cover the daily guide's placeholder sets, hour-clock pies
 * built from segment durations, text and number mapping for fixed enumerations, rule descriptions
 * built from database lookups, upkeep of category average durations, category shuffling, a cached
 * copy of the playout-link settings, and a reader for legacy INI files. Each database helper takes
 * an optional session and falls back to dmZEL's dbZEL through SesionODm, which throws when neither
 * is there. TPromedioCategoriasAlFinal sets a session variable in its constructor and restores
 * normal averaging in Terminar or its destructor. BarajarCategoria writes the shuffle and then
 * invalidates the candidate cache on every exit path.
 */
#include "ZELUtils.h"

#include "tsmCodec1252.h"
#include "tsmContextoTrabajo.h"

#include "CandidatasZEL.h"
#include "ZELdm.h"
#include "ZELdmInterno.h"
#include "tsmExcepciones.h"

#include <QDateTime>

#include <optional>
#include <random>

using namespace zdm;

// ---- Placeholders of the daily guide file

const QStringList& ComandosDeGuia()
{
    // Order matters: entry i is bit i of the TConjuntoGuia masks and of ComandosDeGuiaEnConjunto,
    // so inserting an entry anywhere but the end shifts every mask; with 15 entries, bit 15
    // selects nothing.
    static const QStringList comandos{
        "%EVENTO%",
        "%HORA%",
        "%FECHA%",
        "%FECHA_SIGUIENTE%",
        "%SIGLAS%",
        "%GUID%",
        "%COMA_GUID%",
        "%DURACION_ACUMULADA%",
        "%REINICIAR_DURACION_ACUMULADA%",
        "%DURACION_ACUMULADA_POR_HORA%",
        "%TITULO%",
        "%INTERPRETE%",
        "%DURACION_SEGUNDOS%",
        "%DURACION_CON_FORMATO%",
        "%XML_EVENTO_KESTRO%",
    };
    return comandos;
}

QStringList ComandosDeGuiaEnConjunto(quint16 conjunto)
{
    QStringList r;
    // Bit i of conjunto picks entry i, and bits at or above the list size are ignored. Example:
    // 0x0014 has bits 2 and 4 set, giving "%FECHA%" then "%SIGLAS%".
    for (int i = 0; i < ComandosDeGuia().size(); ++i)
        if (conjunto & (1u << i))
            r << ComandosDeGuia()[i];
    return r;
}

// ---- Hour clocks

int DuracionDeReloj(const TReloj& reloj)
{
    int total = 0;
    // An empty clock sums to 0.
    for (const TSegmentoReloj& s : reloj)
        total += s.Segundos;
    return total;
}

TPastel PastelDeReloj(const TReloj& reloj)
{
    TPastel pastel;
    for (const TSegmentoReloj& s : reloj)
        pastel.append({s.Caption, s.Color, s.Segundos});
    const int total = DuracionDeReloj(reloj);
    // Only a short hour gets the grey rest; at 3600 seconds or more nothing is added, so an
    // overfull pie sums past 3600. Example: segments of 3000 seconds give a rest of 600.
    if (total < 3600)
        pastel.append({QStringLiteral("No programado"), clGrisReloj, 3600 - total});
    return pastel;
}

TPastel AnilloDeCuartos(int total)
{
    constexpr int cuarto = 900;
    TPastel anillo;
    // Quarter i spans (i-1)*900 to i*900. Full quarters are green 900, the quarter holding total
    // gets the partial amount, and later quarters are left out. Example: total 2000 gives 900,
    // 900, 200, then grey 1600; total 4000 gives four 900s and red 400.
    for (int i = 1; i <= 4; ++i) {
        if (total >= i * cuarto)
            anillo.append({QString(), clVerdeReloj, cuarto});
        else if (total > (i - 1) * cuarto)
            anillo.append({QString(), clVerdeReloj, total - (i - 1) * cuarto});
    }
    // Exactly 3600 adds neither segment. A total of 0 yields no quarters and a single grey 3600.
    if (total > 3600)
        anillo.append({QString(), clRojoReloj, total - 3600});
    else if (total < 3600)
        anillo.append({QString(), clGrisReloj, 3600 - total});
    return anillo;
}

QStringList EtiquetasDeReloj(const TPastel& pastel)
{
    QStringList etiquetas;
    int acumulado = 0;
    for (const TSegmentoPastel& s : pastel) {
        acumulado += s.Valor;
        // Adding 59 before integer division rounds up to the whole minute: a segment ending at 60
        // s is labelled "1", one ending at 61 s is labelled "2".
        etiquetas << QString::number((acumulado + 59) / 60);
    }
    return etiquetas;
}

// ---- Playout commands

const QVector<TComandoKestro>& ComandosKestro()
{
    // Built once on first call and returned by reference, so every caller shares this vector.
    static const QVector<TComandoKestro> comandos{
        {QStringLiteral("@STOP"), QString()},
        {QStringLiteral("@HORA"), QStringLiteral("(1,2)")},
        {QStringLiteral("@PAUSA"), QStringLiteral("INT")},
        {QStringLiteral("@AUTOPLAY"), QStringLiteral("HORA(HH:mm)")},
        {QStringLiteral("@COMERCIALES"), QString()},
        {QStringLiteral("@TEMPERATURA"), QString()},
        {QStringLiteral("@SINCRONIZARHORA"), QStringLiteral("(Activar, Desactivar)")},
        {QStringLiteral("@CORTESPORTIEMPO"), QStringLiteral("(Activar, Desactivar)")},
        {QStringLiteral("@REPRODUCIRURL"), QStringLiteral("STR")},
    };
    return comandos;
}

// ---- Enumeration texts

namespace {
const QStringList& Generos()
{
    // The list index is the stored number: 0 is "Ninguno", 3 is "Ambos".
    static const QStringList t{QStringLiteral("Ninguno"), QStringLiteral("Masculino"),
                               QStringLiteral("Femenino"), QStringLiteral("Ambos")};
    return t;
}
const QStringList& TiposDeRegla()
{
    // Index 0 is empty so that rule types 1 to 5 land on these texts, the same range
    // DescripcionDeRegla accepts.
    static const QStringList t{
        QString(),
        QStringLiteral("Tiempo mínimo de separación entre canciones con el mismo título"),
        QStringLiteral("Tiempo mínimo de separación entre canciones con el mismo artista"),
        QStringLiteral("No programar audio \"X\" después de audio \"Y\""),
        QStringLiteral("No programar un audio \"X\""),
        QStringLiteral("No programar los mismos audios que ayer a la misma hora")};
    return t;
}
const QStringList& ModosAutoBarajar()
{
    static const QStringList t{QStringLiteral("Desactivado"), QStringLiteral("Cada día"),
                               QStringLiteral("Cada vuelta"), QStringLiteral("Inteligente")};
    return t;
}

// Capitals of ASCII letters only, as the program has always compared these texts.
QString MayusculasAscii(const QString& texto)
{
    // Only a to z are shifted by 32; accented letters keep their case, so "canción" becomes
    // "CANCIóN" and does not equal "CANCIÓN".
    QString r = texto;
    for (QChar& c : r)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return r;
}

QString TextoDe(const QStringList& textos, int n)
{
    // Any index outside the list yields an empty string.
    return n >= 0 && n < textos.size() ? textos.at(n) : QString();
}

// Comparison uses MayusculasAscii on both sides, so case differs only for ASCII letters.
int NumeroDe(const QStringList& textos, const QString& texto)
{
    const QString buscado = MayusculasAscii(texto);
    for (int i = 0; i < textos.size(); ++i)
        if (MayusculasAscii(textos.at(i)) == buscado)
            return i;
    // No match returns 0, the same as a match on the first entry, so callers cannot tell an
    // unknown text from the first one.
    return 0;
}
} // namespace

QString TextoDeGenero(int genero)
{
    return TextoDe(Generos(), genero);
}
int GeneroDeTexto(const QString& texto)
{
    return NumeroDe(Generos(), texto);
}

QString ListaDeGeneros()
{
    QStringList l;
    // Each name is wrapped in single quotes and joined by commas:
    // 'Ninguno','Masculino','Femenino','Ambos'.
    for (const QString& g : Generos())
        l << QLatin1Char('\'') + g + QLatin1Char('\'');
    return l.join(QLatin1Char(','));
}

QString TextoDeTipoDeRegla(int tipo)
{
    return TextoDe(TiposDeRegla(), tipo);
}
int TipoDeReglaDeTexto(const QString& texto)
{
    return NumeroDe(TiposDeRegla(), texto);
}
QString TextoDeAutoBarajar(int modo)
{
    return TextoDe(ModosAutoBarajar(), modo);
}
int AutoBarajarDeTexto(const QString& texto)
{
    return NumeroDe(ModosAutoBarajar(), texto);
}

// ---- Settings and lookups

QString ClaveRegistroConfiguracion()
{
    return ClaveRegistroConfiguracion(SubLlaveRegistro);
}

QString ClaveRegistroConfiguracion(const QString& estacion)
{
    return ObtenerLlaveRegistro(false, estacion) + QStringLiteral("\\CONFIGURACION");
}

namespace {
// An explicit session wins; otherwise dmZEL's dbZEL is used, and EAssertionFailed is thrown when
// the module does not exist.
TZConnection* SesionODm(TZConnection* coneccion)
{
    if (coneccion)
        return coneccion;
    if (!dmZEL)
        throw EAssertionFailed(QStringLiteral("No hay módulo de datos"));
    return dmZEL->dbZEL();
}
} // namespace

int IDDeArtista(const QString& nombre, TZConnection* coneccion)
{
    TZConnection* s = SesionODm(coneccion);
    // The name is looked up first and a row is inserted only when none matches; if several rows
    // match, the first row's ID is returned. On insert, EjecutarSQL's result cast to int is
    // returned as the ID.
    auto q =
        AbrirQry(s, QStringLiteral("SELECT ID FROM Artistas WHERE Nombre = ") + TextoSQL(nombre));
    if (!q->Eof())
        return q->Value(0).toInt();
    return static_cast<int>(
        EjecutarSQL(s, QStringLiteral("INSERT INTO Artistas (Nombre) VALUES (") + TextoSQL(nombre) +
                           QLatin1Char(')')));
}

namespace {
QString TextoDeValorDeCampo(TZConnection* s, const QString& campo, const QString& valor)
{
    const QString c = campo.toUpper();
    QString sql;
    // The lookup depends on the upper-cased field name. Any name of four or more characters
    // starting with "ROL" is read as an artist ID. "ID" becomes "performers - title" of a song,
    // and "ID_CODIGOSONORO" a sound code name. Any other field, "ROL" itself included, returns the
    // raw value.
    if (c.size() >= 4 && c.startsWith(QLatin1String("ROL")))
        sql = QStringLiteral("SELECT Nombre FROM Artistas WHERE ID = ");
    else if (c == QLatin1String("ID"))
        sql = QStringLiteral("SELECT CONCAT(F_INTERPRETES_DE_AUDIO(ID),\" - \",Titulo) as "
                             "Cancion FROM Audio WHERE ID = ");
    else if (c == QLatin1String("ID_CODIGOSONORO"))
        sql = QStringLiteral("SELECT Nombre FROM codigossonoros WHERE ID = ");
    else
        return valor;
    return ObtenerValorSQL(s, sql + TextoSQL(valor), {}, QString()).toString();
}
} // namespace

QString DescripcionDeRegla(TZConnection* coneccion, int tipo, const QString& campo1,
                           const QString& valor1, const QString& campo2, const QString& valor2,
                           const QString& campo3, int tiempo, const QString& textoActual)
{
    Q_UNUSED(campo3);
    // The session is resolved before the type check, so without a session or module even an
    // out-of-range type throws.
    TZConnection* s = SesionODm(coneccion);
    // Types outside 1 to 5 return the caller's current text unchanged.
    if (tipo < 1 || tipo > 5)
        return textoActual;
    // Types 1 and 2 need only the time, so no lookups run for them.
    if (tipo == 1)
        return QStringLiteral("Separación de título: ") + TiempoSQLDeSegundos(tiempo);
    if (tipo == 2)
        return QStringLiteral("Separación de artista: ") + TiempoSQLDeSegundos(tiempo);

    const QString texto1 = TextoDeValorDeCampo(s, campo1, valor1);
    const QString texto2 = TextoDeValorDeCampo(s, campo2, valor2);
    QString caption1 = campo1;
    QString caption2 = campo2;
    TNombresDeCampos campos;
    // Field captions come from the data module even when a session was passed in, so the module
    // must exist here.
    if (!dmZEL)
        throw EAssertionFailed(QStringLiteral("No hay módulo de datos"));
    dmZEL->NombresDeCamposParaReglas(campos, s);
    // Field names are matched without regard to case. A field with no entry keeps its own name as
    // caption, and when several entries match, the last one wins.
    for (const TNombreDeCampo& c : campos) {
        if (c.Campo.toUpper() == campo1.toUpper())
            caption1 = c.Caption;
        if (c.Campo.toUpper() == campo2.toUpper())
            caption2 = c.Caption;
    }
    caption1 = caption1.toLower();
    caption2 = caption2.toLower();
    QString plural;
    // Only types of rule 5 use the plural. It adds "s" after a plain lower-case vowel and "es"
    // otherwise: "artista" becomes "artistas", "autor" becomes "autores".
    if (!caption1.isEmpty())
        plural =
            caption1 + (QStringLiteral("aeiou").contains(caption1.back()) ? QStringLiteral("s")
                                                                          : QStringLiteral("es"));
    const QString comilla = QStringLiteral("\"");
    switch (tipo) {
    case 3:
        return QStringLiteral("No programar ") + caption1 + QStringLiteral(" \"") + texto1 +
               comilla + QStringLiteral(" después de ") + caption2 + QStringLiteral(" \"") +
               texto2 + comilla;
    case 4:
        return QStringLiteral("No programar ") + caption1 + QStringLiteral(" \"") + texto1 +
               comilla;
    default: {
        // Type 5 reads valor1 as hours either side of the same time, a window of 2h+1 hours. "2"
        // reads "+/- 2 horas (5 horas)", and non-numeric text counts as 0, giving "(1 horas)".
        const int horas = valor1.trimmed().toInt();
        return QStringLiteral("No programar los mismos ") + plural +
               QStringLiteral(" que ayer a la misma hora +/- ") + QString::number(horas) +
               QStringLiteral(" horas (") + QString::number(2 * horas + 1) +
               QStringLiteral(" horas)");
    }
    }
}

// ---- Categories

TPromedioCategoriasAlFinal::TPromedioCategoriasAlFinal(TZConnection* coneccion)
    : m_coneccion(SesionODm(coneccion))
{
    // The variable is set on this one session only, so statements on other connections still
    // recompute averages per row.
    EjecutarSQL(m_coneccion,
                QStringLiteral("SET ") + kVariableSinPromedioCategoria + QStringLiteral(" = 1"));
}

TPromedioCategoriasAlFinal::~TPromedioCategoriasAlFinal()
{
    // Nothing to do after an explicit Terminar. Otherwise it runs here, and std::exception is
    // swallowed so the destructor never throws.
    if (m_terminado)
        return;
    try {
        Terminar();
    } catch (const std::exception&) {
        // A lost session drops the variable with it; the averages wait for the next change.
    }
}

void TPromedioCategoriasAlFinal::Terminar()
{
    // The flag is set before any statement runs, so a Terminar that fails is not retried by the
    // destructor.
    m_terminado = true;
    EjecutarSQL(m_coneccion,
                QStringLiteral("SET ") + kVariableSinPromedioCategoria + QStringLiteral(" = NULL"));
    // After the variable is cleared, the procedure runs once per gathered category, in the order
    // Agregar received them.
    for (int c : std::as_const(m_categorias))
        EjecutarSQL(m_coneccion,
                    QStringLiteral("CALL P_ACTUALIZAR_DURACION_PROMEDIO_CATEGORIA(%1)").arg(c));
}

void TPromedioCategoriasAlFinal::Agregar(int idCategoria)
{
    // Negative IDs are ignored and repeats collapse, so each category is recomputed once.
    if (idCategoria >= 0 && !m_categorias.contains(idCategoria))
        m_categorias << idCategoria;
}

void ActualizarDuracionPromedioCategoria(TZConnection* coneccion, int idCategoria)
{
    TZConnection* s = SesionODm(coneccion);
    // The average duration comes back as a time value and Segundos turns it into seconds; a
    // category with no songs averages 0 through IFNULL.
    const int segundos = Segundos(ObtenerValorSQL(
        s,
        QStringLiteral("SELECT SEC_TO_TIME(IFNULL(AVG(a.duracion),0)) AS DuracionPromedio\n"
                       "FROM audio a INNER JOIN audiocategorias ac ON ac.ID_Audio = a.ID\n"
                       "WHERE ac.ID_Categoria = %1")
            .arg(idCategoria),
        QStringLiteral("DuracionPromedio"), 0));
    // The same average is written to the category and to every formula event of that category.
    EjecutarSQL(s, QStringLiteral("UPDATE Categorias SET DuracionPromedio = %1 WHERE ID = %2")
                       .arg(TiempoSQL(segundos))
                       .arg(idCategoria));
    EjecutarSQL(s,
                QStringLiteral("UPDATE Eventos_Formula SET Duracion = %1 WHERE ID_Categoria = %2")
                    .arg(TiempoSQL(segundos))
                    .arg(idCategoria));
}

namespace {
void BarajarTabla(TZConnection* s, TBarajaDeTabla& t, const QString& nombreCategoria,
                  const TContextoTrabajo& contexto)
{
    // numeros starts as 0..n-1 and each draw removes one, so edades is a permutation. Example n=3:
    // draws 1, 0, 0 take 1 from {0,1,2}, 0 from {0,2}, then 2, giving [1,0,2].
    const int n = int(t.ids.size());
    QVector<int> numeros(n);
    for (int i = 0; i < n; ++i)
        numeros[i] = i;
    // One progress level per table, sized to the number of rows.
    const TNivelTrabajo nivel(contexto, n,
                              QStringLiteral("Barajando categoría ") + nombreCategoria +
                                  QStringLiteral(" ..."),
                              {}, false);
    // The new order is written in batches: one statement per 500 rows.
    QString casos;
    QStringList lote;
    // Each flush sends a single statement whose CASE maps every batched ID to its new order,
    // limited to those IDs, then empties both buffers for the next batch.
    const auto escribir = [&] {
        if (lote.isEmpty())
            return;
        // A scheduling run notes the change in the same statement, to put it back if it saves
        // no day.
        EjecutarSQL(s, TDiarioRotacion::SentenciaDeRotacion(
                           s, t.tabla, QStringLiteral("NULL"),
                           QStringLiteral("CASE t.ID%1 END").arg(casos),
                           QStringLiteral("t.ID IN (%1)").arg(lote.join(QLatin1Char(',')))));
        casos.clear();
        lote.clear();
    };
    t.edades.clear();
    t.edades.reserve(n);
    for (int i = 0; i < n; ++i) {
        // Aleatorio must return a value in 0..size-1. Batches already written stay written if the
        // check throws.
        const int k = contexto.Aleatorio(numeros.size());
        if (k < 0 || k >= numeros.size())
            throw EAssertionFailed(QStringLiteral("Índice aleatorio fuera de rango"));
        const int edad = numeros.takeAt(k);
        t.edades.append(edad);
        casos += QStringLiteral(" WHEN %1 THEN %2").arg(t.ids.at(i)).arg(edad);
        lote << QString::number(t.ids.at(i));
        // Flushes at 500 rows and at the last row, so 1200 IDs make statements of 500, 500 and
        // 200. With no rows the loop never runs and nothing is written.
        if (lote.size() == 500 || i == n - 1)
            escribir();
        nivel.Avanzar();
    }
}
} // namespace

QList<TBarajaDeTabla> EscribirBarajaDeCategoria(TZConnection* coneccion, int idCategoria,
                                                const QString& nombreCategoria,
                                                const TContextoTrabajo& contexto)
{
    TZConnection* s = SesionODm(coneccion);
    // Only the value 1 adds the artist table to the shuffle.
    const bool porArtista =
        ObtenerEnteroSQL(s,
                         QStringLiteral("SELECT AgruparInterpretes FROM Categorias WHERE ID = %1")
                             .arg(idCategoria),
                         QStringLiteral("AgruparInterpretes"), 0) == 1;
    QList<TBarajaDeTabla> r;
    auto barajar = [&](const QString& tabla, const QString& sql) {
        TBarajaDeTabla t{tabla, {}, {}};
        {
            auto q = AbrirQry(s, sql.arg(idCategoria));
            for (; !q->Eof(); q->Next())
                t.ids.append(q->Value(0).toLongLong());
        }
        BarajarTabla(s, t, nombreCategoria, contexto);
        r << t;
    };
    // Tables are shuffled in the order Audio, Paquetes, then Artistas, and the result keeps that
    // order. IDs are read in ascending order, so the i-th draw belongs to the i-th smallest ID.
    barajar(QStringLiteral("Audio"),
            QStringLiteral("SELECT id_Audio as ID FROM AudioCategorias WHERE id_categoria = %1 "
                           "ORDER BY ID"));
    barajar(QStringLiteral("Paquetes"),
            QStringLiteral("SELECT ID FROM Paquetes WHERE id_categoria = %1 ORDER BY ID"));
    if (porArtista)
        barajar(QStringLiteral("Artistas"),
                QStringLiteral("SELECT distinct ai.ID_Artista AS ID FROM audiocategorias ac "
                               "LEFT JOIN AudioArtistas ai ON ac.ID_Audio = ai.ID_Audio "
                               "WHERE ac.ID_Categoria = %1 AND NOT ai.ID_Artista IS NULL ORDER BY "
                               "ai.ID_Artista"));
    return r;
}

void BarajarCategoria(TZConnection* coneccion, int idCategoria, const QString& nombreCategoria,
                      const TContextoTrabajo& contexto)
{
    TGuardaCursorEspera cursor;
    // Whatever happens below, rotation may have changed: candidate tables are stale.
    struct TInvalidar
    {
        // Runs both on a normal return and while an exception leaves the function; it does nothing
        // when dmZEL is absent.
        ~TInvalidar()
        {
            if (dmZEL)
                dmZEL->Candidatas().Invalidar();
        }
    } invalidar;
    EscribirBarajaDeCategoria(coneccion, idCategoria, nombreCategoria, contexto);
}

void BarajarCategoria(TZConnection* coneccion, int idCategoria, const QString& nombreCategoria)
{
    // The default context is a temporary that lives until the call returns.
    BarajarCategoria(coneccion, idCategoria, nombreCategoria, TContextoTrabajo());
}

// ---- Playout-link settings

TConfiguracionKestro& ConfiguracionKestro()
{
    // One instance for the whole program; CargarConfiguracionKestro replaces it whole.
    static TConfiguracionKestro configuracion;
    return configuracion;
}

void CargarConfiguracionKestro(TZConnection* coneccion)
{
    // Starts from the defaults and is stored only at the end, so a failure while reading keeps the
    // previous settings. An empty table stores the defaults.
    TConfiguracionKestro c;
    auto q =
        AbrirQry(SesionODm(coneccion), QStringLiteral("SELECT * FROM ConfigZELKestro LIMIT 1"));
    if (!q->Eof()) {
        // A NULL column leaves the field's default; for example, a NULL VERSIONKESTRO keeps 12.
        const auto texto = [&q](const char* campo, QString& destino) {
            const QVariant v = q->FieldByName(QString::fromLatin1(campo)).AsVariant();
            if (!v.isNull())
                destino = v.toString();
        };
        const auto entero = [&q](const char* campo, int& destino) {
            const QVariant v = q->FieldByName(QString::fromLatin1(campo)).AsVariant();
            if (!v.isNull())
                destino = v.toInt();
        };
        texto("ENVIARCOMPUTADORA", c.EnviarComputadora);
        texto("ENVIARDB", c.EnviarDB);
        texto("ENVIARCARPETA", c.EnviarCarpeta);
        texto("ENVIARRESPALDO", c.EnviarRespaldo);
        texto("RESPALDODB", c.RespaldoDB);
        texto("RESPALDOCARPETA", c.RespaldoCarpeta);
        texto("ENVIARCARPETA7ZIP", c.EnviarCarpeta7Zip);
        entero("VERSIONKESTRO", c.VersionKestro);
        entero("ENVIARPUERTO", c.EnviarPuerto);
        texto("ULTIMACLAVE", c.UltimaClave);
    }
    ConfiguracionKestro() = c;
}

// ---- Legacy INI files

namespace {
// The entry named `nombre`: written so when there is one, else the first in another case.
template <class T, class F>
const T* BuscarSinDistinguirMayusculas(const QList<T>& lista, const QString& nombre, F nombreDe)
{
    // An exact-case match returns at once; otherwise the first case-insensitive match is kept.
    // Example: with "general" then "General", looking up "General" finds the second, "GENERAL" the
    // first.
    const T* otro = nullptr;
    for (const T& e : lista) {
        if (nombreDe(e) == nombre)
            return &e;
        if (!otro && nombreDe(e).compare(nombre, Qt::CaseInsensitive) == 0)
            otro = &e;
    }
    return otro;
}
} // namespace

QStringList TIniLegado::Secciones() const
{
    QStringList r;
    for (const TSeccion& s : secciones)
        r << s.nombre;
    return r;
}

const TIniLegado::TSeccion* TIniLegado::Seccion(const QString& nombre) const
{
    return BuscarSinDistinguirMayusculas(secciones, nombre,
                                         [](const TSeccion& s) { return s.nombre; });
}

QString TIniLegado::Valor(const QString& seccion, const QString& clave,
                          const QString& omision) const
{
    const TSeccion* s = Seccion(seccion);
    if (!s)
        return omision;
    const auto* v = BuscarSinDistinguirMayusculas(
        s->valores, clave, [](const std::pair<QString, QString>& p) { return p.first; });
    return v ? v->second : omision;
}

TIniLegado LeerIniLegado(const QString& ruta)
{
    TIniLegado ini;
    TIniLegado::TSeccion* seccion = nullptr;
    const QString texto = LeerArchivoWindows1252(ruta);
    // Splitting on '\n' alone is enough because trimmed() then removes the '\r' of CRLF lines.
    for (QString linea : texto.split(QLatin1Char('\n'))) {
        linea = linea.trimmed();
        // Only ';' starts a comment line.
        if (linea.isEmpty() || linea.startsWith(QLatin1Char(';')))
            continue;
        if (linea.startsWith(QLatin1Char('[')) && linea.endsWith(QLatin1Char(']'))) {
            // A repeated header starts another entry, and lookups by name return the first
            // matching one.
            ini.secciones.append({linea.mid(1, linea.size() - 2).trimmed(), {}});
            // The pointer stays valid because secciones grows only at a header, where it is taken
            // again; appending values does not move sections.
            seccion = &ini.secciones.last();
            continue;
        }
        // Lines before the first section belong to none. A value is read as Windows reads it:
        // without the blanks around it, nor the quotes that enclose it whole.
        const int igual = linea.indexOf(QLatin1Char('='));
        // Lines without '=' or with an empty key (the '=' first) are skipped.
        if (!seccion || igual <= 0)
            continue;
        QString valor = linea.mid(igual + 1).trimmed();
        // Quotes go only when the same character opens and closes the value: "a b" becomes a b,
        // while a value opening with ' and closing with " is kept.
        if (valor.size() >= 2 && (valor.front() == u'"' || valor.front() == u'\'') &&
            valor.back() == valor.front())
            valor = valor.mid(1, valor.size() - 2);
        // A repeated key is appended again; Valor returns the first entry that matches.
        seccion->valores.append({linea.left(igual).trimmed(), valor});
    }
    return ini;
}

QString LeerTexto(const TIniLegado& ini, const char* seccion, const char* clave,
                  const QString& omision)
{
    return ini.Valor(QString::fromLatin1(seccion), QString::fromLatin1(clave), omision);
}

int LeerEnteroIni(const TIniLegado& ini, const char* seccion, const char* clave, int omision)
{
    bool ok = false;
    // A missing key or text that is not a whole integer gives omision: "12" gives 12, "12abc"
    // gives omision.
    const int n = LeerTexto(ini, seccion, clave, QString()).trimmed().toInt(&ok);
    return ok ? n : omision;
}
