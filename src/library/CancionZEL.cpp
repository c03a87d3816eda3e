/*
 * Edits one song: its main row through a TEdicionItem, and four detail lists (artists, categories,
 * sound codes, files) held in memory and written back only where they changed. Nueva or Cargar
 * comes first: Cargar fills the schedule grid, the validity hours and the lists, and keeps in
 * m_cargados a snapshot of every loaded row in write form. The edit's BeforeSave hook
 * (AntesDeGuardar) fills the song row's derived columns. The AfterSave hook (DespuesDeGuardar)
 * writes each list through TEscrituraDetalle against that snapshot and then updates future
 * Programaciones rows. Guardar reloads the lists, so rows added in the editor get their stored
 * IDs. Pure helpers handle the schedule toggles, artist ordering, the performer text and gender,
 * and cue points taken from a player; TFlujoCancion links the editor to its dialogs and the sound
 * device.
 */
#include "CancionZEL.h"

#include "AsignarAudios.h"
#include "EstructuraBDZel.h"
#include "KestroUtils.h"
#include "TsmDBUtils.h"
#include "TsmDXPlayer.h"
#include "TsmMotorAudio.h"
#include "TsmNetshare.h"
#include "TsmStrings.h"
#include "ZELUtils.h"
#include "tsmAudioUtils.h"
#include "tsmDialogos.h"
#include "tsmExcepciones.h"
#include "tsmIni.h"
#include "tsmUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QPair>

#include <algorithm>
#include <cmath>
#include <utility>

// Each pair is a detail table tied to the song and the column in it that holds the song's ID;
// Programaciones names it ID_Cancion rather than ID_Audio.
std::vector<TDetalleItem> TClaseCancion::Detalles() const
{
    return {{QStringLiteral("AudioArtistas"), QStringLiteral("ID_Audio")},
            {QStringLiteral("AudioCategorias"), QStringLiteral("ID_Audio")},
            {QStringLiteral("AudioCodigosSonoros"), QStringLiteral("ID_Audio")},
            {QStringLiteral("AudioArchivos"), QStringLiteral("ID_Audio")},
            {QStringLiteral("Programaciones"), QStringLiteral("ID_Cancion")}};
}

// Looks the field up in the fixed list without regard to case, so "GENERO" matches "genero" and
// gets "Género"; any field not listed falls back to the base class's caption.
QString TClaseCancion::GetFieldCaption(const QString& campo) const
{
    static const QList<QPair<QString, QString>> etiquetas{
        {QStringLiteral("Clave"), QStringLiteral("Clave")},
        {QStringLiteral("Titulo"), QStringLiteral("Título")},
        {QStringLiteral("InterpreteAMostrar"), QStringLiteral("Texto a mostrar como interprete")},
        {QStringLiteral("TabKestro"), QStringLiteral("Pestaña kestro")},
        {QStringLiteral("Idioma"), QStringLiteral("Idioma")},
        {QStringLiteral("Album"), QStringLiteral("Album")},
        {QStringLiteral("BPM"), QStringLiteral("BPM")},
        {QStringLiteral("Disquera"), QStringLiteral("Disquera")},
        {QStringLiteral("genero"), QStringLiteral("Género")},
        {QStringLiteral("texto"), QStringLiteral("Texto")},
    };
    for (const auto& [c, etiqueta] : etiquetas)
        if (c.compare(campo, Qt::CaseInsensitive) == 0)
            return etiqueta;
    return TClaseItem::GetFieldCaption(campo);
}

// One shared instance, built on the first call as a function-local static and returned by
// reference on every call after that.
const TClaseCancion& ClaseCancion()
{
    static const TClaseCancion c;
    return c;
}

// ---- Pure steps

THorarios HorariosCompletos()
{
    // Every hour of every day is switched on, so a new song starts schedulable at any time.
    THorarios h;
    for (auto& dia : h)
        dia.fill(true);
    return h;
}

void AlternarDia(THorarios& h, int dia)
{
    // A day toggles as a whole: if all its hours are on, they all go off; otherwise they all go
    // on. A day with 23 of its 24 hours on therefore becomes fully on.
    const bool todos = std::all_of(h[dia].begin(), h[dia].end(), [](bool b) { return b; });
    h[dia].fill(!todos);
}

void AlternarHora(THorarios& h, int hora)
{
    // Works like AlternarDia, but on one hour across all days: on in every day turns it off
    // everywhere, while on in some or none turns it on everywhere.
    bool todos = true;
    for (const auto& dia : h)
        todos = todos && dia[hora];
    for (auto& dia : h)
        dia[hora] = !todos;
}

QString CampoHorario(int dia, int hora)
{
    return NombreCampoProgramar(dia, hora);
}

void OrdenarArtistas(QList<TArtistaCancion>& artistas)
{
    // Sorts by role and then by Orden within the role; the sort is stable, so rows with equal
    // pairs keep their list positions. Rows (role 2, order 1), (1, 3), (1, 2) come out as (1, 2),
    // (1, 3), (2, 1).
    std::stable_sort(artistas.begin(), artistas.end(), [](const auto& a, const auto& b) {
        return std::pair(a.ID_RolArtista, a.Orden) < std::pair(b.ID_RolArtista, b.Orden);
    });
}

QString CalcularInterpreteAMostrar(const QList<TArtistaCancion>& artistas)
{
    // Only role 1 rows count, in list order. Performers "A" and "B" plus "C" in role 2 give "A /
    // B"; a song with no role 1 row gives an empty text.
    QStringList nombres;
    for (const TArtistaCancion& a : artistas)
        if (a.ID_RolArtista == 1)
            nombres << a.Nombre;
    return nombres.join(QStringLiteral(" / "));
}

int CombinarGenero(int actual, int otro)
{
    // Folds a second gender code into the current one. From 0 the other code is taken; 1 with 2 or
    // 3, or 2 with 1 or 3, give 3; every other pair keeps the current code. So 1 then 2 gives 3, 3
    // then 1 stays 3, and 1 then 1 stays 1.
    if (actual == 0)
        return otro;
    if ((actual == 1 && (otro == 2 || otro == 3)) || (actual == 2 && (otro == 1 || otro == 3)))
        return 3;
    return actual;
}

QString CalcularGenero(const QList<TArtistaCancion>& artistas)
{
    // Starts at 0 and folds in each performer's gender, converting text to a code and back; with
    // no performers the result is TextoDeGenero(0).
    int g = 0;
    for (const TArtistaCancion& a : artistas)
        if (a.ID_RolArtista == 1)
            g = CombinarGenero(g, GeneroDeTexto(a.Genero));
    return TextoDeGenero(g);
}

QString TextoCambioCategoria(const QDate& fecha, const QString& destino)
{
    // Gives day/month/four-digit year, " -> " and the target's name. This is the same text the
    // loading query builds with DATE_FORMAT, so loaded rows and newly set rows read alike.
    return fecha.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" -> ") + destino;
}

QString SiguienteClave(TZConnection* coneccion)
{
    // Reads the stored last key; an absent row gives "00001", and so does an empty value on the
    // next line. The number in the text is then raised by 1. This only proposes a key: the stored
    // last key moves on in DespuesDeGuardar.
    const QString ultima =
        ObtenerValorSQL(coneccion,
                        QStringLiteral("SELECT ULTIMACLAVE FROM ConfigZELKestro LIMIT 1"), {},
                        QStringLiteral("00001"))
            .toString();
    return IncrementarNumeroEnTexto(ultima.isEmpty() ? QStringLiteral("00001") : ultima, 1);
}

QStringList PestanasKestro(TZConnection* coneccion)
{
    QStringList r;
    // Distinct tab names, trimmed and upper-cased after the query; names that are blank after
    // trimming are dropped.
    for (auto q = AbrirQry(coneccion, QStringLiteral("SELECT DISTINCT TabKestro FROM audio ORDER "
                                                     "BY TabKestro"));
         !q->Eof(); q->Next())
        if (const QString t = q->Fields(0).AsString().trimmed().toUpper(); !t.isEmpty())
            r << t;
    return r;
}

QStringList Idiomas(TZConnection* coneccion)
{
    QStringList r;
    // Distinct languages in alphabetical order, as stored; NULL and empty values are left out by
    // the query itself.
    for (auto q = AbrirQry(coneccion, QStringLiteral("SELECT DISTINCT Idioma FROM Audio WHERE NOT "
                                                     "Idioma IS NULL AND Idioma <> \"\" ORDER BY "
                                                     "Idioma"));
         !q->Eof(); q->Next())
        r << q->Fields(0).AsString();
    return r;
}

double PuntoDesdeReproductor(bool activo, double posicion, std::optional<double> marcador)
{
    // While the player runs, the point is its position half a second back, never below 0. Position
    // 0.3 gives 0, and position 12 gives 11.5 before Redondear(1, …). With the player stopped the
    // marker is used, and with no marker the point is 0.
    if (activo)
        return Redondear(1, std::max(posicion - 0.5, 0.0));
    return marcador ? Redondear(1, *marcador) : 0;
}

double CueDesdeReproductor(bool activo, double duracion, double posicion,
                           std::optional<double> marcador)
{
    // The cue is measured back from the end: duration minus position minus half a second, never
    // below 0. Duration 200 and position 180 give 19.5; stopped, with a marker at 180, the result
    // is 20.
    if (activo)
        return Redondear(1, std::max(duracion - posicion - 0.5, 0.0));
    return marcador ? Redondear(1, std::max(duracion - *marcador, 0.0)) : 0;
}

bool CueRequiereConfirmacion(double cue, double duracion)
{
    // True only above half the duration: with a duration of 200, a cue of 100.1 asks for
    // confirmation and a cue of 100 does not.
    return cue > duracion / 2;
}

const QString kPreguntaCueMitad =
    QStringLiteral("Al poner el CUE en este punto más de la mitad del audio\r\nNO se va a "
                   "reproducir.\r\n\r\n¿Está seguro que desea poner el CUE en este punto?");

std::optional<double> FadeMostrado(std::optional<double> fade, double cue)
{
    // The fade is in milliseconds and the cue in seconds, hence the ×1000. With a cue of 2 s, a
    // fade of 3000 shows as 1000 and a fade of 1500 stays. A missing fade stays missing.
    if (!fade)
        return fade;
    return *fade > cue * 1000 ? std::optional<double>(1000) : fade;
}

// ---- One song

namespace {
std::optional<double> Opcional(const QVariant& v)
{
    // A NULL column becomes no value; anything else is read as a double.
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}
QVariant Variante(std::optional<double> v)
{
    // The reverse of Opcional: no value is written as NULL.
    return v ? QVariant(*v) : QVariant();
}
QVariant Fecha(const QDate& d)
{
    // An invalid date is written as NULL.
    return d.isValid() ? QVariant(d) : QVariant();
}

const QString kTablaArtistas = QStringLiteral("AudioArtistas");
const QString kTablaCategorias = QStringLiteral("AudioCategorias");
const QString kTablaCodigos = QStringLiteral("AudioCodigosSonoros");
const QString kTablaArchivos = QStringLiteral("AudioArchivos");

// The columns each detail list writes, and a row's values in that order.
const QStringList kColumnasArtista = {QStringLiteral("ID_Artista"), QStringLiteral("ID_RolArtista"),
                                      QStringLiteral("Orden"),
                                      QStringLiteral("UsarParaSeparacion")};
QVariantList ValoresDe(const TArtistaCancion& a)
{
    // Values in kColumnasArtista order; the flag goes out as 0 or 1, the same form the snapshot
    // holds, so an unchanged row compares equal.
    return {a.ID_Artista, a.ID_RolArtista, a.Orden, a.UsarParaSeparacion ? 1 : 0};
}
const QStringList kColumnasCategoria = {
    QStringLiteral("ID_Categoria"), QStringLiteral("CambiarCategoria"),
    QStringLiteral("CambiarCategoriaFecha"), QStringLiteral("CambiarCategoriaID_Categoria")};
QVariantList ValoresDe(const TCategoriaCancion& c)
{
    // The date and the target are written only while the change is on, and a target of 0 or less
    // becomes NULL. A row with the change off therefore compares equal whatever date the editor
    // still holds.
    return {c.ID_Categoria, c.CambiarCategoria ? 1 : 0,
            c.CambiarCategoria ? Fecha(c.CambiarCategoriaFecha) : QVariant(),
            c.CambiarCategoria && c.CambiarCategoriaID_Categoria > 0
                ? QVariant(c.CambiarCategoriaID_Categoria)
                : QVariant()};
}
const QStringList kColumnasCodigo = {QStringLiteral("ID_CodigoSonoro")};
QVariantList ValoresDe(const TCodigoSonoroCancion& c)
{
    return {c.ID_CodigoSonoro};
}
const QStringList kColumnasArchivo = {
    QStringLiteral("Archivo"),    QStringLiteral("Duracion"),
    QStringLiteral("Intro"),      QStringLiteral("Cue"),
    QStringLiteral("Wave"),       QStringLiteral("PuntoPisadaDefault"),
    QStringLiteral("FadeTimeMS"), QStringLiteral("PisadaVolAudioPrincipal")};
// A talk-over point of 0 or less (the editor's unticked "Pisada:", a NULL or 0 stored) is no
// talk-over, written as -1: compared so, a file without one that was not touched is not written.
QVariantList ValoresDe(const TArchivoCancion& a)
{
    // Wave goes out as Latin-1 bytes, the form CargarListas reads it back from, so an untouched
    // file compares equal to its snapshot.
    return {a.Archivo,
            Variante(a.Duracion),
            a.Intro,
            a.Cue,
            a.Wave.toLatin1(),
            a.PuntoPisadaDefault > 0 ? a.PuntoPisadaDefault : -1,
            Variante(a.FadeTimeMS),
            a.PisadaVolAudioPrincipal};
}

// A detail list written row by row: new rows inserted, then in a listed row the columns that
// differ from what was loaded; only then the loaded rows no longer listed are deleted, so a
// failure never leaves the song without them. Rows and columns this edit did not change are
// not written, and rows another computer added meanwhile stay.
struct TEscrituraDetalle
{
    // The connection every statement of this list runs on.
    TZConnection* coneccion;
    QString tabla;
    int idAudio;
    // Values as loaded, keyed by row ID and held by reference, so the snapshot must outlive this
    // writer.
    const QHash<int, QVariantList>& cargados;
    // The ID of every row listed in this save, new rows included; BorrarOtros keeps these.
    QList<int> conservados = {};

    void Escribir(int id, const QStringList& columnas, const QVariantList& valores)
    {
        // Any ID below 0 is taken as a row not yet stored and is inserted. A stored row is updated
        // only in the columns that differ from its snapshot.
        TTSMZQuery q(coneccion);
        if (id < 0) {
            // One "?" per column plus one for ID_Audio: the four artist columns give five markers.
            QStringList marcas(columnas.size() + 1, QStringLiteral("?"));
            q.SetSQL(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" (ID_Audio, ") +
                     columnas.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                     marcas.join(QStringLiteral(", ")) + u')');
            q.ExecSQL(QVariantList{idAudio} + valores);
            // LAST_INSERT_ID is kept per connection, so it returns this insert's ID even while
            // other computers insert too.
            id = int(ObtenerValorSQL(coneccion, QStringLiteral("SELECT LAST_INSERT_ID()")).toInt());
        } else {
            const auto cargado = cargados.constFind(id);
            QStringList asignaciones;
            QVariantList cambiados;
            for (int c = 0; c < columnas.size(); ++c)
                if (cargado == cargados.constEnd() || c >= cargado->size() ||
                    valores[c] != (*cargado)[c]) {
                    asignaciones << columnas[c] + QStringLiteral(" = ?");
                    cambiados << valores[c];
                }
            if (!asignaciones.isEmpty()) {
                q.SetSQL(QStringLiteral("UPDATE ") + tabla + QStringLiteral(" SET ") +
                         asignaciones.join(QStringLiteral(", ")) +
                         QStringLiteral(" WHERE ID = ? AND ID_Audio = ?"));
                q.ExecSQL(cambiados + QVariantList{id, idAudio});
            }
        }
        // Recorded whether or not anything was written, so an unchanged row is not deleted
        // afterwards.
        conservados << id;
    }
    void BorrarOtros()
    {
        // Must run after every Escribir call of the list. Only IDs from the snapshot are
        // candidates, so rows that others added after the load are never deleted.
        QStringList ids;
        for (auto it = cargados.constBegin(); it != cargados.constEnd(); ++it)
            if (!conservados.contains(it.key()))
                ids << QString::number(it.key());
        if (ids.isEmpty())
            return;
        EjecutarSQL(coneccion, QStringLiteral("DELETE FROM ") + tabla +
                                   QStringLiteral(" WHERE ID_Audio = ") + QString::number(idAudio) +
                                   QStringLiteral(" AND ID IN (") + ids.join(u',') + u')');
    }
};
} // namespace

TCancion::TCancion(TZConnection* coneccion, TDialogos& dialogos)
    : m_coneccion(coneccion)
    , m_dialogos(dialogos)
    , m_propia(std::make_unique<TEdicionItem>(dialogos, ClaseCancion(), coneccion))
    , m_edicion(m_propia.get())
{
    // From here on the song uses the edit's connection, which is the same one the owned edit was
    // built with.
    m_coneccion = m_edicion->Coneccion();
    // These hooks are set only by this owning constructor. The lambdas capture this, and the edit
    // they live in is owned through m_propia.
    m_edicion->BeforeSave = [this] { AntesDeGuardar(); };
    m_edicion->AfterSave = [this] { DespuesDeGuardar(); };
}

TCancion::TCancion(TEdicionItem& edicion, TDialogos& dialogos)
    : m_coneccion(edicion.Coneccion())
    , m_dialogos(dialogos)
    , m_edicion(&edicion)
{}

TCancion::~TCancion() = default;

TModoItem TCancion::Modo() const
{
    return m_edicion->Modo();
}

int TCancion::ID() const
{
    return m_edicion->ID();
}

QVariant TCancion::Valor(const QString& campo) const
{
    // Reads the current, possibly unsaved, value from the edit's record.
    return m_edicion->Registro().FieldByName(campo).AsVariant();
}

void TCancion::Asignar(const QString& campo, const QVariant& valor)
{
    // A saved song goes on being edited.
    if (m_edicion->Registro().State() == TDataSetState::dsBrowse && Modo() != TModoItem::Mostrando)
        m_edicion->Registro().Edit();
    m_edicion->Registro().FieldByName(campo).SetValue(valor);
}

void TCancion::Nueva()
{
    // The edit prepares its empty record first; the defaults below are then assigned to it.
    m_edicion->PrepararNuevo();
    IniciarNueva();
}

void TCancion::IniciarNueva()
{
    Asignar(QStringLiteral("Fecha_entrada"), QDate::currentDate());
    Asignar(QStringLiteral("TabKestro"), QStringLiteral("MUSICA"));
    Asignar(QStringLiteral("ritmo"), 3);
    Asignar(QStringLiteral("ranking"), 3);
    Asignar(QStringLiteral("Clave"), SiguienteClave(m_coneccion));
    // Clearing the lists and the snapshot means that the first save inserts every row and deletes
    // none. m_orden restarts so the first artist gets order 1.
    Artistas.clear();
    Categorias.clear();
    CodigosSonoros.clear();
    Archivos.clear();
    Horarios = HorariosCompletos();
    VigenciaInicio = VigenciaFin = QDateTime();
    ClaveCargada.clear();
    ArchivoMostrado.clear();
    m_cargados.clear();
    m_orden = 1;
}

void TCancion::Cargar(int id, TModoItem modo)
{
    // The main row is loaded first; the grid, the validity hours and the lists are derived from it
    // afterwards.
    m_edicion->Cargar(id, modo);
    DespuesDeCargar();
}

void TCancion::DespuesDeCargar()
{
    const int id = ID();
    ClaveCargada = Valor(QStringLiteral("Clave")).toString();
    ArchivoMostrado.clear();
    // All 7×24 schedule fields are read; an hour is on only when its field holds exactly 1.
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            Horarios[d][h] = Valor(CampoHorario(d, h)).toInt() == 1;
    const auto vigencia = [this](const char* campo) {
        const QDateTime v = Valor(QString::fromLatin1(campo)).toDateTime();
        // Validity times are cut to the whole hour, so 10:45 becomes 10:00; NULL becomes an
        // invalid QDateTime. AntesDeGuardar avoids writing back such a cut value when the hour was
        // left as it was.
        return v.isValid() ? QDateTime(v.date(), QTime(v.time().hour(), 0)) : QDateTime();
    };
    VigenciaInicio = vigencia("VigenciaInicio");
    VigenciaFin = vigencia("VigenciaFin");
    CargarListas(id);
}

void TCancion::CargarListas(int id)
{
    const QString s = QString::number(id);
    m_cargados.clear();
    Archivos.clear();
    auto q = AbrirQry(m_coneccion, QStringLiteral("SELECT * FROM AudioArchivos WHERE ID_Audio = ") +
                                       s + QStringLiteral(" ORDER BY Archivo"));
    for (; !q->Eof(); q->Next()) {
        TArchivoCancion a;
        a.ID = q->FieldByName(QStringLiteral("ID")).AsInteger();
        a.Archivo = q->FieldByName(QStringLiteral("Archivo")).AsString();
        a.Duracion = Opcional(q->FieldByName(QStringLiteral("Duracion")).AsVariant());
        a.Intro = q->FieldByName(QStringLiteral("Intro")).AsFloat();
        a.Cue = q->FieldByName(QStringLiteral("Cue")).AsFloat();
        a.Wave =
            QString::fromLatin1(q->FieldByName(QStringLiteral("Wave")).AsVariant().toByteArray());
        a.PuntoPisadaDefault = q->FieldByName(QStringLiteral("PuntoPisadaDefault")).AsFloat();
        a.FadeTimeMS = Opcional(q->FieldByName(QStringLiteral("FadeTimeMS")).AsVariant());
        const QVariant vol = q->FieldByName(QStringLiteral("PisadaVolAudioPrincipal")).AsVariant();
        // A NULL volume reads as 100.
        a.PisadaVolAudioPrincipal = vol.isNull() ? 100 : vol.toInt();
        Archivos << a;
        // The snapshot is built from the struct through ValoresDe, the same function used when
        // writing, so both sides use one form.
        m_cargados[kTablaArchivos].insert(a.ID, ValoresDe(a));
    }
    Artistas.clear();
    q = AbrirQry(
        m_coneccion,
        QStringLiteral("SELECT ai.ID, ai.ID_Artista, i.Nombre, i.Genero, ai.ID_RolArtista, "
                       "ai.UsarParaSeparacion, ai.Orden FROM Artistas i INNER JOIN AudioArtistas "
                       "ai ON i.ID = ai.ID_Artista WHERE ai.ID_Audio = ") +
            s + QStringLiteral(" ORDER BY ai.ID_RolArtista, ai.Orden, ai.ID"));
    m_orden = 1;
    for (; !q->Eof(); q->Next()) {
        TArtistaCancion a;
        a.ID = q->Fields(0).AsInteger();
        a.ID_Artista = q->Fields(1).AsInteger();
        a.Nombre = q->Fields(2).AsString();
        a.Genero = q->Fields(3).AsString();
        a.ID_RolArtista = q->Fields(4).AsInteger();
        a.UsarParaSeparacion = q->Fields(5).AsInteger() != 0;
        // Numbered anew in the editor; the row keeps what it stores until it is written.
        a.Orden = q->Fields(6).AsInteger();
        // The snapshot keeps the stored Orden. A row renumbered on the next line therefore differs
        // from it and is written on save: stored orders 5 and 9 become 1 and 2, and both rows get
        // updated.
        m_cargados[kTablaArtistas].insert(a.ID, ValoresDe(a));
        a.Orden = m_orden++;
        Artistas << a;
    }
    Categorias.clear();
    q = AbrirQry(
        m_coneccion,
        QStringLiteral("SELECT ac.ID, ac.ID_Categoria, c.Descripcion, c.ColorCategoria, "
                       "ac.CambiarCategoria, ac.CambiarCategoriaFecha, "
                       "ac.CambiarCategoriaID_Categoria, IF(ac.CambiarCategoria, "
                       "CONCAT(DATE_FORMAT(ac.CambiarCategoriaFecha, '%d/%m/%Y'), ' -> ', "
                       "IFNULL(F_NOMBRE_DE_CATEGORIA(ac.CambiarCategoriaID_Categoria), "
                       "'')), '') AS DescripcionCambiar FROM Categorias c INNER JOIN "
                       "AudioCategorias ac ON c.ID = ac.ID_Categoria WHERE ac.ID_Audio = ") +
            s + QStringLiteral(" ORDER BY c.Descripcion"));
    for (; !q->Eof(); q->Next()) {
        TCategoriaCancion c;
        c.ID = q->Fields(0).AsInteger();
        c.ID_Categoria = q->Fields(1).AsInteger();
        c.Descripcion = q->Fields(2).AsString();
        // The color is read as a 64-bit integer and kept as its low 32 bits.
        c.ColorCategoria = quint32(q->Fields(3).AsInt64());
        c.CambiarCategoria = q->Fields(4).AsInteger() != 0;
        if (c.CambiarCategoria) {
            c.CambiarCategoriaFecha = q->Fields(5).AsDate();
            // A NULL target is kept as -1, which ValoresDe writes back as NULL.
            c.CambiarCategoriaID_Categoria = q->Fields(6).IsNull() ? -1 : q->Fields(6).AsInteger();
        }
        // The text is built in SQL; it is empty when the change is off.
        c.DescripcionCambiar = q->Fields(7).AsString();
        Categorias << c;
        m_cargados[kTablaCategorias].insert(c.ID, ValoresDe(c));
    }
    CodigosSonoros.clear();
    q = AbrirQry(m_coneccion,
                 QStringLiteral("SELECT ac.ID, ac.ID_CodigoSonoro, c.Nombre FROM CodigosSonoros c "
                                "INNER JOIN AudioCodigosSonoros ac ON c.ID = ac.ID_CodigoSonoro "
                                "WHERE ac.ID_Audio = ") +
                     s + QStringLiteral(" ORDER BY c.Nombre"));
    for (; !q->Eof(); q->Next()) {
        CodigosSonoros << TCodigoSonoroCancion{q->Fields(0).AsInteger(), q->Fields(1).AsInteger(),
                                               q->Fields(2).AsString()};
        // The snapshot is taken from the element just appended, after the struct has been filled.
        m_cargados[kTablaCodigos].insert(CodigosSonoros.last().ID,
                                         ValoresDe(CodigosSonoros.last()));
    }
}

// ---- Artists

void TCancion::RecalcularInterprete()
{
    // The list is sorted even in viewing mode, where the derived fields stay untouched. Elsewhere
    // this overwrites any hand-typed display text, unlike SeguirArtistas.
    OrdenarArtistas(Artistas);
    if (Modo() == TModoItem::Mostrando)
        return;
    Asignar(QStringLiteral("InterpreteAMostrar"), CalcularInterpreteAMostrar(Artistas));
    Asignar(QStringLiteral("genero"), CalcularGenero(Artistas));
}

const QString kArtistaConRolRepetido = QStringLiteral("Ese artista ya tiene ese rol asignado.");

bool ArtistaConRolRepetido(const QList<TArtistaCancion>& artistas, int editado, int artista,
                           int rol)
{
    // The row at index editado is skipped, so a row being edited is not reported as a duplicate of
    // itself.
    for (int i = 0; i < artistas.size(); ++i)
        if (i != editado && artistas[i].ID_Artista == artista && artistas[i].ID_RolArtista == rol)
            return true;
    return false;
}

bool SepararSegunRol(int rol)
{
    // Only performers (role 1) are used for separation by default.
    return rol == 1;
}

TArtistaCancion ArtistaDeCatalogo(TZConnection* coneccion, int idArtista, int rol, bool separar)
{
    // Throws when the artist does not exist. ID and Orden are left for the caller to set.
    auto q = AbrirQry(coneccion, QStringLiteral("SELECT Nombre, Genero FROM Artistas WHERE ID = ") +
                                     QString::number(idArtista));
    if (q->IsEmpty())
        throw Exception(QStringLiteral("No existe el artista %1.").arg(idArtista));
    TArtistaCancion a;
    a.ID_Artista = idArtista;
    a.ID_RolArtista = rol;
    a.UsarParaSeparacion = separar;
    a.Nombre = q->Fields(0).AsString();
    a.Genero = q->Fields(1).AsString();
    return a;
}

void TCancion::AgregarArtista(int idArtista, int rol, bool separar)
{
    // The new row gets an unsaved ID and the next order number; the display text and the gender
    // are recomputed.
    TArtistaCancion a = ArtistaDeCatalogo(m_coneccion, idArtista, rol, separar);
    a.ID = SiguienteTemporal();
    a.Orden = m_orden++;
    Artistas << a;
    RecalcularInterprete();
}

void TCancion::EditarArtista(int indice, int idArtista, int rol, bool separar)
{
    // The row keeps its order but gets a new unsaved ID. On save it is inserted as a new row, and
    // the old stored row, no longer listed, is deleted.
    TArtistaCancion a = ArtistaDeCatalogo(m_coneccion, idArtista, rol, separar);
    a.ID = SiguienteTemporal();
    a.Orden = Artistas[indice].Orden;
    Artistas[indice] = a;
    RecalcularInterprete();
}

void TCancion::QuitarArtista(int indice)
{
    // The removed row's ID drops out of the list, so DespuesDeGuardar deletes it.
    Artistas.removeAt(indice);
    RecalcularInterprete();
}

void TCancion::SeguirArtistas(const QString& dadoAntes)
{
    // A hand-edited display text is kept: it is recomputed only while it still equals the text
    // computed before the change. Typing "A & B" over "A / B" and then moving an artist leaves "A
    // & B". The gender is always recomputed.
    OrdenarArtistas(Artistas);
    if (Modo() == TModoItem::Mostrando)
        return;
    if (Valor(QStringLiteral("InterpreteAMostrar")).toString() == dadoAntes)
        Asignar(QStringLiteral("InterpreteAMostrar"), CalcularInterpreteAMostrar(Artistas));
    Asignar(QStringLiteral("genero"), CalcularGenero(Artistas));
}

bool TCancion::MoverArtista(int indice, int delta)
{
    // Either index out of range returns false with nothing changed.
    const int otro = indice + delta;
    if (indice < 0 || otro < 0 || otro >= Artistas.size() || indice >= Artistas.size())
        return false;
    const QString dado = CalcularInterpreteAMostrar(Artistas);
    // The Orden values are swapped, not the elements, and the sort in SeguirArtistas then moves
    // them. Because the sort goes by role first, swapping rows of different roles can leave the
    // visible order as it was.
    std::swap(Artistas[indice].Orden, Artistas[otro].Orden);
    SeguirArtistas(dado);
    return true;
}

bool TCancion::AgregarArtistaPorNombre(const QString& nombre, int rol)
{
    // Returns false for a blank name, for a name with no exact match (the first match is taken),
    // and for an artist already present in that role. Each of these leaves the list untouched.
    if (nombre.trimmed().isEmpty())
        return false;
    const QVariant id =
        ObtenerValorSQL(m_coneccion, QStringLiteral("SELECT ID FROM Artistas WHERE Nombre = ") +
                                         TextoSQL(nombre) + QStringLiteral(" LIMIT 1"));
    if (id.isNull())
        return false;
    for (const TArtistaCancion& a : Artistas)
        if (a.ID_Artista == id.toInt() && a.ID_RolArtista == rol)
            return false;
    const QString dado = CalcularInterpreteAMostrar(Artistas);
    // Separation is on only for performers, as in SepararSegunRol.
    TArtistaCancion a = ArtistaDeCatalogo(m_coneccion, id.toInt(), rol, rol == 1);
    a.ID = SiguienteTemporal();
    a.Orden = m_orden++;
    Artistas << a;
    SeguirArtistas(dado);
    return true;
}

// ---- Categories and sound codes

namespace {
QString DescripcionCategoria(TZConnection* coneccion, int id)
{
    // The category's description by ID, used for both the category itself and the target of a
    // change.
    return ObtenerValorSQL(coneccion,
                           QStringLiteral("SELECT Descripcion FROM Categorias WHERE ID = ") +
                               QString::number(id))
        .toString();
}
} // namespace

void AsignarCambioDeCategoria(TZConnection* coneccion, TCategoriaCancion& c, bool cambiar,
                              const QDate& fecha, int destino)
{
    // Turning the change off clears the date and sets the target to -1, the state ValoresDe writes
    // as NULL. With the change on and a target of 0 or less, the text ends in " -> " followed by
    // an empty name.
    c.CambiarCategoria = cambiar;
    if (cambiar) {
        c.CambiarCategoriaFecha = fecha;
        c.CambiarCategoriaID_Categoria = destino;
        c.DescripcionCambiar = TextoCambioCategoria(
            fecha, destino > 0 ? DescripcionCategoria(coneccion, destino) : QString());
    } else {
        c.CambiarCategoriaFecha = QDate();
        c.CambiarCategoriaID_Categoria = -1;
        c.DescripcionCambiar.clear();
    }
}

TCategoriaCancion CategoriaDeCatalogo(TZConnection* coneccion, int idCategoria, bool cambiar,
                                      const QDate& fecha, int destino)
{
    // A category row built from the catalogue; the caller sets its ID.
    TCategoriaCancion c;
    c.ID_Categoria = idCategoria;
    c.Descripcion = DescripcionCategoria(coneccion, idCategoria);
    AsignarCambioDeCategoria(coneccion, c, cambiar, fecha, destino);
    return c;
}

void TCancion::AgregarCategoria(int idCategoria, bool cambiar, const QDate& fecha, int destino)
{
    // The new row gets an unsaved ID, so the save inserts it.
    TCategoriaCancion c = CategoriaDeCatalogo(m_coneccion, idCategoria, cambiar, fecha, destino);
    c.ID = SiguienteTemporal();
    Categorias << c;
}

void TCancion::EditarCategoria(int indice, bool cambiar, const QDate& fecha, int destino)
{
    // The row is changed in place and keeps its ID, so the save updates only the columns that
    // changed.
    AsignarCambioDeCategoria(m_coneccion, Categorias[indice], cambiar, fecha, destino);
}

void TCancion::QuitarCategoria(int indice)
{
    Categorias.removeAt(indice);
}

QString TCancion::CategoriasExcluidas() const
{
    // Comma-joined category IDs such as "3,7", empty when the song has none; AntesDeGuardar uses
    // it in an IN list.
    QStringList ids;
    for (const TCategoriaCancion& c : Categorias)
        ids << QString::number(c.ID_Categoria);
    return ids.join(u',');
}

void TCancion::AgregarCodigoSonoro(int idCodigo)
{
    // The code's name is looked up for display; the row gets an unsaved ID.
    const QString nombre =
        ObtenerValorSQL(m_coneccion,
                        QStringLiteral("SELECT Nombre FROM CodigosSonoros WHERE ID = ") +
                            QString::number(idCodigo))
            .toString();
    CodigosSonoros << TCodigoSonoroCancion{SiguienteTemporal(), idCodigo, nombre};
}

void TCancion::QuitarCodigoSonoro(int indice)
{
    CodigosSonoros.removeAt(indice);
}

// ---- Files

int TCancion::AgregarArchivo(const QString& archivo, bool buscarCue)
{
    TtsmTAG2 tag;
    // The file as Windows finds it ("\\HOST\share\..." through the share table, any letter
    // case); its tag file by name the same way: "Cancion.TZ2" serves "Cancion.mp3".
    const QString local = RutaLocalOVacia(archivo);
    // The tag is read only when a local path exists and a TZ2 file is found for it.
    const bool conTag = !local.isEmpty() && !ArchivoTz2Existente(local).isEmpty();
    if (conTag) {
        LeeTsmTag2(local, tag);
        // The tag's title is used only while the song has none. Its performer, author and director
        // are added in roles 1, 2 and 4, and each one is skipped when no artist has that exact
        // name.
        if (Valor(QStringLiteral("Titulo")).toString().isEmpty())
            Asignar(QStringLiteral("Titulo"), tag.Titulo);
        AgregarArtistaPorNombre(tag.Interprete, 1);
        AgregarArtistaPorNombre(tag.Autor, 2);
        AgregarArtistaPorNombre(tag.Director, 4);
        // The tag's key is taken only for a new song and only when no song uses it yet.
        if (Modo() == TModoItem::Nuevo && !tag.Clave.isEmpty() &&
            !ExisteFilaSQL(m_coneccion, QStringLiteral("SELECT ID FROM Audio WHERE Clave = ") +
                                            TextoSQL(tag.Clave)))
            Asignar(QStringLiteral("Clave"), tag.Clave);
    }
    // Stored under its Windows name: a file in a share, under the share's name, which every
    // computer finds.
    const QString guardado = RutaParaGuardar(archivo);
    // A file already listed, compared by stored name without regard to case, returns its index and
    // is not added again. Any changes taken from the tag above stay.
    for (int i = 0; i < Archivos.size(); ++i)
        if (Archivos[i].Archivo.compare(guardado, Qt::CaseInsensitive) == 0)
            return i;
    TArchivoCancion a;
    a.ID = SiguienteTemporal();
    a.Archivo = guardado;
    // The cue comes from the tag when it is above 0. Otherwise, if asked and the file exists
    // locally, it is searched with FindCue(local, 4000), never below 0. Otherwise it keeps the
    // struct's default.
    if (conTag && tag.Cue > 0)
        a.Cue = tag.Cue;
    else if (buscarCue && !local.isEmpty() && QFileInfo::exists(local))
        a.Cue = std::max(FindCue(local, 4000), 0.0);
    // -1 marks no talk-over point, matching what ValoresDe writes for any value of 0 or less.
    a.PuntoPisadaDefault = -1;
    if (conTag) {
        if (!tag.Wave.isEmpty())
            a.Wave = tag.Wave;
        if (tag.Duracion > 0)
            a.Duracion = tag.Duracion;
        if (tag.Intro > 0)
            a.Intro = tag.Intro;
    }
    Archivos << a;
    // The new file's index is the last one in the list.
    return int(Archivos.size()) - 1;
}

bool TCancion::AceptaCue(double cue, double duracion)
{
    // The question is asked only when the cue passes half the duration; the cue is accepted only
    // on "Yes".
    return !CueRequiereConfirmacion(cue, duracion) ||
           m_dialogos.Mensaje(kPreguntaCueMitad, TTipoMensaje::Confirmacion, mbYesNo) == mrYes;
}

void TCancion::QuitarArchivo(int indice)
{
    Archivos.removeAt(indice);
}

// ---- Validation and saving

const QString kCancionBorrada = MensajeFilaBorrada(QStringLiteral("la canción"), true);

bool TCancion::Borrada() const
{
    // A new song, or one with a negative ID, never counts as deleted. Otherwise the song is
    // deleted when its audio row is gone.
    return Modo() != TModoItem::Nuevo && ID() >= 0 &&
           !ExisteFilaConClave(m_coneccion, QStringLiteral("audio"), QStringLiteral("ID"), ID());
}

void TCancion::RevisarQueExiste() const
{
    if (Borrada())
        throw EFilaBorrada(kCancionBorrada);
}

bool TCancion::Validar(QStringList& razones)
{
    // Cleared on each run; it is set only when the key is in use, and TFlujoCancion::Validar reads
    // it to focus the key field.
    m_campoAEnfocar.clear();
    // A song deleted meanwhile is not saved: nothing else is asked.
    if (Borrada()) {
        razones << kCancionBorrada;
        return false;
    }
    // With no categories the user is asked. Answering anything but "Yes" refuses the save with the
    // reasons emptied, so no other reason is shown.
    if (Categorias.isEmpty() &&
        m_dialogos.Mensaje(QStringLiteral("No se ha agregado ninguna categoría a la canción. ¿Está "
                                          "seguro de querer guardarla?"),
                           TTipoMensaje::Advertencia, mbYesNo) != mrYes) {
        razones.clear();
        return false;
    }
    bool valida = true;
    const auto falla = [&](const QString& texto) {
        razones << texto;
        valida = false;
    };
    // An empty list gets one reason; a non-empty list with no role 1 row gets the other.
    if (Artistas.isEmpty())
        falla(QStringLiteral("Debe agregarse por lo menos un artista."));
    else if (std::none_of(Artistas.begin(), Artistas.end(),
                          [](const auto& a) { return a.ID_RolArtista == 1; }))
        falla(QStringLiteral("Por lo menos uno de los artistas debe de ser un intérprte."));
    const QString clave = Valor(QStringLiteral("Clave")).toString();
    const QString titulo = Valor(QStringLiteral("Titulo")).toString();
    if (Valor(QStringLiteral("InterpreteAMostrar")).toString().trimmed().isEmpty())
        falla(QStringLiteral("Debe indicarse cual es el intérprete a mostrar."));
    if (clave.trimmed().isEmpty())
        falla(QStringLiteral("No ha idicado la clave."));
    if (titulo.trimmed().isEmpty())
        falla(QStringLiteral("No ha indicado el título."));
    // Texts the tables would store with "?" (emoji and the like) are refused, naming the field;
    // a file path so stored would name no file.
    if (!m_edicion->RevisarTextosGuardables(razones))
        valida = false;
    // Each file is checked for characters the database can't store, or else for a path too long
    // for its column; at most one reason is given per file.
    for (const TArchivoCancion& a : Archivos)
        if (const QString fuera = CaracteresNoGuardables(a.Archivo); !fuera.isEmpty())
            falla(QStringLiteral("El archivo \"%1\" tiene caracteres que la base de datos no puede "
                                 "guardar (%2); cámbiele el nombre.")
                      .arg(a.Archivo, fuera));
        // A path longer than its column would be stored cut, naming a file that does not exist.
        else if (const QString larga = RazonRutaDeAudioLarga(a.Archivo); !larga.isEmpty())
            falla(larga);
    // Such a key or title is not looked up: it would be compared as another text.
    if (!EsTextoGuardable(clave) || !EsTextoGuardable(titulo)) {
        // The early return still sorts the artists, as the normal end does. The duplicate-key and
        // duplicate-title checks are skipped, and the reasons gathered so far stay.
        OrdenarArtistas(Artistas);
        return false;
    }
    // The song's own row is left out: the tables compare keys without regard to case or
    // trailing blanks, so the same key so retyped would find it.
    if (!clave.isEmpty() && clave != ClaveCargada &&
        ExisteFilaSQL(m_coneccion, QStringLiteral("SELECT clave FROM audio WHERE clave = ") +
                                       TextoSQL(clave) + QStringLiteral(" AND ID <> ") +
                                       QString::number(Modo() == TModoItem::Nuevo ? -1 : ID()))) {
        // The key field is marked for focus.
        falla(QStringLiteral("La clave ") + clave + QStringLiteral(" está en uso."));
        m_campoAEnfocar = QStringLiteral("Clave");
    }
    QList<int> interpretes;
    // Distinct performer IDs, sorted and comma-joined, for example "4,12". The query joins each
    // other song's performers in the same order with GROUP_CONCAT, so the same set matches
    // whatever order the editor shows.
    for (const TArtistaCancion& a : Artistas)
        if (a.ID_RolArtista == 1 && !interpretes.contains(a.ID_Artista))
            interpretes << a.ID_Artista;
    std::sort(interpretes.begin(), interpretes.end());
    QStringList lista;
    for (int i : interpretes)
        lista << QString::number(i);
    if (!interpretes.isEmpty() &&
        ExisteFilaSQL(m_coneccion,
                      QStringLiteral("SELECT a.id, COUNT(*) AS Cantidad, GROUP_CONCAT(DISTINCT "
                                     "ai.ID_Artista ORDER BY ai.ID_Artista) AS interpretes FROM "
                                     "audio a INNER JOIN audioartistas ai ON a.ID = ai.ID_Audio "
                                     "AND ai.ID_RolArtista = 1 WHERE a.Titulo = ") +
                          TextoSQL(titulo) + QStringLiteral(" AND a.ID <> ") +
                          QString::number(Modo() == TModoItem::Nuevo ? -1 : ID()) +
                          QStringLiteral(" GROUP BY a.id HAVING interpretes = ") +
                          TextoSQL(lista.join(u','))))
        falla(
            QStringLiteral("Ya existe una canción con el mismo título y los mismos intérpretes."));
    // The list ends sorted whether or not the song is valid.
    OrdenarArtistas(Artistas);
    return valida;
}

int TCancion::Guardar()
{
    // The edit's save runs the BeforeSave and AfterSave hooks when they are set, as the owning
    // constructor does.
    const int id = m_edicion->Guardar();
    ClaveCargada = Valor(QStringLiteral("Clave")).toString();
    // The lists as stored, with the IDs of their new rows.
    CargarListas(id);
    return id;
}

void TCancion::AntesDeGuardar()
{
    // Before the files are normalised and anything is written.
    RevisarQueExiste();
    // Filled below by normalization failures; TFlujoCancion reports them after the save.
    m_erroresNormalizacion.clear();
    // The label's name follows the label chosen. Without one the stored name stays (songs
    // imported with a label's name and no label), unless this edit took the song's label away.
    const int disquera = Valor(QStringLiteral("id_disquera")).toInt();
    if (disquera > 0) {
        const QVariant nombre = ObtenerValorSQL(
            m_coneccion,
            QStringLiteral("SELECT Nombre FROM Disqueras WHERE ID = ") + QString::number(disquera));
        if (!nombre.isNull())
            Asignar(QStringLiteral("disquera"), nombre);
    } else if (m_edicion->ValorCargado(QStringLiteral("id_disquera")).toInt() > 0) {
        Asignar(QStringLiteral("disquera"), QVariant());
    }
    // The tab is stored without accents and upper-cased, so "Música" becomes "MUSICA".
    Asignar(QStringLiteral("TabKestro"),
            QuitarAcentos(Valor(QStringLiteral("TabKestro")).toString()).toUpper());
    // Only music and imaging follow the categories; commercials and untyped items keep theirs.
    const int tipo = Valor(QStringLiteral("TipoAudio")).toInt();
    // TipoAudio becomes 3 when any chosen category has EsVestidura set, and 1 otherwise, including
    // when there are no categories. A new song always gets it set.
    if (Modo() == TModoItem::Nuevo || tipo == 1 || tipo == 3) {
        const QString ids = CategoriasExcluidas();
        const bool vestidura =
            !ids.isEmpty() &&
            ObtenerValorSQL(m_coneccion, QStringLiteral("SELECT SUM(EsVestidura) as EsVestidura "
                                                        "FROM categorias WHERE ID IN (") +
                                             ids + u')')
                    .toInt() > 0;
        Asignar(QStringLiteral("TipoAudio"), vestidura ? 3 : 1);
    }
    const auto mostrado =
        std::find_if(Archivos.cbegin(), Archivos.cend(),
                     [this](const TArchivoCancion& a) { return a.Archivo == ArchivoMostrado; });
    if (!Archivos.isEmpty()) {
        // The song row takes the points of the file shown in the editor, or of the first file when
        // none matches ArchivoMostrado. With no files these columns keep their values.
        const TArchivoCancion& a = mostrado != Archivos.cend() ? *mostrado : Archivos.first();
        Asignar(QStringLiteral("Duracion"), Variante(a.Duracion));
        Asignar(QStringLiteral("Intro"), a.Intro);
        Asignar(QStringLiteral("Cue"), a.Cue);
    }
    // Normalization runs only when the setting is 1, and only on files found locally. A failure is
    // collected rather than thrown, so the save goes on.
    if (ObtenerValorSQL(m_coneccion,
                        QStringLiteral("SELECT NormalizarAudios FROM configuracion LIMIT 1"), {}, 0)
            .toInt() == 1)
        for (const TArchivoCancion& a : Archivos) {
            const QString local = RutaLocalOVacia(a.Archivo);
            if (local.isEmpty() || !QFileInfo::exists(local))
                continue;
            try {
                NormalizarAudio(local);
            } catch (const std::exception& e) {
                if (!m_erroresNormalizacion.isEmpty())
                    m_erroresNormalizacion += QStringLiteral("\r\n\r\n");
                m_erroresNormalizacion +=
                    QStringLiteral("No fué posible normalizar el nivel del archivo \"") +
                    a.Archivo + QStringLiteral("\": \r\n") + MensajeDeExcepcion(e);
            }
        }
    if (Modo() == TModoItem::Nuevo) {
        Asignar(QStringLiteral("lastused"), 0);
        Asignar(QStringLiteral("edad"), 0);
    }
    // The gender is always recomputed from the performers, so a hand-set value is replaced.
    Asignar(QStringLiteral("Genero"), CalcularGenero(Artistas));
    // Each of the 168 schedule fields is written as 1 or 0.
    for (int d = 0; d < 7; ++d)
        for (int h = 0; h < 24; ++h)
            Asignar(CampoHorario(d, h), Horarios[d][h] ? 1 : 0);
    // The editor holds whole hours: a stored validity with minutes (imports carry them) that
    // still has its hour was not changed and is not written back cut to the hour.
    const auto vigencia = [this](const QString& campo, const QDateTime& v) {
        // A loaded 10:45 with the editor still at 10:00 is not written, so the minutes stay.
        // Changing it to 11:00 writes 11:00. An invalid editor value is written as NULL.
        const QDateTime cargada = m_edicion->ValorCargado(campo).toDateTime();
        if (v.isValid() && cargada.isValid() &&
            v == QDateTime(cargada.date(), QTime(cargada.time().hour(), 0)))
            return;
        Asignar(campo, v.isValid() ? QVariant(v) : QVariant());
    };
    vigencia(QStringLiteral("VigenciaInicio"), VigenciaInicio);
    vigencia(QStringLiteral("VigenciaFin"), VigenciaFin);
}

void TCancion::DespuesDeGuardar()
{
    // The row updated is still there (deleted meanwhile, the update found nothing): the lists
    // never point at a song that does not exist.
    RevisarQueExiste();
    // For a new song this is the ID the save just gave it, used in the detail rows.
    const int id = m_edicion->ID();
    const bool nueva = Modo() == TModoItem::Nuevo;
    const auto escribir = [&](const QString& tabla, const QStringList& columnas,
                              const auto& lista) {
        // m_cargados[tabla] creates an empty snapshot for a list never loaded, as after Nueva, so
        // every row is inserted and none deleted.
        TEscrituraDetalle detalle{m_coneccion, tabla, id, m_cargados[tabla]};
        for (const auto& fila : lista)
            detalle.Escribir(fila.ID, columnas, ValoresDe(fila));
        detalle.BorrarOtros();
    };
    // The lists are written one after another, each one fully (rows written, then the rest
    // deleted) before the next starts.
    escribir(kTablaArtistas, kColumnasArtista, Artistas);
    escribir(kTablaCategorias, kColumnasCategoria, Categorias);
    escribir(kTablaCodigos, kColumnasCodigo, CodigosSonoros);
    escribir(kTablaArchivos, kColumnasArchivo, Archivos);
    // Future programming rows exist only for a song that was already stored; a new song instead
    // advances the stored last key to its own key.
    if (!nueva)
        ActualizarProgramaciones(id);
    else
        // The last key moves on only with the song, at the end of its save.
        EjecutarSQL(m_coneccion, QStringLiteral("UPDATE ConfigZELKestro SET ULTIMACLAVE = ") +
                                     TextoSQL(Valor(QStringLiteral("Clave")).toString()));
}

void TCancion::ActualizarProgramaciones(int id)
{
    const QString s = QString::number(id);
    // The text columns of today's and later programming rows are copied from the saved Audio row
    // every time.
    EjecutarSQL(m_coneccion,
                QStringLiteral("UPDATE Programaciones p INNER JOIN Audio a ON p.Tabla = \"audio\" "
                               "AND p.ID_Cancion = a.ID SET p.Titulo = a.Titulo, p.Ritmo = "
                               "a.Ritmo, p.Genero = F_GENERO_DE_AUDIO_POR_ROL(a.ID, 1), "
                               "p.Interpretes = a.InterpreteAMostrar WHERE p.tabla = \"audio\" AND "
                               "p.ID_Cancion = ") +
                    s + QStringLiteral(" AND p.Fecha >= DATE(NOW())"));
    // The points are copied only when the song has exactly one file.
    if (Archivos.size() != 1)
        return;
    // The rows take the points of the song's file that this edit changed (all of them for a
    // file new to the song); what the day editor set on a row for a value left as it was stays.
    const TArchivoCancion& a = Archivos.first();
    const QHash<int, QVariantList>& cargados = m_cargados.value(kTablaArchivos);
    // The earlier values count only when exactly one file was loaded. Otherwise, or when the file
    // is new (its unsaved ID isn't in the snapshot), the old values are empty and every column
    // counts as changed.
    const QVariantList antes = cargados.size() == 1 ? cargados.value(a.ID) : QVariantList();
    const QVariantList ahora = ValoresDe(a);
    const auto cambio = [&](const QString& columna) {
        const int i = int(kColumnasArchivo.indexOf(columna));
        // An empty old value list makes every index count as changed.
        return i >= antes.size() || antes[i] != ahora[i];
    };
    QStringList asignaciones;
    QVariantList valores;
    const auto poner = [&](const QString& columna, const QString& asignacion,
                           const QVariant& valor) {
        if (!cambio(columna))
            return;
        asignaciones << asignacion;
        valores << valor;
    };
    poner(QStringLiteral("Duracion"), QStringLiteral("p.Duracion = SEC_TO_TIME(?)"),
          int(a.Duracion.value_or(0)));
    poner(QStringLiteral("PuntoPisadaDefault"), QStringLiteral("p.PuntoPisada = ?"),
          a.PuntoPisadaDefault > 0 ? a.PuntoPisadaDefault : -1);
    poner(QStringLiteral("Cue"), QStringLiteral("p.Cue = ?"), a.Cue);
    poner(QStringLiteral("FadeTimeMS"), QStringLiteral("p.FadeTimeMS = ?"), Variante(a.FadeTimeMS));
    poner(QStringLiteral("PisadaVolAudioPrincipal"),
          QStringLiteral("p.PisadaVolAudioPrincipal = ?"), a.PisadaVolAudioPrincipal);
    if (asignaciones.isEmpty())
        return;
    TTSMZQuery q(m_coneccion);
    q.SetSQL(QStringLiteral("UPDATE Programaciones p SET ") +
             asignaciones.join(QStringLiteral(", ")) +
             QStringLiteral(" WHERE p.tabla = \"audio\" AND p.ID_Cancion = ? AND p.Fecha >= "
                            "DATE(NOW())"));
    // The changed values come first and the ID last, in the order of the markers in the statement.
    q.ExecSQL(valores << id);
}

// ---- The song editor

const QString kErrorInicializarReproductor =
    QStringLiteral("Hubo un error al inicializar el reproductor, revise su tarjeta de sonido");

bool& AvisoSinDispositivoDado()
{
    // A single flag for the whole process; AvisarSinDispositivo uses it to warn once per run.
    static bool dado = false;
    return dado;
}

namespace {
const QString kSeccionCarpetaDeAudio = QStringLiteral("AUDIO");
const QString kLlaveCarpetaDeAudio = QStringLiteral("LASTDIR");
} // namespace

QString CarpetaDeAudio()
{
    // The folder last used, read from the INI file, or the user's home when none is stored.
    return TArchivoIni().LeerTexto(kSeccionCarpetaDeAudio, kLlaveCarpetaDeAudio, QDir::homePath());
}

void RecordarCarpetaDeAudio(const QString& archivo)
{
    // The folder of the chosen file is stored, not the file itself.
    TArchivoIni().Escribir(kSeccionCarpetaDeAudio, kLlaveCarpetaDeAudio,
                           QFileInfo(archivo).absolutePath());
}

TFlujoCancion::TFlujoCancion(TDialogos& dialogos, TEdicionItem& edicion)
    : TFlujoItem(dialogos, edicion)
    , m_cancion(edicion, dialogos)
{}

bool TFlujoCancion::Validar(QStringList& errores)
{
    // Validation itself is the song's; the flow only moves focus to the key editor when the key is
    // in use.
    const bool valida = m_cancion.Validar(errores);
    if (m_cancion.CampoAEnfocar() == QLatin1String("Clave"))
        EnfocarEditor(QStringLiteral("edClave"));
    return valida;
}

void TFlujoCancion::AntesDeAceptar(bool& permitir)
{
    // The errors are shown only when the base class allowed the accept.
    TFlujoItem::AntesDeAceptar(permitir);
    // Files that could not be normalised are told once the song is saved, so that no window
    // waits on the user inside the save.
    if (permitir && !m_cancion.ErroresNormalizacion().isEmpty())
        NotificarErrores(DialogosDados(), m_cancion.ErroresNormalizacion(), {},
                         QStringLiteral("Ver errores..."),
                         QStringLiteral("Se produjeron los siguientes errores:"));
}

void TFlujoCancion::AntesDeCancelar(bool& permitir)
{
    // The optional callback runs before the base class decides whether cancelling is allowed.
    if (AlCancelar)
        AlCancelar();
    TFlujoItem::AntesDeCancelar(permitir);
}

bool TFlujoCancion::HayDispositivoDeSonido()
{
    TMotorAudio& motor = TMotorAudio::Instancia();
    // A device counts when one is already initialized, or when Inicializar(-1) returns 1 or more.
    return motor.Inicializado(-1) || motor.Inicializar(-1) >= 1;
}

void TFlujoCancion::AvisarSinDispositivo()
{
    // exchange returns the earlier value, so only the first call shows the message.
    if (std::exchange(AvisoSinDispositivoDado(), true))
        return;
    DialogosDados().Mensaje(kErrorInicializarReproductor, TTipoMensaje::Error, mbOK);
}

QString TFlujoCancion::ElegirArchivo()
{
    return DialogosDados().ElegirArchivoAbrir(
        QStringLiteral("Archivo de audio"), CarpetaDeAudio(),
        QStringLiteral("Archivos de audio (*.MP1 *.mp2 *.mp3 *.mp4 *.m4a *.aac *.wma *.wav *.ogg "
                       "*.flac *.fla *.snd)"));
}

int TFlujoCancion::AgregarArchivo(const QString& archivo)
{
    int i = -1;
    {
        // The wait cursor lasts only while the file is added and its tag is read.
        TGuardaCursorEspera cursor;
        i = m_cancion.AgregarArchivo(archivo);
    }
    // Reached only when adding did not throw; the file's folder becomes the next starting point.
    RecordarCarpetaDeAudio(archivo);
    return i;
}
