/*
 * Implements the paged candidate reader, the folded title keys, the lookup of titles aired near a
 * row, and the text of a rejection. `Candidato` fills `m_lista` on demand, either from the
 * callback or from SQL pages, until the index is covered or the source is exhausted. `LeerPagina`
 * appends LIMIT/OFFSET to the query, skips IDs already kept, and marks the end when a page comes
 * back short. `TTitulosCercanos` and `Buscar` both fold titles through `ClaveDeTitulo`, so keys
 * match whatever the case or trailing blanks.
 */
#include "CandidatosEsquema.h"

#include "TsmDBUtils.h"

#include <algorithm>

TLectorCandidatos::TLectorCandidatos(TZConnection* coneccion, const QString& sql)
    : m_coneccion(coneccion)
    , m_sql(sql)
{}

TLectorCandidatos::TLectorCandidatos(std::function<std::optional<TCandidato>()> siguiente)
    : m_siguiente(std::move(siguiente))
{}

const TCandidato* TLectorCandidatos::Candidato(int indice)
{
    if (m_siguiente) {
        // The callback is called only until the index is covered; its first empty answer sets
        // `m_fin`, so it is never called again.
        while (indice >= m_lista.size() && !m_fin) {
            std::optional<TCandidato> c = m_siguiente();
            if (c)
                m_lista.append(std::move(*c));
            else
                m_fin = true;
        }
        return indice < m_lista.size() ? &m_lista[indice] : nullptr;
    }
    while (indice >= m_lista.size() && !m_fin)
        LeerPagina();
    return indice < m_lista.size() ? &m_lista[indice] : nullptr;
}

void TLectorCandidatos::LeerPagina()
{
    // Pages are 20 rows and then 100. The offset counts the rows asked for, duplicates included,
    // so the third page starts at OFFSET 120.
    const int tamano = m_leidas == 0 ? kPrimeraPagina : kPagina;
    auto c = AbrirQry(m_coneccion,
                      m_sql + QStringLiteral("\r\nLIMIT %1 OFFSET %2").arg(tamano).arg(m_leidas));
    m_leidas += tamano;
    auto indice = [&](const QString& n) { return c->FieldIndex(n); };
    const int iID = indice(QStringLiteral("ID")), iAudio = indice(QStringLiteral("ID_Audio")),
              iClave = indice(QStringLiteral("Clave")), iTitulo = indice(QStringLiteral("Titulo")),
              iDur = indice(QStringLiteral("Duracion")), iRitmo = indice(QStringLiteral("ritmo")),
              iLast = indice(QStringLiteral("lastused")), iEdad = indice(QStringLiteral("edad")),
              iPisada = indice(QStringLiteral("PuntoPisadaDefault")),
              iCue = indice(QStringLiteral("Cue")), iFade = indice(QStringLiteral("FadeTimeMS")),
              iVol = indice(QStringLiteral("PisadaVolAudioPrincipal")),
              iArch = indice(QStringLiteral("Archivos"));
    // Counts every row returned, skipped copies too, so a page made only of copies does not end
    // the reading. A short page, such as 7 rows of 20, means the query is exhausted.
    int filas = 0;
    for (; !c->Eof(); c->Next()) {
        ++filas;
        const qint64 fila = c->Value(iID).toLongLong();
        // Copies of an ID are skipped even when they come on a later page.
        if (m_vistos.contains(fila))
            continue;
        m_vistos.insert(fila);
        m_lista.append({fila, c->Value(iAudio).toInt(), c->Value(iClave).toString(),
                        c->Value(iTitulo).toString(), c->Value(iDur).toDouble(), c->Value(iRitmo),
                        c->Value(iLast), c->Value(iCue), c->Value(iFade), c->Value(iVol),
                        c->Value(iEdad).toLongLong(), c->Value(iPisada).toDouble(),
                        c->Value(iArch).toInt()});
    }
    if (filas < tamano)
        m_fin = true;
}

QString ClaveDeTitulo(const QString& titulo)
{
    QString r = PlegarTexto(titulo);
    // Trailing blanks are stripped after folding.
    while (r.endsWith(QLatin1Char(' ')))
        r.chop(1);
    return r;
}

TTitulosCercanos::TTitulosCercanos(const QVector<TFilasTrabajo::TFila>& filas, qint64 idFila,
                                   qint64 alAire, qint64 separacion)
{
    // The window is clamped at midnight: with an air time of 30 and a separation of 60, it runs
    // from 0 to 90.
    const qint64 desde = std::max<qint64>(alAire - separacion, 0);
    const qint64 hasta = alAire + separacion;
    for (const TFilasTrabajo::TFila& f : filas) {
        if (f.id == idFila || !f.alAire || *f.alAire < desde || *f.alAire > hasta)
            continue;
        const QString t = ClaveDeTitulo(f.titulo);
        // Empty keys are ignored, and the first row met in `filas` keeps its title.
        if (!t.isEmpty() && !m_titulos.contains(t))
            m_titulos.insert(t, {f.hora, f.posicion, *f.alAire});
    }
}

const TTitulosCercanos::TTitulo* TTitulosCercanos::Buscar(const QString& titulo) const
{
    const auto it = m_titulos.constFind(ClaveDeTitulo(titulo));
    return it == m_titulos.cend() ? nullptr : &*it;
}

QString MotivoDeRechazo(int cancion, const QString& que, int hora, int posicion, qint64 otro,
                        qint64 alAire)
{
    // One pass: a "%3" in a title is not taken for a place of the message.
    return QStringLiteral("IDAudio: %1 %2 encontrado en Hora %3 Posicion %4 (%5, separacion: %6)")
        .arg(QString::number(cancion), que, QString::number(hora), QString::number(posicion),
             TiempoSQL(otro), TiempoSQL(std::abs(alAire - otro)));
}
